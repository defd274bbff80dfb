#include "chat_call_controller.h"
#include "chat_cubit.h"
#include "chat_vault.h"
#include "contact_book.h"
#include "core/log.h"
#include "core/preferences_store.h"
#include "features/chat/data/zorp_server_client.h"

namespace vesk {

namespace {

const char *const kTag = "ChatCubit";

QString lastWorkspaceKey(const QString &userId)
{
    return QStringLiteral("corvanek_last_workspace_") + userId;
}

QString lastChannelKey(const QString &userId)
{
    return QStringLiteral("corvanek_last_channel_") + userId;
}

QString displayNameOf(const UserSessionEntity &session)
{
    if (!session.name.isEmpty())
        return session.name;
    const qsizetype at = session.email.indexOf(QLatin1Char('@'));
    return at >= 0 ? session.email.left(at) : session.email;
}

QString companyNameOf(const UserSessionEntity &session)
{
    const QString name = session.companyName.value_or(QString());
    if (name.isEmpty() || name == QStringLiteral("Espaço Pessoal") || name == QLatin1String("null"))
        return QStringLiteral("Empresa");
    return name;
}

} // namespace

void ChatCubit::syncUserSession(const UserSessionEntity &session)
{
    _sessionEmail = session.email;
    _sessionToken = session.token;
    const QString displayName = displayNameOf(session);

    QList<WorkspaceEntity> workspaces {WorkspaceEntity {ChatState::kPersonalWorkspaceId,
                                                        QStringLiteral("Espaço Pessoal"), QStringLiteral("🏠"),
                                                        true, true, session.corporationId, session.role}};
    const bool corporate = session.corporationId && !session.corporationId->isEmpty();
    if (corporate) {
        workspaces.append(WorkspaceEntity {*session.corporationId, companyNameOf(session),
                                           QStringLiteral("🏢"), false, false, session.corporationId,
                                           session.role});
    }

    ChannelsByWorkspace channels = state().channelsByWorkspace;
    if (!channels.contains(ChatState::kPersonalWorkspaceId))
        channels.insert(ChatState::kPersonalWorkspaceId, {});
    if (corporate && !channels.contains(*session.corporationId))
        channels.insert(*session.corporationId, ChatState::defaultCorporateChannels());

    _serverClient.setAvatarUrl(session.avatarUrl);

    if (_sessionUserId == session.id && state().selectedWorkspaceId == ChatState::kPersonalWorkspaceId)
        return;
    _sessionUserId = session.id;

    emit(state().copyWith({.workspaces = workspaces,
                           .selectedWorkspaceId = ChatState::kPersonalWorkspaceId,
                           .channelsByWorkspace = channels,
                           .selectedChannelId = QString()}));
    loadVaultItems();

    QString chatId = session.email;
    if (chatId.isEmpty())
        chatId = session.id.isEmpty() ? displayName : session.id;
    connectToServer(session.avatarUrl, chatId, displayName);
    fetchWorkspaceMembers();
    restoreLastActiveSession(session.id, workspaces);
}

void ChatCubit::connectToServer(const std::optional<QString> &avatarUrl, const QString &userId,
                                const QString &userName)
{
    // The connection reports its own failures and retries; nobody waits for it here.
    _serverClient.connect(avatarUrl, userId, userName);
}

void ChatCubit::resetSession()
{
    // Calls end as their buttons would end them, while the connection can still tell the peers: a
    // ring would loop on and the engine keep sending the signed-out user's microphone.
    _calls->endAllActivity();
    _sessionToken.clear();
    const QString userId = preferenceUserId();
    if (!userId.isEmpty())
        clearLastActiveSession(userId);
    _sessionUserId.reset();
    _vault->forget();
    _contactBook->dropPendingFetch();
    _serverClient.disconnect();
    emit(ChatState {});
}

void ChatCubit::persistLastActiveSession(const QString &channelId, const QString &workspaceId)
{
    const QString userId = preferenceUserId();
    if (userId.isEmpty())
        return;
    if (!_preferences.setValue(lastWorkspaceKey(userId), workspaceId)
        || !_preferences.setValue(lastChannelKey(userId), channelId)) {
        logLine(kTag,
                QStringLiteral("Failed to persist last active session: cannot write ")
                    + _preferences.filePath());
    }
}

void ChatCubit::clearLastActiveSession(const QString &userId)
{
    if (!_preferences.remove(lastWorkspaceKey(userId)) || !_preferences.remove(lastChannelKey(userId))) {
        logLine(kTag,
                QStringLiteral("Failed to clear last active session: cannot write ")
                    + _preferences.filePath());
    }
}

void ChatCubit::restoreLastActiveSession(const QString &userId, const QList<WorkspaceEntity> &workspaces)
{
    const QJsonValue savedWorkspace = _preferences.value(lastWorkspaceKey(userId));
    const QJsonValue savedChannel = _preferences.value(lastChannelKey(userId));
    if (!savedWorkspace.isString() || !savedChannel.isString())
        return;
    const QString workspaceId = savedWorkspace.toString();
    const QString channelId = savedChannel.toString();
    const bool known = std::any_of(workspaces.cbegin(), workspaces.cend(),
                                   [&workspaceId](const WorkspaceEntity &w) { return w.id == workspaceId; });
    if (!known)
        return;
    if (workspaceId != state().selectedWorkspaceId)
        selectWorkspace(workspaceId);
    if (!channelId.isEmpty() && channelId != ChatState::kSelfVaultChannelId)
        selectChannel(channelId);
    else
        emit(state().copyWith({.selectedChannelId = ChatState::kSelfVaultChannelId}));
}

} // namespace vesk
