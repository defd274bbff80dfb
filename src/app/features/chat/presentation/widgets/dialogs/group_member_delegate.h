#pragma once

#include <QStyledItemDelegate>

namespace vesk {

// Paints the channel details' member and invite rows. A member row: the avatar emoji with an online dot,
// the name (with " (Você)" on the user's own row), the creator or admin badge, the e-mail under it and
// the three dots of the row menu when it has one. An invite row: "📩", the e-mail, "Aguardando
// aceite..." and the cancel button when the user may cancel it.
class GroupMemberDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    enum Role {
        InviteRole = Qt::UserRole + 1, // bool: an invite row
        EmojiRole,
        EmailRole,
        OnlineRole, // bool
        BadgeRole, // QString: "👑 Criador", "Admin" or empty
        ActionRole, // bool: the row has its menu (member) or its cancel button (invite)
    };

    using QStyledItemDelegate::QStyledItemDelegate;

    // The three dots of a member row, or the cancel button of an invite row; empty without one.
    static QRect actionRect(const QModelIndex &index, const QRect &row);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;
};

} // namespace vesk
