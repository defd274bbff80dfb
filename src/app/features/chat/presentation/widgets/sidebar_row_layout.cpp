/*
 * Computes where each part of a sidebar row lies and which part a point falls on, from the row
 * value and its rectangle alone. sidebarRowHeight gives each kind's height, layoutSidebarRow
 * places the parts within it, and hitSidebarRow reruns the layout to test a point, so painting and
 * clicking see the same rectangles. QRect's right and bottom edges are inclusive, which is why
 * right-aligned parts add 1 to their left.
 */
#include "sidebar_row_layout.h"

#include "tulvane/tulvane_fonts.h"

#include <QFontMetrics>

namespace vesk {

namespace {

constexpr int kSectionGap = 16;
constexpr int kPillHeight = 18;

// The text's advance in 11 pt bold plus 6 px on each side, never below the minimum, which by
// default is the pill's height so short counts stay at least square.
int pillWidth(const QString &text, int minimum = kPillHeight)
{
    const QFontMetrics metrics(tulvane::TulvaneFonts::font(11, QFont::Bold));
    return qMax(minimum, metrics.horizontalAdvance(text) + 12);
}

// Right-aligned 8 px inside the body and vertically centred: with body.right() 199 and width 24,
// the left is 168 and the pill spans x 168 to 191.
QRect rightPill(const QRect &body, int width)
{
    return {body.right() - 8 - width + 1, body.center().y() - kPillHeight / 2, width, kPillHeight};
}

} // namespace

QString memberRolePill(const WorkspaceMemberEntity &member)
{
    // A missing role, an empty role and "Contato" all give an empty string, meaning no pill.
    if (!member.role || member.role->isEmpty() || *member.role == QLatin1String("Contato"))
        return {};
    return *member.role;
}

int sidebarRowHeight(const SidebarRow &row)
{
    switch (row.kind) {
    case SidebarRowKind::Header:
        // A spaced header is 28 + 16 = 44 px, with the gap above its title.
        return 28 + (row.spaced ? kSectionGap : 0);
    case SidebarRowKind::Hint:
        return 26;
    case SidebarRowKind::Member:
        return 52;
    case SidebarRowKind::OfflineDivider:
        return 24;
    case SidebarRowKind::ContactRequest:
        return 96;
    case SidebarRowKind::SentRequest:
        return 52;
    case SidebarRowKind::Room:
        // A room with people in its voice call grows from 38 to 52 px for the line listing them.
        return row.channel.activeVoiceUsers.isEmpty() ? 38 : 52;
    case SidebarRowKind::Board:
    case SidebarRowKind::Channel:
        return row.origin.isEmpty() ? 36 : 50;
    case SidebarRowKind::DirectMessage:
        return 40;
    }
    // Reached only for a value outside the enumerators.
    return 32;
}

SidebarRowLayout layoutSidebarRow(const SidebarRow &row, const QRect &rect)
{
    SidebarRowLayout layout;
    // Most kinds keep 2 px free above and below so the highlights of neighbouring rows don't
    // touch.
    QRect body = rect.adjusted(0, 2, 0, -2);
    switch (row.kind) {
    case SidebarRowKind::Header: {
        // The gap comes off the top, so the title and the 24 px "+" are centred in the lower 28
        // px.
        body = rect.adjusted(0, row.spaced ? kSectionGap : 0, 0, 0);
        layout.body = body;
        if (row.addAction != SidebarAddAction::None)
            layout.button = QRect(body.right() - 24 + 1, body.center().y() - 12, 24, 24);
        // The title ends 4 px before the "+" when there is one, else at the body's right edge.
        const int right = layout.button.isNull() ? body.right() : layout.button.left() - 4;
        layout.title = QRect(body.left() + 4, body.top(), right - body.left() - 4, body.height());
        return layout;
    }
    case SidebarRowKind::Hint:
    case SidebarRowKind::OfflineDivider:
        layout.body = rect;
        layout.title = rect.adjusted(4, 0, -4, 0);
        return layout;
    case SidebarRowKind::Member: {
        layout.body = body;
        layout.avatar = QRect(body.left() + 8, body.center().y() - 15, 30, 30);
        // The status dot overlaps the avatar's bottom-right corner by 7 px each way.
        layout.statusDot = QRect(layout.avatar.right() - 7, layout.avatar.bottom() - 7, 9, 9);
        int right = body.right() - 8;
        // The own row gets its vault button in place of an unread badge; other members show a
        // badge only with unread messages.
        if (row.isOwn) {
            layout.button = QRect(body.right() - 8 - 26 + 1, body.center().y() - 13, 26, 26);
            right = layout.button.left() - 6;
        } else if (row.unread > 0) {
            layout.badge = rightPill(body, pillWidth(QString::number(row.unread)));
            right = layout.badge.left() - 6;
        }
        const int left = layout.avatar.right() + 11;
        const QString role = memberRolePill(row.member);
        int titleWidth = right - left;
        if (!role.isEmpty()) {
            const int width = qMin(85, pillWidth(role));
            const QFontMetrics metrics(tulvane::TulvaneFonts::font(13, QFont::DemiBold));
            QString name = row.member.name;
            if (row.isOwn)
                name += QStringLiteral(" (Você)");
            // The name is measured in the title font, with the own row's suffix, and capped so the
            // pill and its 6 px gap still fit: with 150 px free and an 85 px pill, a name
            // measuring 200 is cut to 59 px and the pill starts at left + 65.
            const int nameWidth = qMin(metrics.horizontalAdvance(name) + 2, qMax(0, titleWidth - width - 6));
            layout.rolePill = QRect(left + nameWidth + 6, body.top() + 8, width, 16);
            titleWidth = nameWidth;
        }
        layout.title = QRect(left, body.top() + 6, titleWidth, 20);
        layout.subtitle = QRect(left, body.top() + 26, right - left, 18);
        return layout;
    }
    case SidebarRowKind::ContactRequest: {
        layout.body = body;
        layout.avatar = QRect(body.left() + 10, body.top() + 10, 32, 32);
        const int left = layout.avatar.right() + 11;
        layout.title = QRect(left, body.top() + 8, body.right() - 10 - left, 18);
        layout.subtitle = QRect(left, body.top() + 26, body.right() - 10 - left, 18);
        // The cross sits 10 px in from the bottom-right corner; "Aceitar" fills the same line from
        // 10 px in on the left to 8 px before the cross.
        layout.button = QRect(body.right() - 10 - 32 + 1, body.bottom() - 10 - 30 + 1, 32, 30);
        layout.accept
            = QRect(body.left() + 10, layout.button.top(), layout.button.left() - 8 - body.left() - 10, 30);
        return layout;
    }
    case SidebarRowKind::SentRequest: {
        layout.body = body;
        layout.avatar = QRect(body.left() + 8, body.center().y() - 16, 32, 32);
        layout.button = QRect(body.right() - 8 - 26 + 1, body.center().y() - 13, 26, 26);
        const int left = layout.avatar.right() + 11;
        layout.title = QRect(left, body.top() + 6, layout.button.left() - 6 - left, 18);
        layout.subtitle = QRect(left, body.top() + 25, layout.button.left() - 6 - left, 18);
        return layout;
    }
    case SidebarRowKind::Room: {
        layout.body = body;
        layout.avatar = QRect(body.left() + 10, body.top() + 8, 18, 18);
        int right = body.right() - 10;
        if (row.active) {
            // Only the active huddle gets the wave indicator, which takes 20 px plus a 6 px gap
            // from the title.
            layout.indicator = QRect(right - 20 + 1, body.top() + 9, 20, 16);
            right = layout.indicator.left() - 6;
        }
        const int left = layout.avatar.right() + 9;
        layout.title = QRect(left, body.top() + 6, right - left, 22);
        // Without voice users there is no subtitle, matching the 38 px height sidebarRowHeight
        // gives.
        if (!row.channel.activeVoiceUsers.isEmpty())
            layout.subtitle = QRect(left, body.top() + 28, body.right() - 10 - left, 16);
        return layout;
    }
    case SidebarRowKind::Board:
    case SidebarRowKind::Channel:
    case SidebarRowKind::DirectMessage: {
        layout.body = body;
        // Direct messages get a larger avatar, which carries the status dot.
        const int side = row.kind == SidebarRowKind::DirectMessage ? 22 : 18;
        layout.avatar = QRect(body.left() + 10, body.center().y() - side / 2, side, side);
        if (row.kind == SidebarRowKind::DirectMessage)
            layout.statusDot = QRect(layout.avatar.right() - 6, layout.avatar.bottom() - 6, 8, 8);
        int right = body.right() - 10;
        if (row.unread > 0) {
            layout.badge = rightPill(body, pillWidth(QString::number(row.unread)));
            right = layout.badge.left() - 6;
        }
        const int left = layout.avatar.right() + 9;
        if (row.origin.isEmpty()) {
            layout.title = QRect(left, body.top(), right - left, body.height());
        } else {
            // With an origin line the avatar moves up beside the name instead of the row's centre.
            layout.avatar.moveTop(body.top() + 6);
            layout.title = QRect(left, body.top() + 4, right - left, 20);
            layout.subtitle = QRect(left, body.top() + 24, right - left, 16);
        }
        return layout;
    }
    }
    return layout;
}

SidebarHit hitSidebarRow(const SidebarRow &row, const QRect &rect, const QPoint &point)
{
    const SidebarRowLayout layout = layoutSidebarRow(row, rect);
    // The button is tested first because it lies inside the body; a click on it must not count as
    // Body.
    if (!layout.button.isNull() && layout.button.contains(point)) {
        switch (row.kind) {
        case SidebarRowKind::Header:
            return SidebarHit::Add;
        case SidebarRowKind::Member:
            return SidebarHit::Vault;
        case SidebarRowKind::ContactRequest:
            return SidebarHit::Reject;
        case SidebarRowKind::SentRequest:
            return SidebarHit::Cancel;
        // Only the four kinds above ever get a button, so for the rest the accept and body tests
        // decide.
        default:
            break;
        }
    }
    if (!layout.accept.isNull() && layout.accept.contains(point))
        return SidebarHit::Accept;
    // Headers, hints and dividers give None outside their button, so a click on them does nothing.
    if (row.isSelectable() && layout.body.contains(point))
        return SidebarHit::Body;
    return SidebarHit::None;
}

} // namespace vesk
