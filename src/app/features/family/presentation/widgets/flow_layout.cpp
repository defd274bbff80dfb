/*
 * Lays out items left to right and starts a new row when the next item would cross the right edge.
 * Rows are separated by the same gap used between items. One routine, place, serves both the
 * height for a given width (a dry run) and the real placement. The layout owns its items and
 * deletes any that remain when it is destroyed.
 */
#include "flow_layout.h"

#include <QWidget>

namespace vesk {

FlowLayout::FlowLayout(int spacing, QWidget *parent)
    : QLayout(parent)
    , _gap(spacing)
{
    // Margins are zeroed, so place works directly on the rectangle it is given.
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem *item)
{
    _items.append(item);
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= _items.size())
        return nullptr;
    return _items.takeAt(index);
}

int FlowLayout::heightForWidth(int width) const
{
    // This is a dry run on a rectangle of zero height: only the width matters for wrapping.
    return place(QRect(0, 0, width, 0), false);
}

QSize FlowLayout::minimumSize() const
{
    QSize size;
    for (const QLayoutItem *item : _items)
        size = size.expandedTo(item->minimumSize());
    return size;
}

QSize FlowLayout::sizeHint() const
{
    int width = 0;
    int height = 0;
    for (const QLayoutItem *item : _items) {
        // The size hint is one single row: hint widths joined by gaps, and the tallest hint as the
        // height.
        width += item->sizeHint().width() + (width > 0 ? _gap : 0);
        height = qMax(height, item->sizeHint().height());
    }
    return {width, height};
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    place(rect, true);
}

int FlowLayout::place(const QRect &rect, bool apply) const
{
    int x = rect.x();
    int y = rect.y();
    int rowHeight = 0;
    for (QLayoutItem *item : _items) {
        const QSize hint = item->sizeHint();
        if (x > rect.x() && x + hint.width() > rect.right() + 1) {
            x = rect.x();
            y += rowHeight + _gap;
            rowHeight = 0;
        }
        if (apply)
            item->setGeometry(QRect(QPoint(x, y), hint.boundedTo(QSize(rect.width(), hint.height()))));
        x += hint.width() + _gap;
        rowHeight = qMax(rowHeight, hint.height());
    }
    // The result is the total height from the top of the rectangle to the bottom of the last row.
    return y + rowHeight - rect.y();
}

} // namespace vesk
