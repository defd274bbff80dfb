/*
 * Paints sidebar rows for a Qt item view. Each index carries a pointer to a SidebarRow through a
 * custom role, and paint dispatches on the row's kind to one painter per family. Every painter
 * asks layoutSidebarRow for the same rectangles (body, avatar, title, subtitle, badge, buttons).
 * toolTipAt hit-tests the same rect with hitSidebarRow, so what is drawn matches what the pointer
 * is over. Small free helpers draw rounded boxes, dots, pills and single text lines. paint wraps
 * each row in one save and restore.
 */
#include "sidebar_delegate.h"

#include "core/services/media_image_cache.h"
#include "paint_avatar.h"
#include "sidebar_model.h"
#include "sidebar_row_layout.h"
#include "sidebar_rows.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_fonts.h"
#include "tulvane/tulvane_isolated_name.h"
#include "tulvane/tulvane_text_line.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

namespace vesk {

namespace colors = tulvane::colors;
using tulvane::TulvaneFonts;

namespace {

// Returns a copy with only the alpha changed, for example the accent at 0.12 for soft hover fills.
QColor tint(const QColor &colour, qreal alpha)
{
    QColor tinted = colour;
    tinted.setAlphaF(float(alpha));
    return tinted;
}

// A border with alpha 0 means no pen at all, so a plain fill gets no outline.
void roundedBox(QPainter &painter, const QRectF &box, qreal radius, const QColor &fill,
                const QColor &border = colors::transparent, qreal borderWidth = 1)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(fill);
    if (border.alpha() > 0)
        painter.setPen(QPen(border, borderWidth));
    else
        painter.setPen(Qt::NoPen);
    // Insetting by half a pixel keeps the antialiased stroke inside the box instead of half
    // outside it.
    painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    painter.restore();
}

void elided(QPainter &painter, const QRect &rect, const QString &text, const QFont &font,
            const QColor &colour, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter)
{
    painter.setFont(font);
    painter.setPen(colour);
    // Passes the rectangle's width to elidedTextLine, so the line that is drawn is fitted to that
    // width.
    tulvane::drawTextLine(painter, rect, alignment, tulvane::elidedTextLine(text, font, rect.width()));
}

void dot(QPainter &painter, const QRectF &rect, const QColor &fill, const QColor &ring = colors::transparent)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(fill);
    // When a ring is given it is 1.5 px wide, for example the page colour around a presence dot so
    // the dot stands apart from the avatar under it.
    painter.setPen(ring.alpha() > 0 ? QPen(ring, 1.5) : QPen(Qt::NoPen));
    painter.drawEllipse(rect);
    painter.restore();
}

void pill(QPainter &painter, const QRect &rect, const QString &text, const QColor &fill,
          const QColor &textColour)
{
    // A radius of half the height gives fully round ends.
    roundedBox(painter, rect, rect.height() / 2.0, fill);
    elided(painter, rect.adjusted(4, 0, -4, 0), text, TulvaneFonts::font(11, QFont::Bold), textColour,
           Qt::AlignCenter);
}

void focusRing(QPainter &painter, const QRect &body)
{
    roundedBox(painter, body, 10, colors::transparent, colors::accent, 1.5);
}

// Request fields come from JSON. Strings pass through and numbers become text; anything else,
// including a missing key, gives the fallback.
QString requestText(const QJsonObject &request, const char *key, const QString &fallback = {})
{
    const QJsonValue value = request.value(QLatin1String(key));
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return QString::number(value.toDouble());
    return fallback;
}

// The circle of a request card: the emoji on a tint.
void requestAvatar(QPainter &painter, const QRect &rect, const QString &emoji, const QColor &fill)
{
    paintAvatar(painter, rect, AvatarLook {emoji, QString(), fill, std::nullopt, 1}, nullptr);
}

} // namespace

SidebarDelegate::SidebarDelegate(MediaImageCache *cache, QObject *parent)
    : QStyledItemDelegate(parent)
    , _cache(cache)
{ }

const SidebarRow *SidebarDelegate::rowOf(const QModelIndex &index)
{
    // The model stores the row's address as a quintptr under kRowRole. An index without that data
    // converts to 0 and so to a null row.
    return reinterpret_cast<const SidebarRow *>(index.data(SidebarModel::kRowRole).value<quintptr>());
}

QSize SidebarDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const SidebarRow *row = rowOf(index);
    // Rows are as wide as the view, and an index without a row gets zero height.
    return {option.rect.width(), row ? sidebarRowHeight(*row) : 0};
}

void SidebarDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                            const QModelIndex &index) const
{
    const SidebarRow *row = rowOf(index);
    // Indexes without a row are left unpainted.
    if (!row)
        return;
    const bool hovered = option.state.testFlag(QStyle::State_MouseOver);
    const bool focused = option.state.testFlag(QStyle::State_HasFocus);
    painter->save();
    painter->setRenderHint(QPainter::TextAntialiasing);
    switch (row->kind) {
    case SidebarRowKind::Header:
        paintHeader(*painter, *row, option.rect, hovered, focused);
        break;
    case SidebarRowKind::Hint:
        // A hint is a single italic, muted line in the title area.
        elided(
            *painter, layoutSidebarRow(*row, option.rect).title, row->text,
            [] {
                QFont font = TulvaneFonts::font(12);
                font.setItalic(true);
                return font;
            }(),
            colors::mutedText);
        break;
    case SidebarRowKind::OfflineDivider: {
        const QRect title = layoutSidebarRow(*row, option.rect).title;
        const QFont font = TulvaneFonts::font(10, QFont::Bold);
        // The gap in the divider is the label width plus 16 px, which is 8 px of padding on each
        // side. For a 60 px label, each line stops 38 px from the centre.
        const int width = QFontMetrics(font).horizontalAdvance(row->text) + 16;
        const int middle = title.center().y();
        painter->setPen(QPen(colors::border, 1));
        painter->drawLine(title.left(), middle, title.center().x() - width / 2, middle);
        painter->drawLine(title.center().x() + width / 2, middle, title.right(), middle);
        // The label is centred in the same rect, so it sits inside the gap between the two lines.
        elided(*painter, title, row->text, font, colors::mutedText, Qt::AlignCenter);
        break;
    }
    case SidebarRowKind::Member:
        paintMember(*painter, *row, option.rect, hovered, focused);
        break;
    case SidebarRowKind::ContactRequest:
    case SidebarRowKind::SentRequest:
        paintRequest(*painter, *row, option.rect, focused);
        break;
    case SidebarRowKind::Room:
        paintRoom(*painter, *row, option.rect, hovered, focused);
        break;
    case SidebarRowKind::Board:
    case SidebarRowKind::Channel:
    case SidebarRowKind::DirectMessage:
        paintConversation(*painter, *row, option.rect, hovered, focused);
        break;
    }
    painter->restore();
}

void SidebarDelegate::paintHeader(QPainter &painter, const SidebarRow &row, const QRect &rect, bool hovered,
                                  bool focused) const
{
    const SidebarRowLayout layout = layoutSidebarRow(row, rect);
    QFont font = TulvaneFonts::font(11, QFont::Bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    elided(painter, layout.title, row.text, font, colors::mutedText);
    // The "+" is drawn only when the layout gives the button a rect. It is two 10 px strokes
    // crossing at the centre.
    if (!layout.button.isNull()) {
        if (hovered)
            roundedBox(painter, layout.button, 6, tint(colors::accent, 0.12));
        if (focused)
            roundedBox(painter, layout.button, 6, colors::transparent, colors::accent, 1.5);
        painter.setPen(QPen(colors::accent, 2, Qt::SolidLine, Qt::RoundCap));
        const QPoint c = layout.button.center();
        painter.drawLine(c.x() - 5, c.y(), c.x() + 5, c.y());
        painter.drawLine(c.x(), c.y() - 5, c.x(), c.y() + 5);
    }
}

void SidebarDelegate::paintMember(QPainter &painter, const SidebarRow &row, const QRect &rect, bool hovered,
                                  bool focused) const
{
    const SidebarRowLayout layout = layoutSidebarRow(row, rect);
    // Selection takes precedence over hover, and the focus ring is drawn on top of either.
    if (row.selected)
        roundedBox(painter, layout.body, 10, tint(colors::accent, 0.12), tint(colors::accent, 0.5));
    else if (hovered)
        roundedBox(painter, layout.body, 10, tint(colors::panel, 0.7));
    if (focused)
        focusRing(painter, layout.body);
    paintAvatar(painter, layout.avatar,
                AvatarLook {row.member.avatar, row.member.avatarUrl.value_or(QString()), colors::panel,
                            row.selected ? colors::accent : colors::border, 1.5},
                _cache);
    // The presence dot is ringed in the page colour so it stays visible over the avatar.
    dot(painter, layout.statusDot, row.member.isOnline ? colors::onlineGreen : colors::mutedText,
        colors::page);

    QString name = tulvane::isolatedName(row.member.name);
    // The user's own row gets a marker after the name. Below it, a personal-space label and button
    // replace presence and unread.
    if (row.isOwn)
        name += QStringLiteral(" (Você)");
    elided(painter, layout.title, name, TulvaneFonts::font(13, QFont::DemiBold),
           row.selected ? colors::accent : colors::nearWhite);
    const QString role = memberRolePill(row.member);
    if (!layout.rolePill.isNull()) {
        // Only the exact text ADMIN gets the accent pill; every other role is drawn muted.
        const bool admin = role == QLatin1String("ADMIN");
        pill(painter, layout.rolePill, role, admin ? tint(colors::accent, 0.18) : colors::panel,
             admin ? colors::accent : colors::mutedText);
    }
    if (row.isOwn) {
        elided(painter, layout.subtitle, QStringLiteral("📝 Meu Espaço"),
               TulvaneFonts::font(11, QFont::DemiBold), colors::accent);
        roundedBox(painter, layout.button, 8, tint(colors::accent, 0.12));
        elided(painter, layout.button, QStringLiteral("📝"), TulvaneFonts::font(13), colors::nearWhite,
               Qt::AlignCenter);
        // The own row ends here and never shows an unread badge.
        return;
    }
    const QColor status = row.member.isOnline ? colors::onlineGreen : colors::mutedText;
    // A 6 px dot is centred vertically in the subtitle, and the text is shifted 10 px to clear it.
    dot(painter, QRectF(layout.subtitle.left(), layout.subtitle.center().y() - 3, 6, 6), status);
    elided(painter, layout.subtitle.adjusted(10, 0, 0, 0),
           row.member.isOnline ? QStringLiteral("Online") : QStringLiteral("Offline"), TulvaneFonts::font(11),
           row.member.isOnline ? colors::onlineGreen : colors::mutedText);
    // The layout gives a null badge rect when there is nothing to show.
    if (!layout.badge.isNull())
        pill(painter, layout.badge, QString::number(row.unread), colors::accent, colors::page);
}

void SidebarDelegate::paintRequest(QPainter &painter, const SidebarRow &row, const QRect &rect,
                                   bool focused) const
{
    const SidebarRowLayout layout = layoutSidebarRow(row, rect);
    // Both kinds share the card. Only received requests read the sender_ fields and get the green
    // accept box and a framed box behind the ×.
    const bool received = row.kind == SidebarRowKind::ContactRequest;
    roundedBox(painter, layout.body, 12, colors::panel, colors::border);
    if (focused)
        focusRing(painter, layout.body);
    const QString emoji
        = requestText(row.request, received ? "sender_avatar" : "avatar", QStringLiteral("👤"));
    // An empty emoji string falls back here as well, because requestText uses its fallback only
    // for missing or non-text values.
    requestAvatar(painter, layout.avatar, emoji.isEmpty() ? QStringLiteral("👤") : emoji,
                  received ? tint(colors::accent, 0.18) : colors::border);
    const QString name = received ? requestText(row.request, "sender_name", QStringLiteral("Novo Usuário"))
                                  : requestText(row.request, "name");
    const QString email = requestText(row.request, received ? "sender_email" : "email");
    elided(painter, layout.title, tulvane::isolatedName(name), TulvaneFonts::font(13, QFont::Bold),
           colors::nearWhite);
    elided(painter, layout.subtitle, email, TulvaneFonts::font(11), colors::mutedText);
    if (received) {
        roundedBox(painter, layout.accept, 8, colors::onlineGreen);
        elided(painter, layout.accept, QStringLiteral("✓  Aceitar"), TulvaneFonts::font(12, QFont::Bold),
               colors::white, Qt::AlignCenter);
        roundedBox(painter, layout.button, 8, colors::page, colors::border);
    }
    // The × is drawn for both kinds in layout.button; for a sent request it has no box. toolTipAt
    // labels that spot as cancelling the invite.
    painter.setPen(QPen(colors::mutedText, 1.8, Qt::SolidLine, Qt::RoundCap));
    const QPointF c = QRectF(layout.button).center();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.drawLine(c + QPointF(-4, -4), c + QPointF(4, 4));
    painter.drawLine(c + QPointF(-4, 4), c + QPointF(4, -4));
}

void SidebarDelegate::paintRoom(QPainter &painter, const SidebarRow &row, const QRect &rect, bool hovered,
                                bool focused) const
{
    const SidebarRowLayout layout = layoutSidebarRow(row, rect);
    if (row.active)
        roundedBox(painter, layout.body, 10, tint(colors::accent, 0.12), tint(colors::accent, 0.6));
    else if (hovered)
        roundedBox(painter, layout.body, 10, tint(colors::panel, 0.7));
    if (focused)
        focusRing(painter, layout.body);
    // A voice room shows one emoji in the avatar slot while active and another otherwise.
    elided(painter, layout.avatar, row.active ? QStringLiteral("🔊") : QStringLiteral("🎧"),
           TulvaneFonts::font(13), colors::mutedText, Qt::AlignCenter);
    elided(painter, layout.title, tulvane::isolatedName(row.channel.name),
           TulvaneFonts::font(13, row.active ? QFont::Bold : QFont::Normal),
           row.active ? colors::accent : colors::nearWhite);
    if (!layout.subtitle.isNull()) {
        QStringList names;
        for (const QString &user : row.channel.activeVoiceUsers)
            names << tulvane::isolatedName(user);
        // The subtitle gives the occupant count and then their isolated names joined by ", ". Two
        // users give "2 na sala: " followed by both names.
        const QString users = QString::number(row.channel.activeVoiceUsers.size())
            + QStringLiteral(" na sala: ") + names.join(QStringLiteral(", "));
        elided(painter, layout.subtitle, users, TulvaneFonts::font(11), colors::mutedText);
    }
}

void SidebarDelegate::paintConversation(QPainter &painter, const SidebarRow &row, const QRect &rect,
                                        bool hovered, bool focused) const
{
    const SidebarRowLayout layout = layoutSidebarRow(row, rect);
    if (row.selected)
        roundedBox(painter, layout.body, 10, colors::panel);
    else if (hovered)
        roundedBox(painter, layout.body, 10, tint(colors::panel, 0.6));
    if (focused)
        focusRing(painter, layout.body);
    // A direct message takes its avatar emoji from the peer, then from the channel, then uses a
    // generic one. The photo URL comes only from the peer.
    if (row.kind == SidebarRowKind::DirectMessage) {
        QString emoji = row.peer ? row.peer->avatar : QString();
        if (emoji.isEmpty())
            emoji = row.channel.avatar.value_or(QString());
        if (emoji.isEmpty())
            emoji = QStringLiteral("👤");
        const QString photo = row.peer ? row.peer->avatarUrl.value_or(QString()) : QString();
        paintAvatar(painter, layout.avatar, AvatarLook {emoji, photo, colors::transparent, std::nullopt, 1},
                    _cache);
        // The presence dot here follows channel.isOnline.
        if (row.channel.isOnline)
            dot(painter, layout.statusDot, colors::onlineGreen, colors::page);
    } else {
        // Boards and channels draw a sign in the avatar slot: one glyph for personal rows and "#"
        // otherwise, in the accent colour when selected.
        const QColor sign = row.selected ? colors::accent : colors::mutedText;
        if (row.personal)
            elided(painter, layout.avatar, QStringLiteral("👥"), TulvaneFonts::font(12), sign,
                   Qt::AlignCenter);
        else
            elided(painter, layout.avatar, QStringLiteral("#"), TulvaneFonts::font(15, QFont::Bold), sign,
                   Qt::AlignCenter);
    }
    elided(painter, layout.title, tulvane::isolatedName(row.channel.name),
           TulvaneFonts::font(13, row.selected ? QFont::Bold : QFont::Normal),
           row.selected ? colors::white : colors::nearWhite);
    // When laid out, the subtitle shows otherWorkspaceLabel for the row's origin.
    if (!layout.subtitle.isNull())
        elided(painter, layout.subtitle, otherWorkspaceLabel(row.origin), TulvaneFonts::font(11),
               colors::mutedText);
    if (!layout.badge.isNull())
        pill(painter, layout.badge, QString::number(row.unread), colors::accent, colors::page);
}

QString SidebarDelegate::toolTipAt(const SidebarRow &row, const QRect &rect, const QPoint &point)
{
    // Only the cancel × and the body have tips. The body shows the member's name on member rows
    // and the channel's name on every other kind, and any other hit gives an empty string.
    switch (hitSidebarRow(row, rect, point)) {
    case SidebarHit::Cancel:
        return QStringLiteral("Cancelar convite");
    case SidebarHit::Body:
        return row.kind == SidebarRowKind::Member ? row.member.name : row.channel.name;
    default:
        return {};
    }
}

bool SidebarDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view,
                                const QStyleOptionViewItem &option, const QModelIndex &index)
{
    const SidebarRow *row = rowOf(index);
    if (!event || !view || !row)
        return false;
    // The event position and option.rect are both in viewport coordinates, so the hit test needs
    // no mapping.
    const QString tip = toolTipAt(*row, option.rect, event->pos());
    if (tip.isEmpty()) {
        // An empty tip hides any tooltip already shown. It still returns true, so the base
        // delegate does not show one of its own.
        QToolTip::hideText();
        return true;
    }
    // The text is HTML-escaped because QToolTip may render rich text. Passing option.rect hides
    // the tip once the cursor leaves the row.
    QToolTip::showText(event->globalPos(), tip.toHtmlEscaped(), view->viewport(), option.rect);
    return true;
}

} // namespace vesk
