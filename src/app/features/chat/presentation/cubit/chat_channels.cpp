/*
 * Local channel and group operations. create and remove change state first and then send the
 * matching server request, and removeEverywhere and removeFromSelectedWorkspace change state only.
 * Member, role, info and privacy edits send requests and leave state untouched here.
 * deleteFromSelectedWorkspace computes a deletion without applying it, for both remove paths. Any
 * of these that touch the user's active huddle leave it first.
 */
#include "chat_channels.h"

#include "chat_state_port.h"
#include "features/chat/data/zorp_server_client.h"
#include "millisecond_ids.h"

#include <algorithm>

namespace vesk {

namespace {

// The invites without the one to `channelId`; the same list when it holds none, so nothing changes.
QList<QJsonObject> withoutInvite(const QList<QJsonObject> &invites, const QString &channelId)
{
    const auto names = [&channelId](const QJsonObject &invite) {
        return invite.value(QLatin1String("channel_id")) == QJsonValue(channelId);
    };
    if (std::none_of(invites.cbegin(), invites.cend(), names))
        return invites;
    QList<QJsonObject> kept = invites;
    kept.removeIf(names);
    return kept;
}

} // namespace

// Holds references to the state port, server client and id source, so they must outlive this
// object.
ChatChannels::ChatChannels(ChatStatePort &state, ZorpServerClient &serverClient, MillisecondIds &ids,
                           Hooks hooks)
    : _state(state)
    , _serverClient(serverClient)
    , _ids(ids)
    , _hooks(std::move(hooks))
{ }

// Blank names are ignored, and every '#' is stripped. Example: "#Design Team" as a text channel in
// the personal workspace becomes "Design Team" with a "grp" id and is sent to the server as
// "design team".
void ChatChannels::create(const QString &name, ChannelType type, const QStringList &memberEmails,
                          bool isPrivate, const std::optional<QString> &topic)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return;
    const QString displayName = QString(trimmed).remove(QLatin1Char('#'));
    const bool personal = _state.current().isCurrentWorkspacePersonal();
    QString prefix = QStringLiteral("chan");
    if (type == ChannelType::voiceHuddle)
        prefix = QStringLiteral("hud");
    else if (personal)
        prefix = QStringLiteral("grp");
    const QString channelId = _ids.next(prefix);
    // Fallback values are used when the client has no user id, name or avatar yet.
    const QString creator = _serverClient.userId().value_or(QStringLiteral("user"));

    GroupMemberEntity admin;
    admin.userId = creator;
    admin.email = creator;
    admin.userName = _serverClient.userName().value_or(QStringLiteral("Você"));
    admin.avatar = _serverClient.avatar().value_or(QStringLiteral("🐕"));
    admin.role = GroupRole::admin;
    admin.status = GroupMemberStatus::accepted;
    admin.isOnline = true;
    QList<GroupMemberEntity> members {admin};
    // Invited people are pending members known only by email, with no user id.
    for (const QString &email : memberEmails) {
        GroupMemberEntity invited;
        invited.email = email;
        invited.userName = email;
        invited.avatar = QStringLiteral("👤");
        invited.role = GroupRole::member;
        invited.status = GroupMemberStatus::pending;
        members.append(invited);
    }

    GroupPrivacySettings privacy;
    // A channel made in the personal workspace is always private.
    privacy.isPrivate = personal || isPrivate;

    ChannelEntity channel;
    channel.id = channelId;
    channel.name = displayName;
    channel.topic = topic;
    channel.type = type;
    channel.creatorId = creator;
    channel.members = members;
    channel.privacySettings = privacy;

    QList<ChannelEntity> list = _state.current().currentWorkspaceChannels();
    list.append(channel);
    // The new channel is stored under the selected workspace, or the personal one when none is
    // selected, and becomes the selected channel.
    QString workspaceId = _state.current().selectedWorkspaceId;
    if (workspaceId.isEmpty())
        workspaceId = ChatState::kPersonalWorkspaceId;
    ChannelsByWorkspace channels = _state.current().channelsByWorkspace;
    channels.insert(workspaceId, list);
    _state.apply(
        _state.current().copyWith({.channelsByWorkspace = channels, .selectedChannelId = channelId}));

    const QString typeName
        = type == ChannelType::voiceHuddle ? QStringLiteral("voice_huddle") : QStringLiteral("text");
    _serverClient.createChannel(channelId, memberEmails, privacy.isPrivate, displayName.toLower(), privacy,
                                topic, typeName, _state.current().workspaceScope());
}

// Computes without applying. It returns nullopt when the selected workspace has no list. A removed
// selected channel passes the selection to the first remaining channel, or to an empty id.
std::optional<ChatChannels::LocalDeletion>
ChatChannels::deleteFromSelectedWorkspace(const QString &channelId) const
{
    const ChatState &current = _state.current();
    const QList<ChannelEntity> *list = current.channelsByWorkspace.find(current.selectedWorkspaceId);
    if (!list)
        return std::nullopt;
    QList<ChannelEntity> remaining = *list;
    remaining.removeIf([&channelId](const ChannelEntity &c) { return c.id == channelId; });
    LocalDeletion deletion {current.channelsByWorkspace, current.selectedChannelId};
    deletion.channels.insert(current.selectedWorkspaceId, remaining);
    if (current.selectedChannelId == channelId)
        deletion.selectedChannelId = remaining.isEmpty() ? QString() : remaining.first().id;
    return deletion;
}

void ChatChannels::remove(const QString &channelId)
{
    const std::optional<LocalDeletion> deletion = deleteFromSelectedWorkspace(channelId);
    if (!deletion)
        return;
    // A room deleted while the user is in it ends the call and a recording running there.
    if (_state.current().activeHuddleChannelId == channelId)
        leaveHuddle();
    _state.apply(_state.current().copyWith(
        {.channelsByWorkspace = deletion->channels,
         .selectedChannelId = deletion->selectedChannelId,
         .clearActiveHuddle = _state.current().activeHuddleChannelId == channelId}));
    _serverClient.deleteChannel(channelId, _state.current().workspaceScope());
}

// Local only: no server request is made.
void ChatChannels::removeFromSelectedWorkspace(const QString &channelId)
{
    const std::optional<LocalDeletion> deletion = deleteFromSelectedWorkspace(channelId);
    if (!deletion)
        return;
    _state.apply(_state.current().copyWith(
        {.channelsByWorkspace = deletion->channels, .selectedChannelId = deletion->selectedChannelId}));
}

// Drops the channel from every workspace together with its pending invite. A removed selected
// channel falls back to "chan-geral", and its active huddle is cleared.
void ChatChannels::removeEverywhere(const QString &channelId)
{
    const ChatState &current = _state.current();
    ChannelsByWorkspace channels;
    for (const QString &workspaceId : current.channelsByWorkspace.keys()) {
        QList<ChannelEntity> list = current.channelsByWorkspace.value(workspaceId);
        list.removeIf([&channelId](const ChannelEntity &c) { return c.id == channelId; });
        channels.insert(workspaceId, list);
    }
    QString selected = current.selectedChannelId;
    if (selected == channelId)
        selected = QStringLiteral("chan-geral");
    _state.apply(
        current.copyWith({.channelsByWorkspace = channels,
                          .selectedChannelId = selected,
                          .pendingGroupInvites = withoutInvite(current.pendingGroupInvites, channelId),
                          .clearActiveHuddle = current.activeHuddleChannelId == channelId}));
}

void ChatChannels::leaveGroup(const QString &channelId)
{
    if (_state.current().activeHuddleChannelId == channelId)
        leaveHuddle();
    // The server is asked to remove the user only when the user id is known; the local removal
    // happens regardless.
    if (const std::optional<QString> &userId = _serverClient.userId())
        removeGroupMember(channelId, *userId);
    removeFromSelectedWorkspace(channelId);
}

void ChatChannels::addGroupMember(const QString &channelId, const QString &email)
{
    const QString trimmed = email.trimmed();
    // Blank emails are ignored; the request always asks for the "member" role.
    if (!trimmed.isEmpty())
        _serverClient.addGroupMember(channelId, QStringLiteral("member"), trimmed);
}

void ChatChannels::removeGroupMember(const QString &channelId, const QString &userId)
{
    const QString trimmed = userId.trimmed();
    if (!trimmed.isEmpty())
        _serverClient.removeGroupMember(channelId, trimmed);
}

void ChatChannels::updateGroupRole(const QString &channelId, const QString &userId, GroupRole role)
{
    const QString roleName = role == GroupRole::admin ? QStringLiteral("admin") : QStringLiteral("member");
    _serverClient.updateGroupRole(channelId, roleName, userId);
}

void ChatChannels::updateGroupInfo(const QString &channelId, const QString &name, const QString &topic)
{
    _serverClient.updateGroupInfo(channelId, name, topic);
}

void ChatChannels::updateGroupPrivacy(const QString &channelId, const GroupPrivacySettings &privacy)
{
    _serverClient.updateGroupPrivacy(channelId, privacy);
}

void ChatChannels::respondToGroupInvite(const QString &channelId, bool accept)
{
    // The invite is removed locally whether it was accepted or declined.
    _serverClient.respondToGroupInvite(accept, channelId);
    _state.apply(_state.current().copyWith(
        {.pendingGroupInvites = withoutInvite(_state.current().pendingGroupInvites, channelId)}));
}

} // namespace vesk
