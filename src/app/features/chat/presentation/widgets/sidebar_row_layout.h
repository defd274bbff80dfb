#pragma once

#include "sidebar_row.h"

#include <QRect>

namespace vesk {

// Where the parts of one sidebar row lie; empty rectangles are parts the row does not have.
struct SidebarRowLayout
{
    QRect body;
    QRect avatar;
    QRect statusDot;
    QRect title;
    QRect subtitle;
    // Member rows: the role pill after the name.
    QRect rolePill;
    // The unread count at the right end.
    QRect badge;
    // Header "+", the own row's "📝", a request's cross.
    QRect button;
    // A received request's "Aceitar".
    QRect accept;
    // The active room's wave indicator.
    QRect indicator;
};

// The part of a row under a point.
enum class SidebarHit { None, Body, Add, Vault, Accept, Reject, Cancel };

int sidebarRowHeight(const SidebarRow &row);
// Pure: the same row and rectangle always give the same parts.
SidebarRowLayout layoutSidebarRow(const SidebarRow &row, const QRect &rect);
SidebarHit hitSidebarRow(const SidebarRow &row, const QRect &rect, const QPoint &point);

// The role pill's text, or empty when the member shows none ("Contato" and no role show none).
QString memberRolePill(const WorkspaceMemberEntity &member);

} // namespace vesk
