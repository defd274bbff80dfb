#pragma once

#include "chat_state.h"
#include "features/chat/data/inbound_records.h"
#include "features/chat/domain/channel_entity.h"
#include "features/chat/domain/group_privacy_settings.h"
#include "features/chat/domain/group_role.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace vesk {

class ChatStatePort;
class MillisecondIds;
class ZorpServerClient;

// Channels, groups and huddle rooms: creating, deleting and leaving them, their members, roles, info,
// privacy and invitations, and the server's channel list and changes to it.
class ChatChannels
{
public:
    struct Hooks
    {
        // Marks the channels and members of the people online after the channel lists change.
        std::function<void()> applyOnlinePresence;
        // The call side follows who is in the user's huddle room, and ends its call on leaving.
        std::function<void(const QString &huddleId, const QStringList &userIds, bool useSfu)>
            reconcileHuddleCall;
        // The user leaves the active huddle: this client's recording of it and its call end.
        std::function<void()> endActiveHuddleCall;
        // What names the user in a member list: trimmed, lower-cased ids and e-mail; empty before a
        // session, when no removal can be told.
        std::function<QSet<QString>()> ownIds;
    };
    // Why a channel is gone for the user.
    enum class Departure { deleted, removed };

    ChatChannels(ChatStatePort &state, ZorpServerClient &serverClient, MillisecondIds &ids, Hooks hooks);

    void create(const QString &name, ChannelType type, const QStringList &memberEmails, bool isPrivate,
                const std::optional<QString> &topic);
    void remove(const QString &channelId);
    void removeFromSelectedWorkspace(const QString &channelId);
    // The channel goes from every workspace, silently.
    void removeEverywhere(const QString &channelId);
    // The channel is gone for the user: the user leaves its huddle, it goes from every workspace (the
    // open one falls back to the company channel) and the user is told why.
    void letGo(const QString &channelId, Departure why);
    void leaveGroup(const QString &channelId);
    void addGroupMember(const QString &channelId, const QString &email);
    void removeGroupMember(const QString &channelId, const QString &userId);
    void updateGroupRole(const QString &channelId, const QString &userId, GroupRole role);
    void updateGroupInfo(const QString &channelId, const QString &name, const QString &topic);
    void updateGroupPrivacy(const QString &channelId, const GroupPrivacySettings &privacy);
    void respondToGroupInvite(const QString &channelId, bool accept);

    void toggleHuddle(const QString &channelId);
    void leaveHuddle();

    void handleChannelList(const QList<ChannelEntity> &channels);
    void handleChannelCreated(const ChannelEntity &channel);
    void handleChannelUpdated(const ChannelEntity &channel);
    void handleGroupInvite(const GroupInviteEvent &invite);
    void handleHuddleUpdate(const HuddleUpdateEvent &update);
    // The session ends: what departures took belongs to its user.
    void forgetDepartures() { _unreadOfDeparted.clear(); }
    // A new socket: the server may have let the user out of the huddle with the old one, and a join
    // tells again whether it is being recorded.
    void rejoinHuddle();

private:
    // The selected workspace's list after removing the channel, and the selection that follows.
    struct LocalDeletion
    {
        ChannelsByWorkspace channels;
        QString selectedChannelId;
    };
    std::optional<LocalDeletion> deleteFromSelectedWorkspace(const QString &channelId) const;
    // The server's channels replace the lists, and presence marks their members again.
    void publish(const ChannelsByWorkspace &channels);
    QString huddleScope(const QString &channelId) const;
    std::optional<ChannelEntity> held(const QString &channelId) const;
    bool namesUser(const QList<GroupMemberEntity> &members) const;
    // A member list that names people and not the user; an empty one says nothing.
    bool leavesOutUser(const QList<GroupMemberEntity> &members) const;
    // Held channels the server showed before that a new list leaves out or lists without the user.
    QStringList departedIn(const QList<ChannelEntity> &listed) const;

    ChatStatePort &_state;
    ZorpServerClient &_serverClient;
    MillisecondIds &_ids;
    Hooks _hooks;
    // Channels the server has listed, created or updated: only those can be taken away by a list.
    QSet<QString> _confirmed;
    // The unread counts of channels let go of, given back if the server lists or creates them again.
    QHash<QString, int> _unreadOfDeparted;
    // `channel` with the unread count its departure took, when it had one.
    ChannelEntity withUnreadGivenBack(ChannelEntity channel);
};

} // namespace vesk
