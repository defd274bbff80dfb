#pragma once

#include "features/chat/data/inbound_records.h"

#include <QSet>
#include <QString>
#include <functional>

namespace vesk {

class ChatStatePort;

// Who is online, from the chat server's presence frames, and the online marks it puts on the member
// list, the channels' members and the direct-message conversations.
class ChatPresence
{
public:
    struct Hooks
    {
        // The signed-in chat id: a conversation is never online with the user's own presence.
        std::function<QString()> chatUserId;
    };

    ChatPresence(ChatStatePort &state, Hooks hooks);

    // Trimmed, lower-cased ids, e-mails and names.
    const QSet<QString> &onlineUsers() const { return _onlineUsers; }

    // A full list replaces the set; a single change adds or removes one identifier. Then marks the state.
    void handle(const PresenceEvent &presence);
    // Marks members, channel members and conversations online or offline from the set.
    void apply();

private:
    void add(const QString &identifier);
    void remove(const QString &identifier);

    ChatStatePort &_state;
    Hooks _hooks;
    QSet<QString> _onlineUsers;
};

} // namespace vesk
