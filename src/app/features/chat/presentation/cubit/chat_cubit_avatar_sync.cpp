/*
 * Applies avatar changes pushed by the server to the member list. initAvatarSyncListener must run
 * first; it connects the server client's signal to handleAvatarChanged. A change is dropped and
 * logged when its sender is not the user it names or its URL is not a web address. An accepted
 * change updates the first matching member and emits new state.
 */
#include "chat_cubit.h"
#include "core/log.h"
#include "features/chat/data/zorp_server_client.h"
#include "features/chat/domain/web_address.h"

namespace vesk {

namespace {

const char *const kTag = "ChatCubit";

} // namespace

void ChatCubit::initAvatarSyncListener()
{
    own(QObject::connect(&_serverClient, &ZorpServerClient::onAvatarChanged, this,
                         &ChatCubit::handleAvatarChanged));
}

void ChatCubit::handleAvatarChanged(const AvatarChangeEvent &change)
{
    const QString &userId = change.userId;
    const QString &url = change.avatarUrl;
    const QString &senderId = change.senderId;
    // Only the user named may change their own picture; the server stamps who sent the change.
    if (!senderId.isEmpty() && senderId.trimmed().toLower() != userId.trimmed().toLower()) {
        logLine(kTag,
                QStringLiteral("Dropped an avatar change for ") + userId + QStringLiteral(" sent by ")
                    + senderId);
        return;
    }
    if (!isWebAddress(url)) {
        logLine(kTag,
                QStringLiteral("Dropped an avatar change for ") + userId
                    + QStringLiteral(": not an http(s) address"));
        return;
    }

    QList<WorkspaceMemberEntity> members = state().members;
    // Only the first member whose email or username equals userId is updated; with no match,
    // nothing is emitted.
    for (WorkspaceMemberEntity &member : members) {
        if (member.email == userId || member.username == userId) {
            member = member.copyWith({.avatarUrl = url});
            emit(state().copyWith({.members = members}));
            return;
        }
    }
}

} // namespace vesk
