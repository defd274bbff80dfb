#include "user_session_entity.h"

#include "core/services/secure_session_storage.h"

namespace vesk {

const QString UserSessionEntity::kDefaultAvatar = QStringLiteral("🐕");

UserSessionEntity UserSessionEntity::copyWith(std::optional<QString> newAvatarUrl,
                                              std::optional<QString> newPersonId,
                                              std::optional<bool> newProfileCompleted) const
{
    UserSessionEntity copy = *this;
    copy.avatar = kDefaultAvatar;
    if (newAvatarUrl)
        copy.avatarUrl = std::move(newAvatarUrl);
    if (newPersonId)
        copy.personId = std::move(newPersonId);
    if (newProfileCompleted)
        copy.profileCompleted = *newProfileCompleted;
    return copy;
}

QHash<QString, QString> UserSessionEntity::toStoredValues() const
{
    using Storage = SecureSessionStorage;
    QHash<QString, QString> values {{Storage::kUserId, id},
                                    {Storage::kUserEmail, email},
                                    {Storage::kUserName, name},
                                    {Storage::kAuthToken, token}};
    if (role)
        values.insert(Storage::kUserRole, *role);
    if (companyName)
        values.insert(Storage::kCompanyName, *companyName);
    if (corporationId && !corporationId->isEmpty())
        values.insert(Storage::kCorporationId, *corporationId);
    if (personId)
        values.insert(Storage::kPersonId, *personId);
    if (avatarUrl && !avatarUrl->isEmpty())
        values.insert(Storage::kAvatarUrl, *avatarUrl);
    return values;
}

} // namespace vesk
