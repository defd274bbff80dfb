/*
 * Applies server channel events to chat state. handleChannelList rebuilds the per-workspace lists
 * from a full server list: it first lets go of departed channels, then keeps client-side fields,
 * files channels of unknown workspaces under the personal one and keeps direct messages. Created
 * and updated events merge single channels. Every change to the channel lists goes through
 * publish, which then reapplies online presence. Group invites become notices, and huddle updates
 * refresh voice users and feed the active huddle's participants to call reconciliation through the
 * hooks.
 */
#include "chat_channels.h"
#include "chat_state_port.h"
#include "direct_messages.h"
#include "features/chat/data/zorp_server_client.h"
#include "millisecond_ids.h"
#include "tulvane/tulvane_isolated_name.h"

#include <QDateTime>
#include <QHash>
#include <algorithm>

namespace vesk {

namespace {

bool holds(const QList<ChannelEntity> &channels, const QString &channelId)
{
    return std::any_of(channels.cbegin(), channels.cend(),
                       [&channelId](const ChannelEntity &c) { return c.id == channelId; });
}

} // namespace

void ChatChannels::handleChannelList(const QList<ChannelEntity> &channels)
{
    // An empty list is ignored entirely, so it neither removes nor replaces anything.
    if (channels.isEmpty())
        return;
    // What the list takes away is let go of first (its huddle left, the user told), then the rest.
    const QStringList departed = departedIn(channels);
    for (const QString &channelId : departed)
        letGo(channelId, Departure::removed);
    // Marked confirmed only after departedIn ran, because departedIn counts only channels an
    // earlier list confirmed.
    for (const ChannelEntity &channel : channels)
        _confirmed.insert(channel.id);
    const ChatState &current = _state.current();
    // The first personal workspace receives the homeless channels; "default" is used when there is
    // none.
    QString personalId = QStringLiteral("default");
    for (const WorkspaceEntity &workspace : current.workspaces) {
        if (workspace.isPersonal) {
            personalId = workspace.id;
            break;
        }
    }
    // The list carries no unread count, huddle voices, avatar or presence: what the client counted and
    // saw stays with each channel it already holds (a reconnection would otherwise clear every badge).
    QHash<QString, ChannelEntity> held;
    // Indexed across all workspaces; the first copy of an id wins.
    for (const QString &workspaceId : current.channelsByWorkspace.keys()) {
        for (const ChannelEntity &channel : *current.channelsByWorkspace.find(workspaceId)) {
            if (!held.contains(channel.id))
                held.insert(channel.id, channel);
        }
    }
    ChannelsByWorkspace replaced;
    // Seeded empty so the personal list is replaced even when the server list has nothing for it.
    replaced.insert(personalId, {});
    QList<ChannelEntity> directMessages;
    for (ChannelEntity channel : channels) {
        if (departed.contains(channel.id))
            continue;
        // "dm_" ids from the server are set aside here and added below only if unknown.
        if (channel.id.startsWith(QLatin1String("dm_"))) {
            directMessages.append(channel);
            continue;
        }
        if (const auto known = held.constFind(channel.id); known != held.cend()) {
            channel.unreadCount = known->unreadCount;
            channel.activeVoiceUsers = known->activeVoiceUsers;
            channel.avatar = known->avatar;
            channel.isOnline = known->isOnline;
        } else {
            // A channel new to this client gets back the unread count letGo saved for it.
            channel = withUnreadGivenBack(channel);
        }
        // A channel of a workspace the user does not have (an invitation accepted from another company)
        // is shown in the personal space, where the user can open it.
        const QString workspaceId
            = channel.isOfPersonalKind() || !current.hasWorkspace(channel.scope) ? personalId : channel.scope;
        QList<ChannelEntity> list = replaced.value(workspaceId);
        list.append(channel);
        replaced.insert(workspaceId, list);
    }
    // Starts from the current map, so a workspace with no listed channel keeps its old list
    // unchanged.
    ChannelsByWorkspace next = current.channelsByWorkspace;
    for (const QString &workspaceId : replaced.keys()) {
        // Direct messages are the client's own records (names, nicknames, avatars): a replaced list
        // keeps them, and one the server does not know yet (opened, nothing sent) is not closed.
        QList<ChannelEntity> list = replaced.value(workspaceId);
        const QList<ChannelEntity> kept = current.channelsByWorkspace.value(workspaceId);
        for (const ChannelEntity &channel : kept) {
            if (channel.type == ChannelType::directMessage)
                list.append(channel);
        }
        next.insert(workspaceId, list);
    }
    // A server direct message already held anywhere is skipped. An unknown one is added as a bare
    // entry (id, name, direct type) to the workspace DirectMessages::workspaceOf picks.
    for (const ChannelEntity &listed : std::as_const(directMessages)) {
        if (held.contains(listed.id))
            continue;
        ChannelEntity channel;
        channel.id = listed.id;
        channel.name = listed.name;
        channel.type = ChannelType::directMessage;
        const QString workspaceId = DirectMessages::workspaceOf(current, listed.id);
        QList<ChannelEntity> list = next.value(workspaceId);
        list.append(channel);
        next.insert(workspaceId, list);
    }
    publish(next);
}

// Confirms the channel and files it in the personal workspace or in its scope's workspace. If the
// channel is already there after channelsFiledHome moved it, state is published only when that
// move changed something.
void ChatChannels::handleChannelCreated(const ChannelEntity &channel)
{
    _confirmed.insert(channel.id);
    QString workspaceId = ChatState::kPersonalWorkspaceId;
    if (!channel.isOfPersonalKind())
        workspaceId = _state.current().workspaceForScope(channel.scope);
    // Held in the personal space before its workspace was added: it moves there, not twice.
    ChannelsByWorkspace next = _state.current().channelsFiledHome(workspaceId);
    QList<ChannelEntity> list = next.value(workspaceId);
    if (holds(list, channel.id)) {
        if (next != _state.current().channelsByWorkspace)
            publish(next);
        return;
    }
    list.append(withUnreadGivenBack(channel));
    next.insert(workspaceId, list);
    publish(next);
}

void ChatChannels::handleChannelUpdated(const ChannelEntity &channel)
{
    const std::optional<ChannelEntity> before = held(channel.id);
    // An update for a channel not held here is ignored, not added.
    if (!before)
        return;
    _confirmed.insert(channel.id);
    // Only someone who was in it can be taken out of it.
    if (namesUser(before->members) && leavesOutUser(channel.members)) {
        letGo(channel.id, Departure::removed);
        return;
    }
    // Every held copy is updated, and only its name, members, privacy and topic. An absent topic
    // keeps the old one.
    ChannelsByWorkspace next = _state.current().channelsByWorkspace;
    for (const QString &workspaceId : next.keys()) {
        QList<ChannelEntity> list = next.value(workspaceId);
        const auto found = std::find_if(list.begin(), list.end(),
                                        [&channel](const ChannelEntity &c) { return c.id == channel.id; });
        if (found == list.end())
            continue;
        ChannelEntity updated = *found;
        updated.name = channel.name;
        updated.members = channel.members;
        updated.privacySettings = channel.privacySettings;
        if (channel.topic)
            updated.topic = channel.topic;
        *found = updated;
        next.insert(workspaceId, list);
    }
    publish(next);
}

void ChatChannels::publish(const ChannelsByWorkspace &channels)
{
    _state.apply(_state.current().copyWith({.channelsByWorkspace = channels}));
    // The server's members arrive without presence: who is online is known here, not there.
    _hooks.applyOnlinePresence();
}

// Invites are deduplicated by channel_id; a repeat adds no second notice.
void ChatChannels::handleGroupInvite(const GroupInviteEvent &invite)
{
    QList<QJsonObject> invites = _state.current().pendingGroupInvites;
    const bool known = std::any_of(invites.cbegin(), invites.cend(), [&invite](const QJsonObject &i) {
        return i.value(QLatin1String("channel_id")) == QJsonValue(invite.channelId);
    });
    if (known)
        return;
    invites.append(invite.invite);

    const QString inviter = invite.inviterName.value_or(QStringLiteral("Alguém"));
    MessageEntity notice;
    // One millisecond value serves as both the notice id and its timestamp.
    const qint64 now = _ids.nextMillis();
    notice.id = QString::number(now);
    notice.senderName = inviter;
    notice.senderAvatar = QStringLiteral("📩");
    // Only real names are isolated; the fallback texts are used as they are.
    const QString who = invite.inviterName ? tulvane::isolatedName(inviter) : inviter;
    const QString group
        = invite.channelName ? tulvane::isolatedName(*invite.channelName) : QStringLiteral("Grupo");
    notice.content = who + QStringLiteral(" convidou você para o grupo ") + group;
    notice.type = MessageType::system;
    notice.timestamp = QDateTime::fromMSecsSinceEpoch(now);
    notice.isRead = true;
    // An invite names no conversation: the previous announcement's name and ids must not stay with it.
    const ChatState cleared = _state.current().copyWith({.clearNotification = true});
    _state.apply(cleared.copyWith({.pendingGroupInvites = invites,
                                   .incomingNotificationMessage = notice,
                                   .notificationTriggerCount = cleared.notificationTriggerCount + 1}));
}

void ChatChannels::handleHuddleUpdate(const HuddleUpdateEvent &update)
{
    // Voice users are updated in the current workspace's channels only.
    QList<ChannelEntity> channels = _state.current().currentWorkspaceChannels();
    for (ChannelEntity &channel : channels) {
        if (update.huddleId && channel.id == *update.huddleId)
            channel = channel.copyWith({.activeVoiceUsers = update.users});
    }
    _state.apply(_state.current().copyWith({.channels = channels}));
    // Calls are reconciled only for the huddle the user is in.
    if (update.huddleId && _state.current().activeHuddleChannelId == *update.huddleId)
        _hooks.reconcileHuddleCall(*update.huddleId, update.userIds, update.useSfu);
}

// Returns the channel's own scope when it is in the current workspace and not empty. Otherwise the
// personal workspace gives "personal:" plus the user id (e.g. "personal:u1"), and any other
// workspace gives its scope.
QString ChatChannels::huddleScope(const QString &channelId) const
{
    for (const ChannelEntity &channel : _state.current().currentWorkspaceChannels()) {
        if (channel.id == channelId) {
            if (!channel.scope.isEmpty())
                return channel.scope;
            break;
        }
    }
    if (_state.current().isCurrentWorkspacePersonal())
        return QStringLiteral("personal:") + _serverClient.userId().value_or(QString());
    return _state.current().workspaceScope();
}

void ChatChannels::toggleHuddle(const QString &channelId)
{
    OrderedJsonObject payload;
    // The scope is computed while the room is still active in state.
    payload.add(QStringLiteral("workspace_scope"), huddleScope(channelId));
    if (_state.current().activeHuddleChannelId == channelId) {
        _serverClient.sendEnvelope(QStringLiteral("huddle_leave"), EnvelopeAddress {.channelId = channelId},
                                   payload);
        _hooks.endActiveHuddleCall();
        _state.apply(_state.current().copyWith({.clearActiveHuddle = true}));
        return;
    }
    // One room at a time: the old room must stop hearing the user.
    if (_state.current().activeHuddleChannelId)
        leaveHuddle();
    _serverClient.sendEnvelope(QStringLiteral("huddle_join"), EnvelopeAddress {.channelId = channelId},
                               payload);
    _state.apply(_state.current().copyWith({.activeHuddleChannelId = channelId}));
}

void ChatChannels::leaveHuddle()
{
    // The call is ended and the huddle cleared even when no room was active.
    if (const std::optional<QString> room = _state.current().activeHuddleChannelId) {
        OrderedJsonObject payload;
        payload.add(QStringLiteral("workspace_scope"), huddleScope(*room));
        _serverClient.sendEnvelope(QStringLiteral("huddle_leave"), EnvelopeAddress {.channelId = *room},
                                   payload);
    }
    _hooks.endActiveHuddleCall();
    _state.apply(_state.current().copyWith({.clearActiveHuddle = true}));
}

} // namespace vesk
