#include "chat_cubit.h"
#include "core/log.h"
#include "core/preferences_store.h"
#include "features/chat/data/zorp_server_client.h"

namespace vesk {

namespace {

const char *const kTag = "ChatCubit";

QString welcomeSeenKey(const QString &userId, const QString &channelId)
{
    return QStringLiteral("corvanek_seen_welcome_") + userId + QLatin1Char('_') + channelId;
}

bool opensVault(const QString &channelId)
{
    return channelId.isEmpty() || channelId == ChatState::kSelfVaultChannelId;
}

// Every workspace copied, active exactly when it is `selectedId`.
QList<WorkspaceEntity> withActive(const QList<WorkspaceEntity> &workspaces, const QString &selectedId)
{
    QList<WorkspaceEntity> next;
    next.reserve(workspaces.size());
    for (const WorkspaceEntity &workspace : workspaces)
        next.append(workspace.copyWith(workspace.id == selectedId));
    return next;
}

// Every workspace copied as inactive, then `added`.
QList<WorkspaceEntity> withAdded(const QList<WorkspaceEntity> &workspaces, const WorkspaceEntity &added)
{
    QList<WorkspaceEntity> next;
    next.reserve(workspaces.size() + 1);
    for (const WorkspaceEntity &workspace : workspaces)
        next.append(workspace.copyWith(false));
    next.append(added);
    return next;
}

} // namespace

void ChatCubit::selectWorkspace(const QString &workspaceId)
{
    const QList<WorkspaceEntity> workspaces = withActive(state().workspaces, workspaceId);
    WorkspaceEntity target {QStringLiteral("default"),
                            QStringLiteral("Workspace"),
                            QStringLiteral("🏠"),
                            false,
                            true,
                            std::nullopt,
                            std::nullopt};
    if (!workspaces.isEmpty()) {
        target = workspaces.first();
        for (const WorkspaceEntity &workspace : workspaces) {
            if (workspace.id == workspaceId) {
                target = workspace;
                break;
            }
        }
    }
    QList<ChannelEntity> channels;
    if (const QList<ChannelEntity> *own = state().channelsByWorkspace.find(workspaceId))
        channels = *own;
    else if (!target.isPersonal)
        channels = ChatState::defaultCorporateChannels();

    QString channelId;
    if (!target.isPersonal)
        channelId = channels.isEmpty() ? QStringLiteral("chan-geral") : channels.first().id;

    emit(state().copyWith(
        {.workspaces = workspaces, .selectedWorkspaceId = workspaceId, .selectedChannelId = channelId}));
    persistLastActiveSession(channelId, workspaceId);
    fetchWorkspaceMembers();
}

void ChatCubit::selectChannel(const QString &channelId)
{
    const ChatState &current = state();
    ChannelsByWorkspace channels = current.channelsByWorkspace;
    bool reset = false;
    for (const QString &workspaceId : channels.keys()) {
        QList<ChannelEntity> list = channels.value(workspaceId);
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (list[i].id == channelId && list[i].unreadCount > 0) {
                list[i] = list[i].copyWith({.unreadCount = 0});
                channels.insert(workspaceId, list);
                reset = true;
                break;
            }
        }
        if (reset)
            break;
    }

    QSet<QString> seen = current.seenWelcomeChannelIds;
    const QString previous = current.selectedChannelId;
    if (!opensVault(previous) && previous != channelId) {
        // Leaving a channel counts its welcome card as seen; choosing the open one again is no leaving.
        seen.insert(previous);
        persistChannelWelcomeSeen(previous);
    }
    if (!current.messagesByChannel.value(channelId).isEmpty())
        seen.insert(channelId);

    const bool bannerOfThisChannel = current.incomingNotificationChannelId == channelId;
    const QString workspaceId = current.selectedWorkspaceId;
    emit(current.copyWith({.channelsByWorkspace = channels,
                           .selectedChannelId = channelId,
                           .seenWelcomeChannelIds = seen,
                           .clearNotification = bannerOfThisChannel,
                           .clearReplyingTo = true}));
    persistLastActiveSession(channelId, workspaceId);
    checkAndMarkWelcomeSeenIfSaved(channelId);

    OrderedJsonObject payload;
    payload.add(QStringLiteral("workspace_scope"), state().workspaceScope());
    _serverClient.sendEnvelope(QStringLiteral("join_channel"), EnvelopeAddress {.channelId = channelId},
                               payload);
}

void ChatCubit::openSelfVault()
{
    emit(state().copyWith({.selectedChannelId = ChatState::kSelfVaultChannelId}));
    persistLastActiveSession(ChatState::kSelfVaultChannelId, state().selectedWorkspaceId);
}

void ChatCubit::addPersonalWorkspace(const QString &name, const QString &emoji)
{
    QString shownName = name.trimmed();
    if (shownName.isEmpty())
        shownName = QStringLiteral("Novo Espaço");
    QString shownEmoji = emoji.trimmed();
    if (shownEmoji.isEmpty())
        shownEmoji = QStringLiteral("💬");
    const WorkspaceEntity added {nextMillisecondId(QStringLiteral("personal")),
                                 shownName,
                                 shownEmoji,
                                 true,
                                 true,
                                 std::nullopt,
                                 std::nullopt};
    emit(state().copyWith(
        {.workspaces = withAdded(state().workspaces, added), .selectedWorkspaceId = added.id}));
}

void ChatCubit::addCorporateWorkspace(const QString &name, const std::optional<QString> &id)
{
    QString shownName = name.trimmed();
    if (shownName.isEmpty())
        shownName = QStringLiteral("Workspace Corporativo");
    QString workspaceId = id.value_or(QString());
    if (workspaceId.isEmpty())
        workspaceId = nextMillisecondId(QStringLiteral("corp"));
    const WorkspaceEntity added {workspaceId, shownName,   QStringLiteral("🏢"), true,
                                 false,       workspaceId, std::nullopt};
    emit(state().copyWith(
        {.workspaces = withAdded(state().workspaces, added), .selectedWorkspaceId = added.id}));
}

void ChatCubit::createChannel(const QString &name, ChannelType type, const QStringList &memberEmails,
                              bool isPrivate, const std::optional<QString> &topic)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return;
    const QString displayName = QString(trimmed).remove(QLatin1Char('#'));
    const bool personal = state().isCurrentWorkspacePersonal();
    QString prefix = QStringLiteral("chan");
    if (type == ChannelType::voiceHuddle)
        prefix = QStringLiteral("hud");
    else if (personal)
        prefix = QStringLiteral("grp");
    const QString channelId = nextMillisecondId(prefix);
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
    privacy.isPrivate = personal || isPrivate;

    ChannelEntity channel;
    channel.id = channelId;
    channel.name = displayName;
    channel.topic = topic;
    channel.type = type;
    channel.creatorId = creator;
    channel.members = members;
    channel.privacySettings = privacy;

    QList<ChannelEntity> list = state().currentWorkspaceChannels();
    list.append(channel);
    QString workspaceId = state().selectedWorkspaceId;
    if (workspaceId.isEmpty())
        workspaceId = ChatState::kPersonalWorkspaceId;
    ChannelsByWorkspace channels = state().channelsByWorkspace;
    channels.insert(workspaceId, list);
    emit(state().copyWith({.channelsByWorkspace = channels, .selectedChannelId = channelId}));

    const QString typeName
        = type == ChannelType::voiceHuddle ? QStringLiteral("voice_huddle") : QStringLiteral("text");
    _serverClient.createChannel(channelId, memberEmails, privacy.isPrivate, displayName.toLower(), privacy,
                                topic, typeName, state().workspaceScope());
}

std::optional<ChatCubit::LocalDeletion> ChatCubit::deleteFromSelectedWorkspace(const QString &channelId) const
{
    const ChatState &current = state();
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

void ChatCubit::deleteChannel(const QString &channelId)
{
    const std::optional<LocalDeletion> deletion = deleteFromSelectedWorkspace(channelId);
    if (!deletion)
        return;
    emit(state().copyWith({.channelsByWorkspace = deletion->channels,
                           .selectedChannelId = deletion->selectedChannelId,
                           .clearActiveHuddle = state().activeHuddleChannelId == channelId}));
    _serverClient.deleteChannel(channelId, state().workspaceScope());
}

void ChatCubit::deleteChannelLocally(const QString &channelId)
{
    const std::optional<LocalDeletion> deletion = deleteFromSelectedWorkspace(channelId);
    if (!deletion)
        return;
    emit(state().copyWith(
        {.channelsByWorkspace = deletion->channels, .selectedChannelId = deletion->selectedChannelId}));
}

void ChatCubit::removeChannelLocally(const QString &channelId)
{
    const ChatState &current = state();
    ChannelsByWorkspace channels;
    for (const QString &workspaceId : current.channelsByWorkspace.keys()) {
        QList<ChannelEntity> list = current.channelsByWorkspace.value(workspaceId);
        list.removeIf([&channelId](const ChannelEntity &c) { return c.id == channelId; });
        channels.insert(workspaceId, list);
    }
    QString selected = current.selectedChannelId;
    if (selected == channelId)
        selected = QStringLiteral("chan-geral");
    emit(current.copyWith({.channelsByWorkspace = channels,
                           .selectedChannelId = selected,
                           .clearActiveHuddle = current.activeHuddleChannelId == channelId}));
}

void ChatCubit::leaveGroup(const QString &channelId)
{
    if (const std::optional<QString> &userId = _serverClient.userId())
        removeGroupMember(channelId, *userId);
    deleteChannelLocally(channelId);
}

void ChatCubit::addGroupMember(const QString &channelId, const QString &email)
{
    const QString trimmed = email.trimmed();
    if (!trimmed.isEmpty())
        _serverClient.addGroupMember(channelId, QStringLiteral("member"), trimmed);
}

void ChatCubit::removeGroupMember(const QString &channelId, const QString &userId)
{
    const QString trimmed = userId.trimmed();
    if (!trimmed.isEmpty())
        _serverClient.removeGroupMember(channelId, trimmed);
}

void ChatCubit::updateGroupRole(const QString &channelId, const QString &userId, GroupRole role)
{
    const QString roleName = role == GroupRole::admin ? QStringLiteral("admin") : QStringLiteral("member");
    _serverClient.updateGroupRole(channelId, roleName, userId);
}

void ChatCubit::updateGroupInfo(const QString &channelId, const QString &name, const QString &topic)
{
    _serverClient.updateGroupInfo(channelId, name, topic);
}

void ChatCubit::updateGroupPrivacy(const QString &channelId, const GroupPrivacySettings &privacy)
{
    _serverClient.updateGroupPrivacy(channelId, privacy);
}

void ChatCubit::respondToGroupInvite(const QString &channelId, bool accept)
{
    _serverClient.respondToGroupInvite(accept, channelId);
    QList<QJsonObject> invites = state().pendingGroupInvites;
    invites.removeIf([&channelId](const QJsonObject &invite) {
        return invite.value(QLatin1String("channel_id")) == QJsonValue(channelId);
    });
    emit(state().copyWith({.pendingGroupInvites = invites}));
}

void ChatCubit::dismissNotification()
{
    emit(state().copyWith({.clearNotification = true}));
}

void ChatCubit::markChannelWelcomeSeen(const QString &channelId)
{
    if (channelId.isEmpty())
        return;
    QSet<QString> seen = state().seenWelcomeChannelIds;
    seen.insert(channelId);
    emit(state().copyWith({.seenWelcomeChannelIds = seen}));
    persistChannelWelcomeSeen(channelId);
}

void ChatCubit::persistChannelWelcomeSeen(const QString &channelId)
{
    const QString userId = preferenceUserId();
    if (userId.isEmpty())
        return;
    if (!_preferences.setValue(welcomeSeenKey(userId, channelId), true))
        logLine(kTag,
                QStringLiteral("Failed to persist seen welcome: cannot write ") + _preferences.filePath());
}

bool ChatCubit::isChannelWelcomeSeen(const QString &channelId) const
{
    const QString userId = preferenceUserId();
    if (userId.isEmpty())
        return false;
    return _preferences.boolValue(welcomeSeenKey(userId, channelId));
}

void ChatCubit::checkAndMarkWelcomeSeenIfSaved(const QString &channelId)
{
    if (!isChannelWelcomeSeen(channelId) || state().seenWelcomeChannelIds.contains(channelId))
        return;
    QSet<QString> seen = state().seenWelcomeChannelIds;
    seen.insert(channelId);
    emit(state().copyWith({.seenWelcomeChannelIds = seen}));
}

void ChatCubit::openSearch()
{
    emit(state().copyWith({.isSearchOpen = true}));
}

void ChatCubit::closeSearch()
{
    emit(state().copyWith({.isSearchOpen = false, .searchQuery = QString()}));
}

void ChatCubit::toggleSearch()
{
    if (state().isSearchOpen)
        closeSearch();
    else
        openSearch();
}

void ChatCubit::setSearchQuery(const QString &query)
{
    emit(state().copyWith({.searchQuery = query}));
}

} // namespace vesk
