#pragma once

#include <QHash>
#include <QString>
#include <optional>

namespace vesk {

// The signed-in user, as AuthCubit holds it and the chat controller receives it. Immutable; two
// records are equal when every field is.
struct UserSessionEntity
{
    static const QString kDefaultAvatar;

    QString id;
    QString email;
    QString name;
    QString token;
    std::optional<QString> role;
    std::optional<QString> companyName;
    std::optional<QString> corporationId;
    QString avatar = kDefaultAvatar;
    std::optional<QString> personId;
    std::optional<QString> avatarUrl;
    bool profileCompleted = false;

    bool operator==(const UserSessionEntity &) const = default;

    // A copy in which each given value replaces its field; an absent argument keeps the field.
    UserSessionEntity copyWith(std::optional<QString> newAvatarUrl = std::nullopt,
                               std::optional<QString> newPersonId = std::nullopt,
                               std::optional<bool> newProfileCompleted = std::nullopt) const;
};

} // namespace vesk
