#pragma once

#include <QFlags>
#include <QMetaType>

namespace vesk {

struct ChatState;

// The parts of the chat state a view can follow on its own. Every field of ChatState belongs to one.
enum class ChatSlice {
    // The open channel's messages, its loaded-history mark, the reply being written, message errors.
    Messages = 0x1,
    // Workspaces, the selection, channel lists, and the unread marks of channels that are not open.
    Channels = 0x2,
    // Online flags of members and of direct-message channels.
    Presence = 0x4,
    // Members (other than their online flag), contact requests and group invites.
    Contacts = 0x8,
    // Direct calls, huddles, invitations to them and their recording, push-to-talk.
    Calls = 0x10,
    // Shakes and full-window effects.
    Effects = 0x20,
    Vault = 0x40,
    Search = 0x80,
    // The banner for a message that arrived elsewhere.
    Notifications = 0x100,
};
Q_DECLARE_FLAGS(ChatSlices, ChatSlice)
Q_DECLARE_OPERATORS_FOR_FLAGS(ChatSlices)

// Which slices differ between two states. Cheap when collections are shared: equal containers that
// share their data compare without looking inside.
ChatSlices changedSlices(const ChatState &before, const ChatState &after);

} // namespace vesk

Q_DECLARE_METATYPE(vesk::ChatSlices)
