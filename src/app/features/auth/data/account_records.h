#pragma once

#include "core/services/user_session_entity.h"
#include "features/chat/domain/workspace_member_entity.h"

#include <QJsonArray>
#include <QJsonObject>

// The records the account server's answers are read into, kept apart from the transport so they can
// be exercised on their own.
namespace vesk::account_records {

// The account's session built from a user object of the server (sign-in or pairing).
UserSessionEntity sessionFromUser(const QJsonObject &user, const QString &fallbackEmail);
// The member list from the server's users: keyed by the address's local part, in first-seen order.
QList<WorkspaceMemberEntity> membersFromUsers(const QJsonArray &users);

} // namespace vesk::account_records
