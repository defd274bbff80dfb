/*
 * Turns the unsealed session file's bytes into a JSON store, and that store into a
 * UserSessionEntity, with no file, key or I/O involved. decode comes first, and session reads the
 * object it returns. Malformed input gives decode an empty object, and session then finds no
 * session in it.
 */
#include "session_file_content.h"

#include "secure_session_storage.h"

#include <QJsonDocument>
#include <QJsonValue>

namespace vesk {

namespace {

// A member that is missing, null, a number or any other non-text value reads as nothing, never as
// its text form.
std::optional<QString> textIn(const QJsonObject &store, const QString &key)
{
    const QJsonValue value = store.value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

} // namespace

QJsonObject SessionFileContent::decode(const QByteArray &plain)
{
    const QJsonDocument document = QJsonDocument::fromJson(plain);
    // Malformed JSON and a top-level array both end here as an empty object.
    if (!document.isObject())
        return {};
    return document.object();
}

std::optional<UserSessionEntity> SessionFileContent::session(const QJsonObject &store)
{
    const std::optional<QString> token = textIn(store, SecureSessionStorage::kAuthToken);
    const std::optional<QString> id = textIn(store, SecureSessionStorage::kUserId);
    const std::optional<QString> email = textIn(store, SecureSessionStorage::kUserEmail);
    if (!token || token->isEmpty() || !id || !email)
        return std::nullopt;
    UserSessionEntity session;
    session.id = *id;
    session.email = *email;
    session.token = *token;
    // The avatar and profileCompleted have no stored key, so a read session keeps their defaults.
    session.name = textIn(store, SecureSessionStorage::kUserName).value_or(*email);
    session.role = textIn(store, SecureSessionStorage::kUserRole);
    session.companyName = textIn(store, SecureSessionStorage::kCompanyName);
    session.corporationId = textIn(store, SecureSessionStorage::kCorporationId);
    session.personId = textIn(store, SecureSessionStorage::kPersonId);
    session.avatarUrl = textIn(store, SecureSessionStorage::kAvatarUrl);
    return session;
}

} // namespace vesk
