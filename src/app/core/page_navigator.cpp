/*
 * Keeps a stack of pages on a QStackedWidget whose bottom page is never removed. push adds a page
 * and makes it current. pop and popToFirst remove pages from the top through closePage. Every
 * change ends with focusTop and then pagesChanged, in that order, so listeners see the new top
 * already focused.
 */
#include "page_navigator.h"

namespace vesk {

PageNavigator::PageNavigator(QWidget *firstPage, QWidget *parent)
    : QStackedWidget(parent)
{
    addWidget(firstPage);
}

PageNavigator *PageNavigator::of(const QWidget *widget)
{
    // Starts at the parent, so a navigator passed in finds the navigator that encloses it rather
    // than itself.
    for (QWidget *w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (auto *navigator = qobject_cast<PageNavigator *>(w))
            return navigator;
    }
    return nullptr;
}

void PageNavigator::push(QWidget *page)
{
    addWidget(page);
    setCurrentWidget(page);
    focusTop();
    Q_EMIT pagesChanged();
}

void PageNavigator::pop()
{
    // With one page or none there is nothing above the first, so no signal is emitted.
    if (count() <= 1)
        return;
    closePage(widget(count() - 1));
    focusTop();
    Q_EMIT pagesChanged();
}

void PageNavigator::popToFirst()
{
    if (count() <= 1)
        return;
    // Always removes the highest index, so the page at index 0 is never touched.
    while (count() > 1)
        closePage(widget(count() - 1));
    focusTop();
    Q_EMIT pagesChanged();
}

void PageNavigator::closePage(QWidget *page)
{
    removeWidget(page);
    // Hidden now, since the deferred delete may come a while later.
    page->hide();
    // Often called from the page's own signal handlers.
    page->deleteLater();
}

void PageNavigator::focusTop()
{
    QWidget *page = currentWidget();
    if (!page)
        return;
    // Makes sure the top page is the one shown before it takes focus.
    setCurrentWidget(page);
    // A page that names a focus proxy gets it focused; any other page takes focus itself.
    if (QWidget *wanted = page->focusProxy())
        wanted->setFocus(Qt::OtherFocusReason);
    else
        page->setFocus(Qt::OtherFocusReason);
}

} // namespace vesk
