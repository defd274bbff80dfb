/*
 * Holds the default avatar and the copy-with-changes operation of the signed-in user's record.
 */
#include "user_session_entity.h"

namespace vesk {

const QString UserSessionEntity::kDefaultAvatar = QStringLiteral("🐕");

UserSessionEntity UserSessionEntity::copyWith(std::optional<QString> newAvatarUrl,
                                              std::optional<QString> newPersonId,
                                              std::optional<bool> newProfileCompleted) const
{
    UserSessionEntity copy = *this;
    // The copy's avatar is always reset to the default, whatever this record held. A field can be
    // replaced here but never cleared, since an absent argument means the field is kept.
    copy.avatar = kDefaultAvatar;
    if (newAvatarUrl)
        copy.avatarUrl = std::move(newAvatarUrl);
    if (newPersonId)
        copy.personId = std::move(newPersonId);
    if (newProfileCompleted)
        copy.profileCompleted = *newProfileCompleted;
    return copy;
}

} // namespace vesk
