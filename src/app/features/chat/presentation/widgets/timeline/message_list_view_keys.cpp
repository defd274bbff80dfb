// The list's current message: what the keyboard moves, frames and opens the menu of, and what
// assistive tools are told about.

#include "features/chat/domain/message_entity.h"
#include "message_filter_model.h"
#include "message_list_view.h"
#include "tulvane/tulvane_colors.h"

#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QVariantAnimation>

namespace vesk {

// The current message is held by id, so it follows its message through insertions and removals.
// The model's row is checked against the view's own row table, which can lag the model, and -1
// comes back when the id is empty, gone from the model or not yet in that table.
int MessageListView::currentRow() const
{
    if (_currentId.isEmpty() || !_model)
        return -1;
    const int row = _model->rowOf(_currentId);
    return row < rowCount() ? row : -1;
}

// Rows outside the table and the message already current change nothing, so assistive tools hear
// only real moves. Both the old and the new row repaint, because the focus frame leaves one and
// appears on the other.
void MessageListView::setCurrentRow(int row)
{
    if (!_model || row < 0 || row >= rowCount())
        return;
    const QString &id = _model->message(row).id;
    if (id == _currentId)
        return;
    const QString previous = std::exchange(_currentId, id);
    repaintRow(previous);
    repaintRow(id);
    tellAssistiveTools(row);
}

// The frame needs both a keyboard move (moveCurrentTo, openCurrentMenu, focus by Tab or a
// shortcut) and the focus; a mouse focus alone sets no flag.
bool MessageListView::showsFocusFrame() const
{
    return _keyboardFrame && hasFocus();
}

// The row goes as the event's child, so a tool reads that row and not the whole list; the Focus
// event follows only while the list holds the keyboard.
void MessageListView::tellAssistiveTools(int row)
{
    // Not only when a reader is known to be on: a handler installed in its place hears them too.
    QAccessibleEvent selected(this, QAccessible::Selection);
    selected.setChild(row);
    QAccessible::updateAccessibility(&selected);
    if (hasFocus()) {
        QAccessibleEvent focused(this, QAccessible::Focus);
        focused.setChild(row);
        QAccessible::updateAccessibility(&focused);
    }
}

// rowAt looks at the viewport's last pixel line; when it finds no row there, as when the content
// is shorter than the view, the last row is taken.
int MessageListView::lastRowInView() const
{
    const int bottom = rowAt(scrollValue() + viewport()->height() - 1);
    return bottom >= 0 ? bottom : rowCount() - 1;
}

// Any modifier but the keypad flag yields -1, so Shift with an arrow stays free for the text
// selection and other keys pass to the base class. With no current message, each navigation key
// except Home and End starts at the newest row shown.
int MessageListView::navigationTarget(const QKeyEvent *event) const
{
    if ((event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return -1;
    const int current = currentRow();
    const int page = viewport()->height();
    switch (event->key()) {
    case Qt::Key_Up:
        return current < 0 ? lastRowInView() : std::max(0, current - 1);
    case Qt::Key_Down:
        return current < 0 ? lastRowInView() : std::min(rowCount() - 1, current + 1);
    case Qt::Key_PageUp: {
        if (current < 0)
            return lastRowInView();
        // The row a view higher up, or at least the one before.
        const int y = rowTop(current) - page;
        // Example: current top 1000, view 400 high: y is 600 and the row there is taken; min with
        // current - 1 still moves one row when the current row is taller than a page.
        const int above = y <= 0 ? 0 : rowAt(y);
        return std::max(0, std::min(above, current - 1));
    }
    case Qt::Key_PageDown: {
        if (current < 0)
            return lastRowInView();
        // When a page below lies past the content, rowAt gives -1 and the last row is taken; max
        // with current + 1 guarantees at least one step.
        const int below = rowAt(rowTop(current) + page);
        return std::min(rowCount() - 1, below < 0 ? rowCount() - 1 : std::max(below, current + 1));
    }
    case Qt::Key_Home:
        return 0;
    case Qt::Key_End:
        return rowCount() - 1;
    default:
        return -1;
    }
}

// A running animation is stopped first, or it would keep pulling the view away from the row.
void MessageListView::revealRow(int row)
{
    _scrollAnimation->stop();
    // Rows measured late move the target: twice, the second time on exact heights.
    for (int pass = 0; pass < 2; ++pass) {
        const int top = rowTop(row);
        const int bottom = top + rowHeight(row);
        const int shown = scrollValue();
        const int height = viewport()->height();
        if (top >= shown && bottom <= shown + height)
            return;
        // A row taller than the view shows its top; row 0 and the last row scroll to the list's
        // very start or end. Example: view 500 high, row from 100 to 800: 700 > 500, so the scroll
        // becomes 100.
        if (top < shown || bottom - top > height)
            setScroll(row == 0 ? 0 : top);
        else
            setScroll(row == rowCount() - 1 ? maxScroll() : bottom - height);
        settleVisible();
    }
}

// Order matters: keys on a selected text win over the Menu key, which wins over navigation;
// anything left goes to QAbstractItemView.
void MessageListView::keyPressEvent(QKeyEvent *event)
{
    if (selectionKey(event)) {
        event->accept();
        return;
    }
    const bool menuKey = event->key() == Qt::Key_Menu
        || (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier);
    if (menuKey) {
        openCurrentMenu();
        event->accept();
        return;
    }
    const int target = navigationTarget(event);
    if (target < 0 || !_model || rowCount() == 0) {
        QAbstractItemView::keyPressEvent(event);
        return;
    }
    moveCurrentTo(target);
    event->accept();
}

void MessageListView::moveCurrentTo(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    _keyboardFrame = true;
    setCurrentRow(row);
    revealRow(row);
    viewport()->update();
}

// The repaint runs for every focus, since showsFocusFrame also depends on hasFocus.
void MessageListView::focusInEvent(QFocusEvent *event)
{
    QAbstractItemView::focusInEvent(event);
    const bool byKeyboard = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason
        || event->reason() == Qt::ShortcutFocusReason;
    if (byKeyboard) {
        _keyboardFrame = true;
        if (currentRow() < 0)
            setCurrentRow(lastRowInView());
        else
            tellAssistiveTools(currentRow());
    }
    viewport()->update();
}

void MessageListView::contextMenuEvent(QContextMenuEvent *event)
{
    // The Menu key also arrives as a context-menu event, after its key press opened the menu.
    if (event->reason() != QContextMenuEvent::Keyboard || QApplication::activePopupWidget()) {
        event->ignore();
        return;
    }
    openCurrentMenu();
    event->accept();
}

// The row is revealed before its point is taken, so the menu opens over a visible bubble; rows of
// another kind than regular open no menu.
void MessageListView::openCurrentMenu()
{
    const int row = currentRow();
    if (row < 0)
        return;
    _keyboardFrame = true;
    revealRow(row);
    viewport()->update();
    const RowLayout &layout = layoutFor(row);
    if (layout.kind != RowLayout::Kind::regular)
        return;
    // Inside the bubble near its lower left corner, kept within the view.
    QPoint at = toViewport(row, QPoint(layout.bubble.left() + 16, layout.bubble.bottom() - 8));
    // Example: view 600 high, bubble's corner at y 900 in the viewport: the menu point becomes y
    // 599.
    at.setY(std::clamp(at.y(), 0, viewport()->height() - 1));
    Q_EMIT keyboardMenuRequested(row, viewport()->mapToGlobal(at));
}

// Regular rows frame their bubble, other rows their pill; with no such rectangle, the row's full
// width inset 8 px at the sides and 2 px at top and bottom. save and restore keep the painter's
// state for the rest of the paint.
void MessageListView::paintFocusFrame(QPainter &painter, const RowLayout &layout) const
{
    QRect around = layout.kind == RowLayout::Kind::regular ? layout.bubble : layout.pill;
    if (around.isEmpty())
        around = QRect(0, 0, viewport()->width(), layout.height).adjusted(8, 2, -8, -2);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(tulvane::colors::accent, 2));
    painter.drawRoundedRect(QRectF(around).adjusted(-4, -4, 4, 4), 20, 20);
    painter.restore();
}

} // namespace vesk
