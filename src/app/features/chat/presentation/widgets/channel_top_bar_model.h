#pragma once

#include "features/chat/domain/channel_entity.h"
#include "features/chat/domain/workspace_member_entity.h"
#include "paint_avatar.h"

#include <QList>
#include <QString>
#include <optional>

namespace vesk {

struct ChatState;

// The dot before the status line.
enum class StatusDot { None, Green, Grey };

struct ChannelStatus
{
    QString text;
    StatusDot dot = StatusDot::None;
    bool operator==(const ChannelStatus &) const = default;
};

// The status line of a conversation: presence of a direct message, people in a voice room, else the
// topic or the member and online counts.
ChannelStatus channelStatus(const ChannelEntity &channel);

// What the top bar shows for the open conversation, as one value: equal values paint alike.
struct ChannelTopBarModel
{
    enum class Icon { Avatar, Speaker, Group, Hash };

    QString channelId;
    QString title;
    ChannelStatus status;
    Icon icon = Icon::Hash;
    // Direct messages: the peer's look, and the online dot.
    AvatarLook avatar;
    bool online = false;
    bool isDirectMessage = false;
    bool isVoiceRoom = false;
    // "🏠" for a personal workspace, else the emoji and the name.
    QString workspaceEmoji;
    QString workspaceName;
    bool personal = false;
    bool showAdmin = false;
    bool narrow = false;
    // The member stack (wide, not a direct message, with members): the first three and the rest.
    QList<AvatarLook> stack;
    int stackMore = 0;
    bool searchOpen = false;
    // The first voice room of the workspace, for the "Huddle" button.
    QString firstVoiceRoomId;

    bool showStack() const { return !narrow && !isDirectMessage && !stack.isEmpty(); }
    bool operator==(const ChannelTopBarModel &) const = default;
};

// The model for the open conversation; nothing when none is open. `peer` is the direct message's
// other person when known.
std::optional<ChannelTopBarModel> channelTopBarModel(const ChatState &state, bool narrow,
                                                     const std::optional<WorkspaceMemberEntity> &peer);

} // namespace vesk
