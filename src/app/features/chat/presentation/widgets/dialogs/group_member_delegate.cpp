/*
 * Paints fixed 60-px member and invite rows from the delegate's roles. actionRect places the row's
 * button, and both paint and helpEvent call it, so the hover and tooltip area matches what is
 * drawn. Invite rows drop the online dot, draw "✕" in the failure colour and an amber waiting
 * line. Member rows draw "⋮" and the e-mail. The name is elided to leave room for a badge painted
 * right after it.
 */
#include "features/chat/presentation/widgets/dialogs/group_member_delegate.h"

#include "features/chat/presentation/widgets/dialogs/dialog_kit.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_fonts.h"
#include "tulvane/tulvane_text_line.h"

#include <QAbstractItemView>
#include <QCursor>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>
#include <cmath>

namespace vesk {

namespace tc = tulvane::colors;

namespace {

constexpr int kMemberRowHeight = 60;
constexpr int kMemberPadding = 12;
constexpr int kMemberAvatar = 40;
constexpr int kAction = 32;

} // namespace

QRect GroupMemberDelegate::actionRect(const QModelIndex &index, const QRect &row)
{
    // Without ActionRole the rect is empty, so paint draws no button and lets the text run to the
    // right padding.
    if (!index.data(ActionRole).toBool())
        return {};
    // For a row spanning x 0–399 and y 0–59, the box is 32 px square at (355, 13).
    return {row.right() - kMemberPadding - kAction, row.center().y() - kAction / 2, kAction, kAction};
}

QSize GroupMemberDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return {300, kMemberRowHeight};
}

void GroupMemberDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                const QModelIndex &index) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect row = option.rect;
    const bool invite = index.data(InviteRole).toBool();
    if (option.state & (QStyle::State_Selected | QStyle::State_MouseOver)) {
        QColor fill = tc::accent;
        fill.setAlphaF(option.state & QStyle::State_Selected ? 0.14f : 0.07f);
        // The fill stops one pixel short of the bottom, so the divider line stays visible.
        painter->fillRect(row.adjusted(0, 0, 0, -1), fill);
    }
    const QRectF avatar(row.left() + kMemberPadding, row.center().y() - kMemberAvatar / 2.0, kMemberAvatar,
                        kMemberAvatar);
    const bool online = index.data(OnlineRole).toBool();
    // There is no photo or cache here. Invite rows pass no online flag, so they get no dot.
    dialogs::paintAvatar(*painter, avatar, index.data(EmojiRole).toString(), QString(), nullptr,
                         invite ? nullptr : &online);

    const QRect action = actionRect(index, row);
    if (!action.isEmpty()) {
        // Only the button under the cursor gets the round fill, not every hovered row's button.
        const bool hot = (option.state & QStyle::State_MouseOver)
            && action.contains(option.widget ? option.widget->mapFromGlobal(QCursor::pos()) : QPoint());
        if (hot) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(tc::border);
            painter->drawEllipse(action);
        }
        painter->setFont(tulvane::TulvaneFonts::font(invite ? 16 : 20, QFont::Bold));
        painter->setPen(invite ? tc::failureText : tc::mutedText);
        painter->drawText(action, Qt::AlignCenter, invite ? QStringLiteral("✕") : QStringLiteral("⋮"));
    }

    const int textLeft = int(avatar.right()) + 14;
    const int textRight = (action.isEmpty() ? row.right() - kMemberPadding : action.left() - 8);
    const QFont nameFont = tulvane::TulvaneFonts::font(14, QFont::DemiBold);
    const QFont subFont = tulvane::TulvaneFonts::font(12);
    const QFontMetrics nameMetrics(nameFont);
    const QFontMetrics subMetrics(subFont);
    // The name and the sub-line, with a 2-px gap between them, are centred together on the row.
    const int top = row.center().y() - (nameMetrics.height() + subMetrics.height() + 2) / 2;
    const QString badge = index.data(BadgeRole).toString();
    // The room is the badge text plus 24: the badge's own 14-px padding and the 10-px gap before
    // it.
    const int badgeRoom = badge.isEmpty()
        ? 0
        : QFontMetrics(tulvane::TulvaneFonts::font(11, QFont::Bold)).horizontalAdvance(badge) + 24;
    const QString name = tulvane::elidedTextLine(index.data(Qt::DisplayRole).toString(), nameFont,
                                                 textRight - textLeft - badgeRoom);
    painter->setFont(nameFont);
    painter->setPen(tc::nearWhite);
    // The box is as wide as the elided name itself, so the badge follows the name directly instead
    // of sitting at the column's end.
    const QRect nameBox(textLeft, top, int(std::ceil(tulvane::textLineWidth(name, nameFont))) + 1,
                        nameMetrics.height());
    tulvane::drawTextLine(*painter, nameBox, Qt::AlignLeft | Qt::AlignVCenter, name);
    if (!badge.isEmpty()) {
        // A badge that starts with the crown is painted amber; any other badge uses the accent
        // colour.
        const QColor colour = badge.startsWith(QStringLiteral("👑")) ? tc::amber : tc::accent;
        dialogs::paintBadge(*painter, nameBox.right() + 10, nameBox.center().y(), badge, colour);
    }
    const QString sub = invite ? QStringLiteral("Aguardando aceite...") : index.data(EmailRole).toString();
    if (!sub.isEmpty()) {
        painter->setFont(subFont);
        painter->setPen(invite ? tc::amber : tc::mutedText);
        // The sub-line is elided on its own, using the full text width, because no badge shares
        // its line.
        painter->drawText(
            QRect(textLeft, top + nameMetrics.height() + 2, textRight - textLeft, subMetrics.height()),
            Qt::AlignLeft | Qt::AlignVCenter,
            subMetrics.elidedText(sub, Qt::ElideRight, textRight - textLeft));
    }
    dialogs::paintRowDivider(*painter, row);
    painter->restore();
}

bool GroupMemberDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view,
                                    const QStyleOptionViewItem &option, const QModelIndex &index)
{
    // Only an invite's cancel button has a custom tooltip; everything else falls through to the
    // default handling.
    if (event->type() == QEvent::ToolTip && index.data(InviteRole).toBool()
        && actionRect(index, option.rect).contains(event->pos())) {
        QToolTip::showText(event->globalPos(), QStringLiteral("Cancelar convite"), view);
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

} // namespace vesk
