#pragma once

#include "core/ordered_json.h"

#include <QJsonObject>
#include <QString>
#include <optional>

namespace vesk {

// A member of a corporate workspace as the account server lists it, or a contact kept locally. Its JSON
// keys are camelCase and every text takes the text form of whatever value arrives, so reading never fails.
struct WorkspaceMemberEntity
{
    QString id;
    QString username;
    QString email;
    QString name;
    std::optional<QString> role;
    bool isOnline = false;
    QString avatar = QStringLiteral("👤");
    std::optional<QString> avatarUrl;

    struct Changes
    {
        std::optional<QString> name = std::nullopt;
        std::optional<bool> isOnline = std::nullopt;
        std::optional<QString> avatarUrl = std::nullopt;
    };
    WorkspaceMemberEntity copyWith(const Changes &changes) const;

    static WorkspaceMemberEntity fromJson(const QJsonObject &json);
    OrderedJsonObject toJson() const;

    bool operator==(const WorkspaceMemberEntity &) const = default;
};

// Whether `member` is the signed-in user (e-mail or account id, ignoring case).
bool isOwnMember(const WorkspaceMemberEntity &member, const QString &sessionEmail,
                 const QString &sessionUserId);

} // namespace vesk
