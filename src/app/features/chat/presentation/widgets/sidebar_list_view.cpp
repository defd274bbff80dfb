/*
 * Turns presses, releases and keys on the sidebar list into two signals: tapped names the row and
 * the part hit, found by hitSidebarRow on the row's visual rectangle, and contextRequested asks
 * for a menu at a global point. A left press records its row and part in _pressedRow and
 * _pressedPart, and the matching release fires tapped only when both match, so press and release
 * must land on the same row and part. Up and Down go through moveCursor, which stops only on rows
 * whose isKeyboardStop holds.
 */
#include "sidebar_list_view.h"

#include "sidebar_model.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace vesk {

SidebarListView::SidebarListView(QWidget *parent)
    : QListView(parent)
{
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The view draws no selection of its own; rows are marked through the model's selected flag
    // instead.
    setSelectionMode(QAbstractItemView::NoSelection);
    // Row heights differ by kind (52 for a member, 28 for a plain header), so item sizes can't be
    // uniform.
    setUniformItemSizes(false);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    // The rows stand 12 px from each side.
    setViewportMargins(12, 0, 12, 8);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
}

SidebarModel *SidebarListView::sidebarModel() const
{
    return qobject_cast<SidebarModel *>(model());
}

void SidebarListView::mousePressEvent(QMouseEvent *event)
{
    // An empty spot gives an invalid index, whose row -1 makes rowAt return null, and the press
    // then goes to QListView.
    const QModelIndex index = indexAt(event->position().toPoint());
    const SidebarRow *row = sidebarModel() ? sidebarModel()->rowAt(index.row()) : nullptr;
    // Cleared on every press, so a right click or a press outside the rows can never complete an
    // earlier left press.
    _pressedRow = -1;
    _pressedPart = SidebarHit::None;
    if (!row) {
        QListView::mousePressEvent(event);
        return;
    }
    if (event->button() == Qt::RightButton) {
        if (row->isSelectable())
            Q_EMIT contextRequested(index.row(), event->globalPosition().toPoint());
        event->accept();
        return;
    }
    if (event->button() == Qt::LeftButton) {
        _pressedRow = index.row();
        _pressedPart = hitSidebarRow(*row, visualRect(index), event->position().toPoint());
        // Rows that are not selectable, such as headers, take focus here without becoming the
        // current index.
        if (row->isSelectable())
            setCurrentIndex(index);
        setFocus(Qt::MouseFocusReason);
    }
    event->accept();
}

void SidebarListView::mouseReleaseEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    const SidebarRow *row = sidebarModel() ? sidebarModel()->rowAt(index.row()) : nullptr;
    // A tap needs a left-button release on the very row that was pressed.
    if (event->button() == Qt::LeftButton && row && index.row() == _pressedRow) {
        const SidebarHit part = hitSidebarRow(*row, visualRect(index), event->position().toPoint());
        // A press on a header's "+" released over its title gives Add, then None, so nothing
        // fires; dragging off a part cancels it.
        if (part != SidebarHit::None && part == _pressedPart)
            Q_EMIT tapped(index.row(), part);
    }
    _pressedRow = -1;
    _pressedPart = SidebarHit::None;
    event->accept();
}

void SidebarListView::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    const SidebarRow *row = sidebarModel() ? sidebarModel()->rowAt(currentIndex().row()) : nullptr;
    // Auto-repeat is ignored so holding Enter taps once, and rows that are not keyboard stops
    // (hints, dividers, headers without "+") take no press.
    const bool press = (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)
        && !event->isAutoRepeat() && row && row->isKeyboardStop();
    if (press) {
        // The part a click would most likely mean: the header's "+", the request's "Aceitar", the row.
        SidebarHit part = SidebarHit::Body;
        if (row->kind == SidebarRowKind::Header)
            part = SidebarHit::Add;
        else if (row->kind == SidebarRowKind::ContactRequest)
            part = SidebarHit::Accept;
        Q_EMIT tapped(currentIndex().row(), part);
        event->accept();
        return;
    }
    // Delete and Backspace act only on requests: a received one maps to Reject, a sent one to
    // Cancel, the parts its cross would hit.
    const bool remove = key == Qt::Key_Delete || key == Qt::Key_Backspace;
    if (remove && row
        && (row->kind == SidebarRowKind::ContactRequest || row->kind == SidebarRowKind::SentRequest)) {
        Q_EMIT tapped(currentIndex().row(),
                      row->kind == SidebarRowKind::ContactRequest ? SidebarHit::Reject : SidebarHit::Cancel);
        event->accept();
        return;
    }
    if (key == Qt::Key_Menu) {
        if (row && row->isSelectable())
            Q_EMIT contextRequested(currentIndex().row(),
                                    viewport()->mapToGlobal(visualRect(currentIndex()).center()));
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

QModelIndex SidebarListView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    SidebarModel *rows = sidebarModel();
    if (!rows || (action != MoveUp && action != MoveDown))
        return QListView::moveCursor(action, modifiers);
    const int step = action == MoveUp ? -1 : 1;
    // Without a current row, Down starts at the first row and Up at the last; otherwise the search
    // starts one step past the current row.
    int row = currentIndex().isValid() ? currentIndex().row() + step : (step > 0 ? 0 : rows->rowCount() - 1);
    for (; row >= 0 && row < rows->rowCount(); row += step) {
        if (rows->rowAt(row)->isKeyboardStop())
            return rows->index(row);
    }
    // When no stop lies in that direction the cursor stays put instead of wrapping.
    return currentIndex();
}

} // namespace vesk
