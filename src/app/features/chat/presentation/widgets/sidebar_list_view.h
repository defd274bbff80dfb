#pragma once

#include "sidebar_row_layout.h"

#include <QListView>

namespace vesk {

class SidebarModel;

// The sidebar's list: a click or Enter/Space does the tapped part's action (the row itself, "+",
// "📝", "Aceitar", a cross), a right click asks for the row's menu. Up and Down skip headers and hints;
// focus stays in the list.
class SidebarListView : public QListView
{
    Q_OBJECT

public:
    explicit SidebarListView(QWidget *parent = nullptr);

    SidebarModel *sidebarModel() const;
    // The rectangle of a row, in viewport coordinates.
    QRect rowRect(int row) const { return visualRect(model()->index(row, 0)); }

Q_SIGNALS:
    void tapped(int row, SidebarHit part);
    void contextRequested(int row, const QPoint &globalPos);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;

private:
    int _pressedRow = -1;
    SidebarHit _pressedPart = SidebarHit::None;
};

} // namespace vesk
