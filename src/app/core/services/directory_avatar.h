#pragma once

#include "user_session_entity.h"

#include <QString>
#include <optional>

// The emoji face the member directory gives each account, which the client shows wherever that person
// appears without a photo, the signed-in user included.
namespace vesk::directory_avatar {

// The face of the account at `address` (its e-mail or, without one, its id): the first name of a small
// table found in it, else "👤".
QString forAddress(const QString &address);
// The signed-in user's own face; none while no account is known (signed out).
std::optional<QString> forAccount(const QString &email, const QString &id);
std::optional<QString> forSession(const std::optional<UserSessionEntity> &session);

} // namespace vesk::directory_avatar
