#pragma once

#include <QStyledItemDelegate>

namespace vesk {

// Paints one emoji cell: the emoji centred at 22 px, with a rounded accent tint under the pointer and
// an outline on the keyboard's current cell.
class EmojiCellDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    // A square cell of the view's icon size.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

} // namespace vesk
