/*
 * Lays out, paints and hit-tests the hub's rows from one geometry function, layoutHubRow, so what
 * is drawn and what a tap finds always agree. hubRowHeight gives each kind its height. The
 * delegate reads each HubRow through the address the model hands out and, by kind, paints a title,
 * a hint or a card. Request rows go to a sidebar delegate owned by this one, on a rectangle
 * narrowed by the side margins, both for painting and for tooltips. A card puts a circle on the
 * left, then a title and subtitle, and takes an optional button and badge from its right edge
 * inward.
 */
#include "hub_row_delegate.h"

#include "features/chat/presentation/widgets/paint_avatar.h"
#include "features/chat/presentation/widgets/screen_icons.h"
#include "features/chat/presentation/widgets/sidebar_delegate.h"
#include "features/chat/presentation/widgets/sidebar_row_layout.h"
#include "features/chat/presentation/widgets/sidebar_rows.h"
#include "hub_list_model.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_colour_mix.h"
#include "tulvane/tulvane_fonts.h"
#include "tulvane/tulvane_isolated_name.h"
#include "tulvane/tulvane_text_line.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

namespace vesk {

using tulvane::withAlpha;

namespace colors = tulvane::colors;
using Glyph = ScreenIcons::Glyph;
using tulvane::TulvaneFonts;

namespace {

// These are the side margin of every row, the height of a card, and the gap below it; a card row
// is 64 + 6 = 70 pixels tall.
constexpr int kHubRowSide = 16;
constexpr int kCard = 64;
constexpr int kHubRowGap = 6;

void elidedText(QPainter &painter, const QRect &rect, const QString &text, const QFont &font,
                const QColor &colour, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter)
{
    painter.setFont(font);
    painter.setPen(colour);
    // The text is cut to the rectangle's width and then drawn as a single line.
    tulvane::drawTextLine(painter, rect, alignment, tulvane::elidedTextLine(text, font, rect.width()));
}

// A request row is drawn by the sidebar's delegate, inside the side margins of the hub's cards.
QRect requestRect(const QRect &rect)
{
    // Request rows keep the same 16-pixel side margins as the cards, for painting and for
    // hit-testing alike.
    return rect.adjusted(kHubRowSide, 0, -kHubRowSide, 0);
}

QStyleOptionViewItem requestOption(const QStyleOptionViewItem &option)
{
    QStyleOptionViewItem inset = option;
    inset.rect = requestRect(option.rect);
    return inset;
}

QString memberTitle(const WorkspaceMemberEntity &member)
{
    // An empty display name falls back to the username, as the model's display text does.
    return tulvane::isolatedName(member.name.isEmpty() ? member.username : member.name);
}

void pill(QPainter &painter, const QRect &rect, const QColor &fill, const QColor &ink, const QString &text,
          const QFont &font)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    // A radius of half the height gives fully round ends; a 28×20 badge gets a radius of 10.
    painter.drawRoundedRect(rect, rect.height() / 2.0, rect.height() / 2.0);
    painter.setFont(font);
    painter.setPen(ink);
    painter.drawText(rect, Qt::AlignCenter, text);
}

} // namespace

int hubRowHeight(const HubRow &row)
{
    switch (row.kind) {
    case HubRowKind::Title:
        // The title line is anchored to the row's bottom, so the extra 12 pixels of a spaced title
        // show as a gap above it.
        return 36 + (row.spaced ? 12 : 0);
    case HubRowKind::Hint:
        return 52;
    case HubRowKind::Request:
        // A request row takes the sidebar's height for its row, so the sidebar's painting fits.
        return sidebarRowHeight(row.request);
    case HubRowKind::Spacer:
        return 80;
    default:
        // Every other kind is a card row.
        return kCard + kHubRowGap;
    }
}

HubRowLayout layoutHubRow(const HubRow &row, const QRect &rect)
{
    HubRowLayout l;
    const QRect inner = rect.adjusted(kHubRowSide, 0, -kHubRowSide, 0);
    if (row.kind == HubRowKind::Title) {
        // The 28-pixel line sits near the row's bottom; in a 36-pixel row from y 0 to 35 it spans
        // y 4 to 31. The New button is 68×24 at the line's right end, and the title leaves 80
        // pixels free for it.
        const QRect line(inner.left(), rect.bottom() - 31, inner.width(), 28);
        l.title = line.adjusted(4, 0, -80, 0);
        l.button = QRect(line.right() - 68, line.top() + 2, 68, 24);
        return l;
    }
    if (row.kind == HubRowKind::Hint) {
        // The hint's card is inset 4 pixels above and below within its 52-pixel row.
        l.card = inner.adjusted(0, 4, 0, -4);
        l.title = l.card.adjusted(14, 0, -14, 0);
        return l;
    }
    // The 64-pixel card sits at the top of the row and leaves the 6-pixel gap beneath it. The
    // 40-pixel circle is inset 12 pixels from the left and the top, so 12 + 40 + 12 = 64 centres
    // it vertically.
    l.card = QRect(inner.left(), rect.top(), inner.width(), kCard);
    l.circle = QRect(l.card.left() + 12, l.card.top() + 12, 40, 40);
    // right starts 12 pixels inside the card's right edge and moves left as each trailing part
    // takes its width plus a gap.
    int right = l.card.right() - 12;
    if (row.kind == HubRowKind::Huddle) {
        // A huddle gets a 64×30 join/leave pill, a member gets a 36×36 chat button, and both are
        // centred vertically.
        l.button = QRect(right - 64, l.card.center().y() - 15, 64, 30);
        right = l.button.left() - 8;
    } else if (row.kind == HubRowKind::Member) {
        l.button = QRect(right - 36, l.card.center().y() - 18, 36, 36);
        right = l.button.left() - 6;
    }
    // Any row other than a huddle gets a count badge when it has unread messages; failing that,
    // channels and direct messages keep an 18-pixel chevron slot. For example, with the card's
    // right edge at 343, right starts at 331. A member's button then spans 295 to 330 and right
    // becomes 289. With unread messages the badge spans 261 to 288 and right becomes 253.
    if (row.unread > 0 && row.kind != HubRowKind::Huddle) {
        l.badge = QRect(right - 28, l.card.center().y() - 10, 28, 20);
        right = l.badge.left() - 8;
    } else if (row.kind == HubRowKind::Channel || row.kind == HubRowKind::DirectMessage) {
        l.badge = QRect(right - 18, l.card.center().y() - 9, 18, 18);
        right = l.badge.left() - 8;
    }
    // Text starts 12 pixels past the circle and stops at right. Its width floors at 0, so a very
    // narrow row never gets a negative rectangle.
    const int left = l.circle.right() + 12;
    l.title = QRect(left, l.card.top() + 12, std::max(0, right - left), 20);
    l.subtitle = QRect(left, l.card.top() + 34, std::max(0, right - left), 18);
    return l;
}

HubHit hitHubRow(const HubRow &row, const QRect &rect, const QPoint &point)
{
    if (row.kind == HubRowKind::Request) {
        // The sidebar hit-tests a request row on the inset rectangle, and its answer is mapped
        // onto a hub hit. Any other sidebar hit counts as none.
        switch (hitSidebarRow(row.request, requestRect(rect), point)) {
        case SidebarHit::Accept:
            return HubHit::Accept;
        case SidebarHit::Reject:
            return HubHit::Reject;
        case SidebarHit::Cancel:
            return HubHit::Cancel;
        default:
            return HubHit::None;
        }
    }
    const HubRowLayout l = layoutHubRow(row, rect);
    // On a title row only the New button answers.
    if (row.kind == HubRowKind::Title)
        return l.button.contains(point) ? HubHit::New : HubHit::None;
    // Rows that open nothing give no hit, and neither does the 6-pixel gap under a card.
    if (!row.isSelectable() || !l.card.contains(point))
        return HubHit::None;
    // Channels and direct messages leave the button rectangle empty, so their whole card counts as
    // Body.
    if (l.button.contains(point))
        return row.kind == HubRowKind::Huddle ? HubHit::JoinLeave : HubHit::Chat;
    return HubHit::Body;
}

// The request delegate is a child of this one and uses the same photo cache.
HubRowDelegate::HubRowDelegate(MediaImageCache *photos, QObject *parent)
    : QStyledItemDelegate(parent)
    , _photos(photos)
    , _requests(new SidebarDelegate(photos, this))
{ }

const HubRow *HubRowDelegate::rowOf(const QModelIndex &index)
{
    // The model hands over the address as an integer. A model that has nothing for this role
    // yields 0, which becomes a null row.
    return reinterpret_cast<const HubRow *>(index.data(HubListModel::kHubRowRole).value<quintptr>());
}

QSize HubRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const HubRow *row = rowOf(index);
    // The width follows the view, and an unreadable row gets zero height.
    return {option.rect.width(), row ? hubRowHeight(*row) : 0};
}

void HubRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                           const QModelIndex &index) const
{
    const HubRow *row = rowOf(index);
    if (!row)
        return;
    if (row->kind == HubRowKind::Request) {
        // The sidebar delegate paints the whole request row and reads its own row through the same
        // index. This path skips the save and restore below.
        _requests->paint(painter, requestOption(option), index);
        return;
    }
    // The painter is saved so that the pens, brushes and fonts set by the painters below do not
    // reach other rows.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);
    switch (row->kind) {
    case HubRowKind::Title:
        paintTitle(*painter, *row, option.rect);
        break;
    case HubRowKind::Hint:
        paintHint(*painter, *row, option.rect);
        break;
    case HubRowKind::Spacer:
        break;
    default:
        // Only cards show keyboard focus, as an accent outline.
        paintCard(*painter, *row, option.rect, option.state.testFlag(QStyle::State_HasFocus));
        break;
    }
    painter->restore();
}

void HubRowDelegate::paintTitle(QPainter &painter, const HubRow &row, const QRect &rect) const
{
    const HubRowLayout l = layoutHubRow(row, rect);
    QFont font = TulvaneFonts::font(11, QFont::Bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.0);
    elidedText(painter, l.title, row.text, font, colors::mutedText);
    painter.setPen(withAlpha(colors::accent, 0.4));
    painter.setBrush(withAlpha(colors::accent, 0.15));
    painter.drawRoundedRect(l.button, 12, 12);
    // The 16-pixel plus icon sits 8 pixels into the button, and the label starts 26 pixels in,
    // just after the icon.
    painter.drawPixmap(QPoint(l.button.left() + 8, l.button.top() + 4),
                       ScreenIcons::pixmap(Glyph::Add, colors::accent, 16));
    painter.setFont(TulvaneFonts::font(12, QFont::DemiBold));
    painter.setPen(colors::accent);
    painter.drawText(l.button.adjusted(26, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("Novo"));
}

void HubRowDelegate::paintHint(QPainter &painter, const HubRow &row, const QRect &rect) const
{
    const HubRowLayout l = layoutHubRow(row, rect);
    painter.setPen(withAlpha(colors::border, 0.8));
    painter.setBrush(withAlpha(colors::panel, 0.6));
    painter.drawRoundedRect(l.card, 12, 12);
    QFont font = TulvaneFonts::font(12);
    font.setItalic(true);
    // A hint says what to do next: it wraps onto the card's second line rather than losing its end.
    painter.setFont(font);
    painter.setPen(colors::mutedText);
    painter.drawText(l.title, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, row.text);
}

void HubRowDelegate::paintCard(QPainter &painter, const HubRow &row, const QRect &rect, bool focused) const
{
    const HubRowLayout l = layoutHubRow(row, rect);
    const bool active = row.kind == HubRowKind::Huddle && row.active;
    // The outline is accent for the focused row and for a huddle the user is in, but only the
    // joined huddle gets a tinted fill.
    painter.setPen(QPen(focused || active ? colors::accent : withAlpha(colors::border, 0.7), 1));
    painter.setBrush(active ? withAlpha(colors::accent, 0.12) : colors::panel);
    // The rectangle is inset by half a pixel so the 1-pixel antialiased outline falls on whole
    // pixels inside the card.
    painter.drawRoundedRect(QRectF(l.card).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);

    // The leading circle.
    painter.setPen(Qt::NoPen);
    QString title;
    QString subtitle;
    QColor subtitleColour = colors::mutedText;
    QColor titleColour = colors::white;
    switch (row.kind) {
    case HubRowKind::Channel:
        painter.setBrush(withAlpha(colors::accent, 0.15));
        painter.drawEllipse(l.circle);
        painter.drawPixmap(
            l.circle.adjusted(10, 10, -10, -10),
            ScreenIcons::pixmap(row.personal ? Glyph::People : Glyph::Hash, colors::accent, 20));
        title = tulvane::isolatedName(row.channel.name);
        // A channel from another workspace names that workspace instead of its type.
        if (!row.origin.isEmpty())
            subtitle = otherWorkspaceLabel(row.origin);
        else
            subtitle = row.personal ? QStringLiteral("Grupo pessoal") : QStringLiteral("Canal público");
        break;
    case HubRowKind::DirectMessage: {
        painter.setBrush(colors::page);
        painter.drawEllipse(l.circle);
        const QString avatar = row.channel.avatar.value_or(QString());
        painter.setFont(TulvaneFonts::font(20));
        painter.setPen(colors::white);
        // A missing or empty avatar shows a generic person glyph.
        painter.drawText(l.circle, Qt::AlignCenter, avatar.isEmpty() ? QStringLiteral("👤") : avatar);
        if (row.channel.isOnline) {
            // The 10-pixel online dot overlaps the circle's bottom-right corner. It is ringed in
            // the card's colour so it stands apart from the avatar.
            const QRectF dot(l.circle.right() - 9, l.circle.bottom() - 9, 10, 10);
            painter.setPen(QPen(colors::panel, 2));
            painter.setBrush(colors::onlineGreen);
            painter.drawEllipse(dot);
        }
        title = tulvane::isolatedName(row.channel.name);
        subtitle = QStringLiteral("Mensagem direta");
        break;
    }
    case HubRowKind::Huddle:
        // A joined huddle inverts its colours: a solid accent circle with a page-coloured speaker.
        // Otherwise the circle is tinted and shows headphones.
        painter.setBrush(active ? colors::accent : withAlpha(colors::accent, 0.15));
        painter.drawEllipse(l.circle);
        painter.drawPixmap(l.circle.adjusted(10, 10, -10, -10),
                           ScreenIcons::pixmap(active ? Glyph::Speaker : Glyph::Headphones,
                                               active ? colors::page : colors::accent, 20));
        title = tulvane::isolatedName(row.channel.name);
        titleColour = active ? colors::accent : colors::white;
        subtitle = huddleSubtitle(row.channel);
        break;
    case HubRowKind::Member:
        // Members are the only card rows whose circle can draw from the photo cache.
        paintAvatar(painter, l.circle,
                    AvatarLook {row.member.avatar, row.member.avatarUrl.value_or(QString()), colors::page,
                                std::nullopt, 1},
                    _photos);
        title = memberTitle(row.member);
        subtitle = row.member.isOnline ? QStringLiteral("● Online agora") : QStringLiteral("Offline");
        subtitleColour = row.member.isOnline ? colors::successText : colors::mutedText;
        break;
    // Any other kind paints no circle and leaves the title and subtitle empty.
    default:
        break;
    }
    elidedText(painter, l.title, title, TulvaneFonts::font(14, QFont::DemiBold), titleColour);
    elidedText(painter, l.subtitle, subtitle, TulvaneFonts::font(12), subtitleColour);

    // Trailing parts.
    if (row.unread > 0 && !l.badge.isEmpty()) {
        // A direct message gets a faint 3-pixel halo behind its count.
        if (row.kind == HubRowKind::DirectMessage) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(withAlpha(colors::accent, 0.25));
            painter.drawRoundedRect(l.badge.adjusted(-3, -3, 3, 3), 13, 13);
        }
        pill(painter, l.badge, colors::accent, colors::page, QString::number(row.unread),
             TulvaneFonts::font(12, QFont::Bold));
    } else if (!l.badge.isEmpty()) {
        // With no unread messages, channels and direct messages show a chevron in the badge's
        // slot. A huddle never has a badge rectangle, so its unread count is never drawn.
        painter.drawPixmap(l.badge, ScreenIcons::pixmap(Glyph::ChevronRight, colors::mutedText, 18));
    }
    if (row.kind == HubRowKind::Huddle)
        pill(painter, l.button, active ? colors::dangerRed : colors::accent,
             active ? colors::white : colors::page,
             active ? QStringLiteral("Sair") : QStringLiteral("Entrar"), TulvaneFonts::font(12, QFont::Bold));
    if (row.kind == HubRowKind::Member) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(colors::accent, 0.15));
        painter.drawEllipse(l.button);
        painter.drawPixmap(l.button.adjusted(9, 9, -9, -9),
                           ScreenIcons::pixmap(Glyph::Chat, colors::accent, 18));
    }
}

bool HubRowDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                               const QModelIndex &index)
{
    const HubRow *row = rowOf(index);
    // Only tooltips are handled here; other help events, and rows that cannot be read, go to the
    // base class.
    if (!row || event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    if (row->kind == HubRowKind::Request)
        return _requests->helpEvent(event, view, requestOption(option), index);
    if (hitHubRow(*row, option.rect, event->pos()) == HubHit::Chat) {
        QToolTip::showText(event->globalPos(), QStringLiteral("Conversar"), view);
        return true;
    }
    // Over any other part the tooltip is hidden, so a stale "Conversar" does not linger. The event
    // still counts as handled, and the base class shows nothing of its own.
    QToolTip::hideText();
    return true;
}

} // namespace vesk
