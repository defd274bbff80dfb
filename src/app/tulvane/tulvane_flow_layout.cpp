/*
 * Lays items out in rows: arrange() packs the shown items into a row while they fit the width with
 * the horizontal spacing between them, then places each row by the layout's alignment.
 * setGeometry() and heightForWidth() share arrange(), one placing and one only measuring, so the
 * height asked for matches the rows placed. The layout owns its items and deletes them when
 * destroyed.
 */
#include "tulvane_flow_layout.h"

#include <QWidget>

namespace vesk::tulvane {

namespace {

// An item's size in a row `width` px wide: its own, or for an item wider than the row the row's width
// and, for one that wraps, the height it takes there.
QSize fitted(const QLayoutItem *item, int width)
{
    QSize size = item->sizeHint();
    // Example: a hint 300 wide in a 200 px row becomes 200 wide, taking the height
    // heightForWidth(200) gives when the item has one.
    if (size.width() <= width)
        return size;
    size.setWidth(width);
    if (item->hasHeightForWidth())
        size.setHeight(item->heightForWidth(width));
    return size;
}

} // namespace

TulvaneFlowLayout::TulvaneFlowLayout(int horizontalSpacing, int verticalSpacing, QWidget *parent)
    : QLayout(parent)
    , _hSpacing(horizontalSpacing)
    , _vSpacing(verticalSpacing)
{
    setContentsMargins(0, 0, 0, 0);
}

TulvaneFlowLayout::~TulvaneFlowLayout()
{
    // takeAt() returns null past the end, which ends the loop once every owned item is deleted.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void TulvaneFlowLayout::addItem(QLayoutItem *item)
{
    _items.append(item);
}

int TulvaneFlowLayout::count() const
{
    return int(_items.size());
}

QLayoutItem *TulvaneFlowLayout::itemAt(int index) const
{
    return _items.value(index);
}

QLayoutItem *TulvaneFlowLayout::takeAt(int index)
{
    if (index < 0 || index >= _items.size())
        return nullptr;
    return _items.takeAt(index);
}

Qt::Orientations TulvaneFlowLayout::expandingDirections() const
{
    return {};
}

bool TulvaneFlowLayout::hasHeightForWidth() const
{
    return true;
}

int TulvaneFlowLayout::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

QSize TulvaneFlowLayout::minimumSize() const
{
    QSize size;
    for (const QLayoutItem *item : _items)
        size = size.expandedTo(item->minimumSize());
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QSize TulvaneFlowLayout::sizeHint() const
{
    // One row holding everything.
    int width = 0;
    int height = 0;
    int shown = 0;
    for (const QLayoutItem *item : _items) {
        if (item->isEmpty())
            continue;
        width += item->sizeHint().width() + (shown++ > 0 ? _hSpacing : 0);
        height = std::max(height, item->sizeHint().height());
    }
    const QMargins margins = contentsMargins();
    return {width + margins.left() + margins.right(), height + margins.top() + margins.bottom()};
}

void TulvaneFlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int TulvaneFlowLayout::arrange(const QRect &rect, bool place) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    const bool centred = alignment() & Qt::AlignHCenter;
    const bool spread = (alignment() & Qt::AlignHorizontal_Mask) == Qt::AlignJustify;
    struct Row
    {
        QList<QLayoutItem *> items;
        int width = 0;
        int height = 0;
    };
    QList<Row> rows(1);
    for (QLayoutItem *item : _items) {
        if (item->isEmpty())
            continue;
        const QSize hint = fitted(item, area.width());
        Row &row = rows.last();
        const int needed = row.items.isEmpty() ? hint.width() : row.width + _hSpacing + hint.width();
        // A row's first item never wraps, fitted() having cut it to the width. Example: area 100
        // wide, spacing 10, items 60 and 50: needed is 60 + 10 + 50 = 120 > 100, so the 50 starts
        // a new row.
        if (!row.items.isEmpty() && needed > area.width()) {
            rows.append(Row {{item}, hint.width(), hint.height()});
            continue;
        }
        row.items.append(item);
        row.width = needed;
        row.height = std::max(row.height, hint.height());
    }
    int y = area.y();
    for (const Row &row : rows) {
        if (row.items.isEmpty())
            continue;
        // Example: area 300 wide, three items filling 200 of it: spare 100, share 100 / 4 = 25, so
        // the row starts 25 in and each gap widens by 25; centred instead, it starts 50 in.
        const int spare = std::max(0, area.width() - row.width);
        // Spread evenly: the spare room shared out before, between and after the items.
        const int share = spread ? spare / int(row.items.size() + 1) : 0;
        int x = area.x() + (spread ? share : centred ? spare / 2 : 0);
        for (QLayoutItem *item : row.items) {
            const QSize hint = fitted(item, area.width());
            if (place)
                item->setGeometry(QRect(QPoint(x, y + (row.height - hint.height()) / 2), hint));
            x += hint.width() + _hSpacing + share;
        }
        y += row.height + _vSpacing;
    }
    const QMargins margins = contentsMargins();
    // y ends one vertical spacing past the last row, so that spacing is taken off; with no shown
    // items y never moved and the height is 0 plus the margins.
    const int used = y == area.y() ? 0 : y - _vSpacing - area.y();
    return used + margins.top() + margins.bottom();
}

} // namespace vesk::tulvane
