// The session file's keys and how a session becomes its members, apart from the file and the key, so
// the fuzz target reads stored sessions with no file or secret service.

#include "secure_session_storage.h"

namespace vesk {

// Each key names one member of the stored JSON object, and SessionFileContent::session reads back
// by the same names, so renaming one loses that member from every session already written.
const QString SecureSessionStorage::kUserId = QStringLiteral("zorp_user_id");
const QString SecureSessionStorage::kUserEmail = QStringLiteral("zorp_user_email");
const QString SecureSessionStorage::kUserName = QStringLiteral("zorp_user_name");
const QString SecureSessionStorage::kAuthToken = QStringLiteral("zorp_auth_token");
const QString SecureSessionStorage::kUserRole = QStringLiteral("zorp_user_role");
const QString SecureSessionStorage::kCompanyName = QStringLiteral("zorp_company_name");
const QString SecureSessionStorage::kCorporationId = QStringLiteral("zorp_corporation_id");
const QString SecureSessionStorage::kPersonId = QStringLiteral("zorp_person_id");
const QString SecureSessionStorage::kAvatarUrl = QStringLiteral("zorp_avatar_url");

const QStringList &SecureSessionStorage::sessionKeys()
{
    // All nine keys are listed, the optional ones too; the list is built once, on the first call.
    static const QStringList keys {kUserId,      kUserEmail,     kUserName, kAuthToken, kUserRole,
                                   kCompanyName, kCorporationId, kPersonId, kAvatarUrl};
    return keys;
}

QHash<QString, QString> SecureSessionStorage::storedValues(const UserSessionEntity &session)
{
    // The four required members are always written, even when empty.
    QHash<QString, QString> values {{kUserId, session.id},
                                    {kUserEmail, session.email},
                                    {kUserName, session.name},
                                    {kAuthToken, session.token}};
    // An optional member is written only when it is set.
    if (session.role)
        values.insert(kUserRole, *session.role);
    if (session.companyName)
        values.insert(kCompanyName, *session.companyName);
    // corporationId and avatarUrl are also left out when empty, so an empty one reads back as
    // absent, while an empty role, company name or person id is written and reads back as an empty
    // text.
    if (session.corporationId && !session.corporationId->isEmpty())
        values.insert(kCorporationId, *session.corporationId);
    if (session.personId)
        values.insert(kPersonId, *session.personId);
    if (session.avatarUrl && !session.avatarUrl->isEmpty())
        values.insert(kAvatarUrl, *session.avatarUrl);
    return values;
}

} // namespace vesk
