#pragma once

#include <QStyledItemDelegate>

namespace vesk {

// Paints the forward dialog's rows: section labels ("GRUPOS", "CONTATOS") and one-line targets with
// their emoji, the name cut with an ellipsis.
class ForwardTargetDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    // The item role that marks a section label.
    static constexpr int SectionRole = Qt::UserRole + 1;
    // The emoji painted before the name.
    static constexpr int EmojiRole = Qt::UserRole + 2;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

} // namespace vesk
