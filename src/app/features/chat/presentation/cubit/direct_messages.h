#pragma once

#include "features/chat/domain/workspace_member_entity.h"

#include <QString>
#include <functional>
#include <optional>

namespace vesk {

class ChatState;
class ChatStatePort;
class ZorpServerClient;

// Direct-message channels: their ids ("dm_<scope>::<id>::<id>", the two ids sorted), opening one with a
// member, and who is at the other end of the open one.
class DirectMessages
{
public:
    struct Hooks
    {
        // Opening a conversation with oneself opens the personal vault.
        std::function<void()> openSelfVault;
    };

    DirectMessages(ChatStatePort &state, ZorpServerClient &serverClient, Hooks hooks);

    QString channelIdWith(const QString &otherUserId) const;
    void open(const WorkspaceMemberEntity &member);
    // The member whose computed id is the open channel's, else the one whose e-mail, then user name, is
    // exactly the channel's other id.
    std::optional<WorkspaceMemberEntity> currentPeer() const;
    // Adds the channel to the workspace's list when missing and joins it on the server.
    QString ensureChannel(const WorkspaceMemberEntity &member, const QString &workspaceId,
                          const QString &scope);

    // The scope part of a direct-message id ("personal" or a workspace id); nothing for other ids.
    static std::optional<QString> workspaceIdFromChannelId(const QString &channelId);
    // The workspace whose list holds a direct message the client did not open itself: the one its id
    // names, the first personal one for "personal", the first corporate one for a scope it does not know.
    static QString workspaceOf(const ChatState &state, const QString &channelId);

private:
    QString channelId(const QString &scope, const QString &otherUserId) const;
    QString userId() const;

    ChatStatePort &_state;
    ZorpServerClient &_serverClient;
    Hooks _hooks;
};

} // namespace vesk
