/*
 * Applies server channel events to the state's channel map, which is keyed by workspace. Channels
 * of a personal kind are filed under the personal workspace; all others go under their scope.
 * Group invites are de-duplicated by channel id and shown as a system notice. Huddle updates
 * refresh the voice users and let the call controller reconcile the active call. toggleHuddle and
 * leaveHuddle send join and leave envelopes carrying the scope from huddleScope, and keep
 * activeHuddleChannelId in step. Malformed payloads are logged and dropped.
 */
#include "chat_call_controller.h"
#include "chat_cubit.h"
#include "core/log.h"
#include "features/chat/data/zorp_server_client.h"
#include "features/chat/domain/json_field_reader.h"
#include "features/chat/domain/json_text_form.h"

#include <QDateTime>
#include <QJsonArray>
#include <algorithm>

namespace vesk {

namespace {

const char *const kTag = "ChatCubit";

// Groups, direct messages and the vault belong to the personal space whatever their scope says.
bool isOfPersonalKind(const ChannelEntity &channel)
{
    // A channel "grp-42" whose scope is "ws:7" still counts as personal.
    return channel.id.startsWith(QLatin1String("grp-"))
        || channel.scope.startsWith(QLatin1String("personal:")) || channel.type == ChannelType::directMessage
        || channel.type == ChannelType::selfVault;
}

bool holds(const QList<ChannelEntity> &channels, const QString &channelId)
{
    return std::any_of(channels.cbegin(), channels.cend(),
                       [&channelId](const ChannelEntity &c) { return c.id == channelId; });
}

// The elements of a list as texts; a missing or null list is empty, anything else than a list an error.
std::optional<QStringList> textsOf(const QJsonValue &value)
{
    // An element jsonTextForm cannot read becomes an empty text, so positions in the list are
    // kept.
    if (value.isNull() || value.isUndefined())
        return QStringList();
    if (!value.isArray())
        return std::nullopt;
    QStringList texts;
    for (const QJsonValue &element : value.toArray())
        texts.append(jsonTextForm(element).value_or(QString()));
    return texts;
}

} // namespace

void ChatCubit::handleChannelList(const QList<ChannelEntity> &channels)
{
    // An empty list changes nothing, so such an answer cannot wipe the known channels.
    if (channels.isEmpty())
        return;
    // "default" is used when no workspace is marked personal.
    QString personalId = QStringLiteral("default");
    for (const WorkspaceEntity &workspace : state().workspaces) {
        if (workspace.isPersonal) {
            personalId = workspace.id;
            break;
        }
    }
    QList<ChannelEntity> personal;
    ChannelsByWorkspace byScope;
    for (const ChannelEntity &channel : channels) {
        if (isOfPersonalKind(channel)) {
            personal.append(channel);
        } else {
            QList<ChannelEntity> group = byScope.value(channel.scope);
            group.append(channel);
            byScope.insert(channel.scope, group);
        }
    }
    // The personal list and each scope named in the batch are replaced whole; workspaces the batch
    // does not name keep their channels.
    ChannelsByWorkspace next = state().channelsByWorkspace;
    next.insert(personalId, personal);
    for (const QString &scope : byScope.keys())
        next.insert(scope, byScope.value(scope));
    emit(state().copyWith({.channelsByWorkspace = next}));
    applyOnlinePresence();
}

void ChatCubit::handleChannelCreated(const ChannelEntity &channel)
{
    // Personal-kind channels go under kPersonalWorkspaceId here, not under a workspace looked up
    // by isPersonal.
    const QString workspaceId = isOfPersonalKind(channel) ? ChatState::kPersonalWorkspaceId : channel.scope;
    QList<ChannelEntity> list = state().channelsByWorkspace.value(workspaceId);
    // A channel already listed is ignored and nothing is emitted.
    if (holds(list, channel.id))
        return;
    list.append(channel);
    ChannelsByWorkspace next = state().channelsByWorkspace;
    next.insert(workspaceId, list);
    emit(state().copyWith({.channelsByWorkspace = next}));
    applyOnlinePresence();
}

void ChatCubit::handleIncomingChannelUpdated(const ChannelEntity &channel)
{
    ChannelsByWorkspace next = state().channelsByWorkspace;
    // Every workspace list holding the id is updated; fields the event does not carry, such as
    // avatar or presence, keep their local values.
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
        // An event without a topic keeps the current one rather than clearing it.
        if (channel.topic)
            updated.topic = channel.topic;
        *found = updated;
        next.insert(workspaceId, list);
    }
    // State is emitted even when no list held the channel.
    emit(state().copyWith({.channelsByWorkspace = next}));
}

void ChatCubit::handleIncomingGroupInvite(const QJsonObject &invite)
{
    JsonFieldReader reader(invite);
    const std::optional<QString> channelId = reader.optionalText(QLatin1String("channel_id"));
    const std::optional<QString> channelName = reader.optionalText(QLatin1String("channel_name"));
    const std::optional<QString> inviterName = reader.optionalText(QLatin1String("inviter_name"));
    // Any failed field read drops the whole invite.
    if (!reader.ok()) {
        logLine(kTag, QStringLiteral("Dropped a group invite: ") + reader.error());
        return;
    }
    // An invite without a channel id is dropped without a log line.
    if (!channelId)
        return;
    QList<QJsonObject> invites = state().pendingGroupInvites;
    const bool known = std::any_of(invites.cbegin(), invites.cend(), [&channelId](const QJsonObject &i) {
        // Invites are compared as JSON values against the id already read.
        return i.value(QLatin1String("channel_id")) == QJsonValue(*channelId);
    });
    if (known)
        return;
    invites.append(invite);

    const QString inviter = inviterName.value_or(QStringLiteral("Alguém"));
    MessageEntity notice;
    // One number serves as both the notice's id and its timestamp.
    const qint64 now = nextMillis();
    notice.id = QString::number(now);
    notice.senderName = inviter;
    notice.senderAvatar = QStringLiteral("📩");
    notice.content = inviter + QStringLiteral(" convidou você para o grupo ")
        + channelName.value_or(QStringLiteral("Grupo"));
    notice.type = MessageType::system;
    notice.timestamp = QDateTime::fromMSecsSinceEpoch(now);
    notice.isRead = true;
    // The counter is bumped on every accepted invite, so each one changes state even when its
    // notice text repeats.
    emit(state().copyWith({.pendingGroupInvites = invites,
                           .incomingNotificationMessage = notice,
                           .notificationTriggerCount = state().notificationTriggerCount + 1}));
}

void ChatCubit::handleHuddleUpdate(const QJsonObject &update)
{
    JsonFieldReader reader(update);
    const std::optional<QString> room = reader.optionalText(QLatin1String("huddle_id"));
    const std::optional<QStringList> voiceUsers = textsOf(update.value(QLatin1String("users")));
    const std::optional<QStringList> participantIds = textsOf(update.value(QLatin1String("user_ids")));
    // The log names the reader's error when there is one; otherwise one of the two lists was not a
    // list.
    if (!reader.ok() || !voiceUsers || !participantIds) {
        logLine(
            kTag,
            QStringLiteral("Dropped a huddle update: ")
                + (reader.ok() ? QStringLiteral("\"users\" or \"user_ids\" is not a list") : reader.error()));
        return;
    }
    // Only the current workspace's channels are searched; an update without a room, or for another
    // workspace, changes nothing but is still emitted.
    QList<ChannelEntity> channels = state().currentWorkspaceChannels();
    for (ChannelEntity &channel : channels) {
        if (room && channel.id == *room)
            channel = channel.copyWith({.activeVoiceUsers = *voiceUsers});
    }
    emit(state().copyWith({.channels = channels}));
    // Only an update for the room the user is in reaches the call controller; SFU mode is on only
    // when "use_sfu" is exactly JSON true.
    if (room && state().activeHuddleChannelId == *room)
        _calls->reconcileHuddleCall(*room, *participantIds,
                                    update.value(QLatin1String("use_sfu")) == QJsonValue(true));
}

QString ChatCubit::huddleScope(const QString &channelId) const
{
    // The channel's own scope wins. When it is empty or the channel is not in the current
    // workspace, a personal workspace gives "personal:" plus the user id and any other workspace
    // gives its scope.
    for (const ChannelEntity &channel : state().currentWorkspaceChannels()) {
        if (channel.id == channelId) {
            if (!channel.scope.isEmpty())
                return channel.scope;
            break;
        }
    }
    if (state().isCurrentWorkspacePersonal())
        return QStringLiteral("personal:") + chatUserId();
    return workspaceScope();
}

void ChatCubit::toggleHuddle(const QString &channelId)
{
    OrderedJsonObject payload;
    payload.add(QStringLiteral("workspace_scope"), huddleScope(channelId));
    // Toggling the active room leaves it instead of joining again.
    if (state().activeHuddleChannelId == channelId) {
        _serverClient.sendEnvelope(QStringLiteral("huddle_leave"), EnvelopeAddress {.channelId = channelId},
                                   payload);
        _calls->endActiveHuddleCall();
        emit(state().copyWith({.clearActiveHuddle = true}));
        return;
    }
    // One room at a time: the old room must stop hearing the user.
    if (state().activeHuddleChannelId)
        leaveHuddle();
    _serverClient.sendEnvelope(QStringLiteral("huddle_join"), EnvelopeAddress {.channelId = channelId},
                               payload);
    emit(state().copyWith({.activeHuddleChannelId = channelId}));
}

void ChatCubit::leaveHuddle()
{
    // The leave envelope goes out only when a room is active, but the call is ended and the huddle
    // cleared either way.
    if (const std::optional<QString> room = state().activeHuddleChannelId) {
        OrderedJsonObject payload;
        payload.add(QStringLiteral("workspace_scope"), huddleScope(*room));
        _serverClient.sendEnvelope(QStringLiteral("huddle_leave"), EnvelopeAddress {.channelId = *room},
                                   payload);
    }
    _calls->endActiveHuddleCall();
    emit(state().copyWith({.clearActiveHuddle = true}));
}

} // namespace vesk
