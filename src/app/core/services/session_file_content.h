#pragma once

#include "core/services/user_session_entity.h"

#include <QByteArray>
#include <QJsonObject>
#include <optional>

namespace vesk {

// The session file's content once unsealed, read apart from the file and the key (both belong to
// SecureSessionStorage), so outside bytes meet only these pure readers.
class SessionFileContent
{
public:
    // The store the content holds: its JSON object, empty when it is not one.
    static QJsonObject decode(const QByteArray &plain);
    // The signed-in session a store holds: nothing without a token, an id and an e-mail as texts (an
    // empty token counts as none); a missing name reads as the e-mail, other members that are not
    // texts as absent.
    static std::optional<UserSessionEntity> session(const QJsonObject &store);
};

} // namespace vesk
