#pragma once

#include <QStackedWidget>

namespace vesk {

// The main window's stack of full-window pages: the first page stays, later ones open on top of it and
// close back to the one below. Only the top page is shown. Pages find their navigator among their
// ancestors.
class PageNavigator : public QStackedWidget
{
    Q_OBJECT

public:
    explicit PageNavigator(QWidget *firstPage, QWidget *parent = nullptr);

    // The nearest navigator holding `widget`, or none.
    static PageNavigator *of(const QWidget *widget);

    // Opens `page` on top (the navigator owns it) and gives it the focus it asks for.
    void push(QWidget *page);
    // Closes the top page, never the first.
    void pop();
    // Closes every page above the first.
    void popToFirst();

    int depth() const { return count(); }
    QWidget *top() const { return currentWidget(); }

Q_SIGNALS:
    void pagesChanged();

private:
    void closePage(QWidget *page);
    void focusTop();
};

} // namespace vesk
