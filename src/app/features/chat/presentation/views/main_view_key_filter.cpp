/*
 * Watches every key press in the application so Ctrl+F or Meta+F and Escape drive the chat cubit's
 * search before the focused widget sees them. Once the view or the cubit is destroyed, the filter
 * lets every event pass.
 */
#include "main_view_key_filter.h"

#include "features/chat/presentation/cubit/chat_cubit.h"
#include "tulvane/tulvane_overlay.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace vesk {

MainViewKeyFilter::MainViewKeyFilter(QWidget *view, ChatCubit &chat)
    : QObject(view)
    , _view(view)
    , _chat(&chat)
{
    // Installed on the application rather than the view, so keys reach it before any child widget
    // handles them.
    qApp->installEventFilter(this);
}

MainViewKeyFilter::~MainViewKeyFilter()
{
    qApp->removeEventFilter(this);
}

bool MainViewKeyFilter::somethingOpenAbove() const
{
    if (QApplication::activePopupWidget() || QApplication::activeModalWidget())
        return true;
    // A layer on the view's own overlay also counts as open, so that layer gets Escape first.
    return _view && tulvane::TulvaneOverlay::of(_view).topLayer();
}

bool MainViewKeyFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !_view || !_chat)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->isAutoRepeat())
        return false;
    // Only this window's keys; a popup menu of this window counts as its own.
    auto *target = qobject_cast<QWidget *>(watched);
    // A key from another window passes through unless some popup is active, because a popup is a
    // window of its own.
    if (!target || (target->window() != _view->window() && !QApplication::activePopupWidget()))
        return false;
    const Qt::KeyboardModifiers modifiers = key->modifiers();
    if (key->key() == Qt::Key_F && (modifiers & (Qt::ControlModifier | Qt::MetaModifier))) {
        _chat->openSearch();
        return true;
    }
    if (key->key() == Qt::Key_Escape && _chat->state().isSearchOpen && !somethingOpenAbove()) {
        _chat->closeSearch();
        return true;
    }
    return false;
}

} // namespace vesk
