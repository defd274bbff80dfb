#pragma once

#include "features/chat/domain/channel_entity.h"
#include "features/chat/domain/workspace_member_entity.h"

#include <QJsonObject>
#include <QString>
#include <optional>

namespace vesk {

// The kinds of rows the channels sidebar lists, one delegate painting them all.
enum class SidebarRowKind {
    Header,
    Hint,
    Member,
    OfflineDivider,
    ContactRequest,
    SentRequest,
    Room,
    Board,
    Channel,
    DirectMessage,
};

// What a section header's "+" opens.
enum class SidebarAddAction { None, AddContact, CreateRoom, CreateChannel };

// One row, with everything its painting and its actions need, as a value: two equal rows paint alike.
struct SidebarRow
{
    SidebarRowKind kind = SidebarRowKind::Hint;
    // Stable across state changes, so a change of content updates the row in place.
    QString key;
    // Header title, hint text or the shown name.
    QString text;
    SidebarAddAction addAction = SidebarAddAction::None;
    // Sections after the first stand 16 px below the one before.
    bool spaced = false;

    WorkspaceMemberEntity member;
    bool isOwn = false;
    ChannelEntity channel;
    // DM rows: the member the conversation is with, when known.
    std::optional<WorkspaceMemberEntity> peer;
    // Received ("sender_…") or sent ("name", "email", "avatar") contact request.
    QJsonObject request;

    int unread = 0;
    // The conversation whose selection marks the row: a member's direct message (the own row: the
    // vault) or the channel. Empty for rows that are never marked.
    QString conversation;
    bool selected = false;
    // Rooms: the user's active huddle.
    bool active = false;
    bool personal = false;
    // Channels of a workspace the user does not have: that workspace, shown under the name.
    QString origin;

    bool isSelectable() const
    {
        return kind != SidebarRowKind::Header && kind != SidebarRowKind::Hint
            && kind != SidebarRowKind::OfflineDivider;
    }
    // Rows the keyboard stops on: the selectable ones and the headers with a "+".
    bool isKeyboardStop() const
    {
        return isSelectable() || (kind == SidebarRowKind::Header && addAction != SidebarAddAction::None);
    }
    // Rows that open a conversation and show it as selected.
    bool marksSelection() const
    {
        return kind == SidebarRowKind::Member || kind == SidebarRowKind::Room || kind == SidebarRowKind::Board
            || kind == SidebarRowKind::Channel || kind == SidebarRowKind::DirectMessage;
    }
    bool operator==(const SidebarRow &) const = default;
};

} // namespace vesk
