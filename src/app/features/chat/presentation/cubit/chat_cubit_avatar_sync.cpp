#include "chat_cubit.h"
#include "core/log.h"
#include "features/chat/data/zorp_server_client.h"
#include "features/chat/domain/web_address.h"

namespace vesk {

namespace {

const char *const kTag = "ChatCubit";

bool isAbsent(const QJsonValue &value)
{
    return value.isUndefined() || value.isNull();
}

} // namespace

void ChatCubit::initAvatarSyncListener()
{
    own(QObject::connect(&_serverClient, &ZorpServerClient::onAvatarChanged, this,
                         &ChatCubit::handleAvatarChanged));
}

void ChatCubit::handleAvatarChanged(const QJsonObject &change, const QString &senderId)
{
    const QJsonValue userIdValue = change.value(QLatin1String("user_id"));
    const QJsonValue urlValue = change.value(QLatin1String("avatar_url"));
    if (isAbsent(userIdValue) || isAbsent(urlValue))
        return;
    if (!userIdValue.isString() || !urlValue.isString()) {
        logLine(
            kTag,
            QStringLiteral("Failed to apply avatar change: \"user_id\" and \"avatar_url\" must be texts"));
        return;
    }
    const QString userId = userIdValue.toString();
    const QString url = urlValue.toString();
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
    for (WorkspaceMemberEntity &member : members) {
        if (member.email == userId || member.username == userId) {
            member = member.copyWith({.avatarUrl = url});
            emit(state().copyWith({.members = members}));
            return;
        }
    }
}

} // namespace vesk
