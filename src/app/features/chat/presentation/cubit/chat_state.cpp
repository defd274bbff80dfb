/*
 * Implements the operations of the immutable ChatState value. copyWith builds the next state from
 * a Changes record in a fixed order: it copies each given field, files the selected workspace's
 * channel list, marks a newly selected channel read, and applies the clear flags last. The queries
 * derive the current workspace, its channels, the open conversation and the visible vault items,
 * each with a fallback. A missing selected workspace falls back to the first one, and a corporate
 * workspace without a list of its own shows the shared starter channels. channelsFiledHome moves
 * channels that the personal space held for a workspace the user has just gained.
 */
#include "chat_state.h"

#include <algorithm>
#include <functional>

namespace vesk {

const QString ChatState::kPersonalWorkspaceId = QStringLiteral("ws-personal");
const QString ChatState::kSelfVaultChannelId = QStringLiteral("self-vault");

namespace {

// Overwrites the field only when a value is given; an absent value keeps what the previous state
// had.
template<typename T> void take(T &field, const std::optional<T> &value)
{
    if (value)
        field = *value;
}

// For optional fields, take can only set a value, never remove one, so resetting goes through the
// clear flags in copyWith.
template<typename T> void take(std::optional<T> &field, const std::optional<T> &value)
{
    if (value)
        field = value;
}

ChannelEntity starterChannel(const char *id, const QString &name, ChannelType type)
{
    // Only id, name and type are set; every other field keeps its default.
    ChannelEntity channel;
    channel.id = QString::fromLatin1(id);
    channel.name = name;
    channel.type = type;
    return channel;
}

// The channel `channelId`, wherever it is listed, with no unread messages: an open conversation is read.
void markRead(ChannelsByWorkspace &channels, const QString &channelId)
{
    // Walks the workspaces in map order and stops at the first entry with this id that still has
    // unread messages.
    for (const QString &workspaceId : channels.keys()) {
        const QList<ChannelEntity> &list = channels.value(workspaceId);
        for (qsizetype i = 0; i < list.size(); ++i) {
            // Skipping entries that are already at zero leaves the map untouched, so reselecting a
            // read channel does not rewrite the map.
            if (list.at(i).id != channelId || list.at(i).unreadCount == 0)
                continue;
            // The list is copied, edited and reinserted because the map is read through value().
            QList<ChannelEntity> read = list;
            read[i] = list.at(i).copyWith({.unreadCount = 0});
            channels.insert(workspaceId, read);
            return;
        }
    }
}

} // namespace

ChatState ChatState::copyWith(const Changes &c) const
{
    // Starts from a full copy, so a field without a given value carries over unchanged.
    ChatState next = *this;
    take(next.workspaces, c.workspaces);
    take(next.selectedWorkspaceId, c.selectedWorkspaceId);
    take(next.channelsByWorkspace, c.channelsByWorkspace);
    take(next.selectedChannelId, c.selectedChannelId);
    take(next.messagesByChannel, c.messagesByChannel);
    take(next.members, c.members);
    take(next.ownAvatarUrl, c.ownAvatarUrl);
    take(next.vaultItems, c.vaultItems);
    take(next.isRecordingPtt, c.isRecordingPtt);
    take(next.activeHuddleChannelId, c.activeHuddleChannelId);
    take(next.activeHuddleParticipantIds, c.activeHuddleParticipantIds);
    take(next.shakeTriggerCount, c.shakeTriggerCount);
    take(next.activeEffect, c.activeEffect);
    take(next.activeEffectChannelId, c.activeEffectChannelId);
    take(next.activeEffectChannelName, c.activeEffectChannelName);
    take(next.pendingContactRequests, c.pendingContactRequests);
    take(next.pendingSentContactRequests, c.pendingSentContactRequests);
    take(next.pendingGroupInvites, c.pendingGroupInvites);
    take(next.incomingNotificationMessage, c.incomingNotificationMessage);
    take(next.incomingNotificationChannelName, c.incomingNotificationChannelName);
    take(next.incomingNotificationWorkspaceId, c.incomingNotificationWorkspaceId);
    take(next.incomingNotificationChannelId, c.incomingNotificationChannelId);
    take(next.notificationTriggerCount, c.notificationTriggerCount);
    take(next.messageActionErrorMessage, c.messageActionErrorMessage);
    take(next.messageActionErrorTriggerCount, c.messageActionErrorTriggerCount);
    take(next.incomingCallPeerId, c.incomingCallPeerId);
    take(next.incomingCallPeerName, c.incomingCallPeerName);
    take(next.incomingCallPeerAvatar, c.incomingCallPeerAvatar);
    take(next.outgoingCallPeerId, c.outgoingCallPeerId);
    take(next.outgoingCallPeerName, c.outgoingCallPeerName);
    take(next.outgoingCallPeerAvatar, c.outgoingCallPeerAvatar);
    take(next.activeDirectCallPeerId, c.activeDirectCallPeerId);
    take(next.activeDirectCallPeerName, c.activeDirectCallPeerName);
    take(next.activeDirectCallStartedAt, c.activeDirectCallStartedAt);
    take(next.incomingHuddleInviteInviterId, c.incomingHuddleInviteInviterId);
    take(next.incomingHuddleInviteInviterName, c.incomingHuddleInviteInviterName);
    take(next.incomingHuddleInviteInviterAvatar, c.incomingHuddleInviteInviterAvatar);
    take(next.incomingHuddleInviteChannelId, c.incomingHuddleInviteChannelId);
    take(next.incomingHuddleInviteChannelName, c.incomingHuddleInviteChannelName);
    take(next.incomingHuddleInviteWorkspaceScope, c.incomingHuddleInviteWorkspaceScope);
    take(next.isHuddleRecording, c.isHuddleRecording);
    take(next.huddleRecordedBy, c.huddleRecordedBy);
    take(next.replyingToMessage, c.replyingToMessage);
    take(next.isSearchOpen, c.isSearchOpen);
    take(next.searchQuery, c.searchQuery);
    take(next.loadedChannelHistories, c.loadedChannelHistories);
    take(next.requestedChannelHistories, c.requestedChannelHistories);
    take(next.seenWelcomeChannelIds, c.seenWelcomeChannelIds);
    take(next.compactMessages, c.compactMessages);

    // Runs after the take calls, so the list is filed under the newly given workspace when there
    // is one, and it replaces that workspace's entry in a map given in the same change. For
    // example, {.selectedWorkspaceId = "ws-a", .channels = L} files L under "ws-a".
    if (c.channels)
        next.channelsByWorkspace.insert(next.selectedWorkspaceId, *c.channels);
    // However a conversation is opened (a row, a member's tile, a workspace switch, a banner), it is read.
    if (c.selectedChannelId && !c.selectedChannelId->isEmpty())
        markRead(next.channelsByWorkspace, *c.selectedChannelId);

    // The clear flags come after every take, so they win over values given for the same fields.
    if (c.clearActiveDirectCall) {
        next.activeDirectCallPeerId.reset();
        next.activeDirectCallPeerName.reset();
        next.activeDirectCallStartedAt.reset();
    }
    if (c.clearActiveEffect) {
        next.activeEffect.reset();
        next.activeEffectChannelId.reset();
        next.activeEffectChannelName.reset();
    }
    if (c.clearActiveHuddle) {
        next.activeHuddleChannelId.reset();
        next.huddleRecordedBy.reset();
        // This field is a plain bool, so it is set to false rather than reset.
        next.isHuddleRecording = false;
    }
    if (c.clearActiveHuddleParticipants)
        next.activeHuddleParticipantIds.clear();
    if (c.clearIncomingCall) {
        next.incomingCallPeerId.reset();
        next.incomingCallPeerName.reset();
        next.incomingCallPeerAvatar.reset();
    }
    if (c.clearIncomingHuddleInvite) {
        next.incomingHuddleInviteInviterId.reset();
        next.incomingHuddleInviteInviterName.reset();
        next.incomingHuddleInviteInviterAvatar.reset();
        next.incomingHuddleInviteChannelId.reset();
        next.incomingHuddleInviteChannelName.reset();
        next.incomingHuddleInviteWorkspaceScope.reset();
    }
    if (c.clearNotification) {
        next.incomingNotificationMessage.reset();
        next.incomingNotificationChannelName.reset();
        next.incomingNotificationWorkspaceId.reset();
        next.incomingNotificationChannelId.reset();
    }
    if (c.clearOutgoingCall) {
        next.outgoingCallPeerId.reset();
        next.outgoingCallPeerName.reset();
        next.outgoingCallPeerAvatar.reset();
    }
    if (c.clearReplyingTo)
        next.replyingToMessage.reset();
    return next;
}

std::optional<WorkspaceEntity> ChatState::currentWorkspace() const
{
    // A linear search that returns a copy; an unknown selected id falls through to the first
    // workspace.
    for (const WorkspaceEntity &workspace : workspaces) {
        if (workspace.id == selectedWorkspaceId)
            return workspace;
    }
    if (workspaces.isEmpty())
        return std::nullopt;
    return workspaces.first();
}

QString ChatState::workspaceScope() const
{
    // With no workspaces this is false, so the default signed-out state returns its selected id,
    // "ws-personal", and not "personal".
    if (isCurrentWorkspacePersonal())
        return QStringLiteral("personal");
    return selectedWorkspaceId;
}

bool ChatState::isCurrentWorkspacePersonal() const
{
    const std::optional<WorkspaceEntity> workspace = currentWorkspace();
    return workspace && workspace->isPersonal;
}

QList<ChannelEntity> ChatState::currentWorkspaceChannels() const
{
    // A list stored under the selected id wins even when it is empty. In the default state the
    // initial empty personal list is found here, so the result is empty.
    if (const QList<ChannelEntity> *channels = channelsByWorkspace.find(selectedWorkspaceId))
        return *channels;
    // Reached only when the selected id has no list of its own; a personal workspace then shows
    // the list kept under kPersonalWorkspaceId.
    if (!isCurrentWorkspacePersonal())
        return defaultCorporateChannels();
    return channelsByWorkspace.value(kPersonalWorkspaceId);
}

bool ChatState::isSelfVaultSelected() const
{
    return selectedChannelId.isEmpty() || selectedChannelId == kSelfVaultChannelId;
}

QString ChatState::firstWorkspaceId(bool personal) const
{
    for (const WorkspaceEntity &workspace : workspaces) {
        if (workspace.isPersonal == personal)
            return workspace.id;
    }
    return workspaces.isEmpty() ? QString() : workspaces.first().id;
}

std::optional<ChannelEntity> ChatState::currentChannel() const
{
    // Returns nothing for the vault, and also for a selected channel that is not in the current
    // workspace's list.
    if (isSelfVaultSelected())
        return std::nullopt;
    const QList<ChannelEntity> channels = currentWorkspaceChannels();
    for (const ChannelEntity &channel : channels) {
        if (channel.id == selectedChannelId)
            return channel;
    }
    return std::nullopt;
}

MessageList ChatState::currentMessages() const
{
    return messagesByChannel.value(selectedChannelId);
}

bool ChatState::holdsMessage(const QString &messageId) const
{
    for (const QString &channelId : messagesByChannel.keys()) {
        // The find cannot miss because the key comes from keys(); the full lists are checked
        // before the compact ones.
        if (messagesByChannel.find(channelId)->indexOf(messageId) >= 0)
            return true;
    }
    return std::any_of(
        compactMessages.cbegin(), compactMessages.cend(),
        [&messageId](const CompactMessages &compact) { return compact.indexOf(messageId) >= 0; });
}

QList<VaultItemEntity> ChatState::currentVaultItems() const
{
    const bool personal = isCurrentWorkspacePersonal();
    QList<VaultItemEntity> items;
    for (const VaultItemEntity &item : vaultItems) {
        // An item shows when it was added in this workspace or when its personal flag matches the
        // current workspace's kind. In a corporate workspace, that also includes corporate items
        // added in other workspaces.
        if (item.workspaceId == selectedWorkspaceId || item.isPersonal == personal)
            items.append(item);
    }
    return items;
}

int ChatState::unreadCountForWorkspace(const QString &workspaceId) const
{
    int total = 0;
    // A workspace without a list of its own counts zero, even though it shows the starter
    // channels.
    if (const QList<ChannelEntity> *channels = channelsByWorkspace.find(workspaceId)) {
        for (const ChannelEntity &channel : *channels)
            total += channel.unreadCount;
    }
    return total;
}

bool ChatState::hasWorkspace(const QString &workspaceId) const
{
    return std::any_of(workspaces.cbegin(), workspaces.cend(),
                       [&workspaceId](const WorkspaceEntity &w) { return w.id == workspaceId; });
}

bool ChatState::holdsChannel(const QString &channelId) const
{
    const auto named = [&channelId](const ChannelEntity &c) { return c.id == channelId; };
    for (const QString &workspaceId : channelsByWorkspace.keys()) {
        // Each list is copied before it is searched.
        const QList<ChannelEntity> list = channelsByWorkspace.value(workspaceId);
        if (std::any_of(list.cbegin(), list.cend(), named))
            return true;
    }
    // The starters count only while some corporate workspace has no list of its own, because only
    // then does currentWorkspaceChannels show them.
    const bool showsStarters
        = std::any_of(workspaces.cbegin(), workspaces.cend(), [this](const WorkspaceEntity &w) {
              return !w.isPersonal && !channelsByWorkspace.contains(w.id);
          });
    const QList<ChannelEntity> &starters = defaultCorporateChannels();
    return showsStarters && std::any_of(starters.cbegin(), starters.cend(), named);
}

QString ChatState::workspaceForScope(const QString &scope) const
{
    // Any scope the user has no workspace for, "personal" included, is filed in the personal
    // space.
    return hasWorkspace(scope) ? scope : kPersonalWorkspaceId;
}

QString ChatState::otherWorkspaceOf(const ChannelEntity &channel) const
{
    // For example, a corporate-kind channel with scope "ws-x" and no workspace "ws-x" gives
    // "ws-x"; the same channel gives an empty result once the user has "ws-x".
    if (channel.isOfPersonalKind() || channel.scope.isEmpty()
        || channel.scope.startsWith(QLatin1String("personal")) || hasWorkspace(channel.scope))
        return {};
    return channel.scope;
}

ChannelsByWorkspace ChatState::channelsFiledHome(const QString &workspaceId) const
{
    ChannelsByWorkspace channels = channelsByWorkspace;
    // The personal space itself, or a workspace the user does not have, leaves the map unchanged.
    if (workspaceId == kPersonalWorkspaceId || !hasWorkspace(workspaceId))
        return channels;
    QList<ChannelEntity> personal = channels.value(kPersonalWorkspaceId);
    QList<ChannelEntity> home = channels.value(workspaceId);
    const auto away
        = [&workspaceId](const ChannelEntity &c) { return !c.isOfPersonalKind() && c.scope == workspaceId; };
    // A stable partition keeps the channels that stay in their original order and gathers the ones
    // to move at the tail, starting at moved.
    const auto moved = std::stable_partition(personal.begin(), personal.end(), std::not_fn(away));
    // Nothing to move, so an identical copy is returned.
    if (moved == personal.end())
        return channels;
    for (auto it = moved; it != personal.end(); ++it) {
        const QString id = it->id;
        // A channel that home already lists by id is not appended again, but it is still removed
        // from the personal space below.
        if (std::none_of(home.cbegin(), home.cend(), [&id](const ChannelEntity &c) { return c.id == id; }))
            home.append(*it);
    }
    personal.erase(moved, personal.end());
    channels.insert(kPersonalWorkspaceId, personal);
    channels.insert(workspaceId, home);
    return channels;
}

ChannelsByWorkspace ChatState::initialChannelsByWorkspace()
{
    ChannelsByWorkspace channels;
    // This key has the same value as kPersonalWorkspaceId, so the personal space starts with an
    // empty list.
    channels.insert(QStringLiteral("ws-personal"), {});
    return channels;
}

const QList<ChannelEntity> &ChatState::defaultCorporateChannels()
{
    // A function-local static built on the first call; every caller shares the same list by
    // reference.
    static const QList<ChannelEntity> channels {
        starterChannel("chan-geral", QStringLiteral("geral"), ChannelType::text),
        starterChannel("chan-engenharia", QStringLiteral("engenharia"), ChannelType::text),
        starterChannel("hud-sala-geral", QStringLiteral("Sala de Voz da Equipe"), ChannelType::voiceHuddle),
    };
    return channels;
}

} // namespace vesk
