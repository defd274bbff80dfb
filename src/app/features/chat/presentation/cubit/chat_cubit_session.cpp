#include "chat_call_controller.h"
#include "chat_channels.h"
#include "chat_cubit.h"
#include "chat_vault.h"
#include "chat_workspaces.h"
#include "contact_book.h"
#include "core/log.h"
#include "core/preferences_store.h"
#include "features/chat/data/zorp_server_client.h"
#include "huddle_recording_controller.h"
#include "remembered_deletions.h"

namespace vesk {

namespace {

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

QString normalisedChatId(const QString &id)
{
    return id.trimmed().toLower();
}

// The user's own messages the server has not confirmed, with their conversation, oldest first.
QList<std::pair<QString, MessageEntity>> unconfirmedOwnCopies(const ChatState &state)
{
    QList<std::pair<QString, MessageEntity>> copies;
    for (const QString &channelId : state.messagesByChannel.keys()) {
        for (const MessageEntity &message : state.messagesByChannel.value(channelId)) {
            if (message.isMine && !message.isRead)
                copies.append({channelId, message});
        }
    }
    return copies;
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

    const bool sameUser = _sessionUserId == session.id;
    _sessionUserId = session.id;
    setOwnAvatarUrl(session.avatarUrl);
    if (sameUser && state().selectedWorkspaceId == ChatState::kPersonalWorkspaceId)
        return;

    QString chatId = session.email;
    if (chatId.isEmpty())
        chatId = session.id.isEmpty() ? displayName : session.id;

    // What this user wrote and the server never confirmed before the last session ended shows again,
    // waiting as before; the connection sends it.
    MessagesByChannel messages = state().messagesByChannel;
    for (const auto &[channelId, copy] : _unconfirmedOwnCopies.take(normalisedChatId(chatId))) {
        MessageList list = messages.value(channelId);
        if (list.indexOf(copy.id) < 0)
            list.append(copy);
        messages.insert(channelId, list);
    }
    ChatState next = state().copyWith({.workspaces = workspaces,
                                       .selectedWorkspaceId = ChatState::kPersonalWorkspaceId,
                                       .channelsByWorkspace = channels,
                                       .selectedChannelId = QString(),
                                       .messagesByChannel = messages});
    // What this account saw deleted stays deleted, whatever a server serves again.
    next.deletedMessageIds = _deletions->load(preferenceUserId());
    emit(std::move(next));
    loadVaultItems();

    connectToServer(session.avatarUrl, chatId, displayName);
    _recording->sendUnsent();
    fetchWorkspaceMembers();
    _workspaces->restoreLastActiveSession(session.id, workspaces);
}

void ChatCubit::setOwnAvatarUrl(const std::optional<QString> &url)
{
    _serverClient.setAvatarUrl(url);
    const QString photo = url.value_or(QString());
    QList<WorkspaceMemberEntity> members = state().members;
    if (!photo.isEmpty()) {
        for (WorkspaceMemberEntity &member : members) {
            if (isOwnMember(member, _sessionEmail.value_or(QString()), _sessionUserId.value_or(QString())))
                member = member.copyWith({.avatarUrl = photo});
        }
    }
    emit(state().copyWith({.members = members, .ownAvatarUrl = photo}));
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
        _workspaces->clearLastActiveSession(userId);
    _sessionUserId.reset();
    _vault->forget();
    _contactBook->dropPendingFetch();
    _channels->forgetDepartures();
    // The connection keeps the user's unconfirmed messages and sends them at the same user's next
    // sign-in; their copies wait here to be shown again then, never to another user.
    const QList<std::pair<QString, MessageEntity>> unconfirmed = unconfirmedOwnCopies(state());
    if (!unconfirmed.isEmpty() && !chatUserId().isEmpty())
        _unconfirmedOwnCopies.insert(normalisedChatId(chatUserId()), unconfirmed);
    _serverClient.disconnect();
    _deletions->forget();
    emit(ChatState {});
}

} // namespace vesk
