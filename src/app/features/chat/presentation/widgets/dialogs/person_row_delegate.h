#pragma once

#include <QStyledItemDelegate>

namespace vesk {

// Paints a person row of the create-channel and add-member lists: the avatar emoji in a circle, the
// name, the e-mail under it when given, and at the right either a check box (Qt::CheckStateRole) or an
// action button (ActionRole), with a thin divider below.
class PersonRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr int EmojiRole = Qt::UserRole + 1;
    static constexpr int SubtitleRole = Qt::UserRole + 2;
    // The label of the row's button.
    static constexpr int ActionRole = Qt::UserRole + 3;

    using QStyledItemDelegate::QStyledItemDelegate;

    // Where the action button of a row stands.
    static QRect actionRect(const QModelIndex &index, const QRect &row);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

} // namespace vesk
