#pragma once

#include "core/ordered_json.h"

#include <QJsonObject>
#include <optional>

namespace vesk {

// The rules of a group; the defaults are the set every channel the client makes starts with.
struct GroupPrivacySettings
{
    bool isPrivate = true;
    bool onlyAdminsCanInvite = true;
    bool onlyAdminsCanMessage = false;
    bool onlyAdminsCanEditInfo = true;

    struct Changes
    {
        std::optional<bool> isPrivate = std::nullopt;
        std::optional<bool> onlyAdminsCanInvite = std::nullopt;
        std::optional<bool> onlyAdminsCanMessage = std::nullopt;
    };
    GroupPrivacySettings copyWith(const Changes &changes) const;

    // Empty when a key holds a value of another JSON type; the error says which.
    static std::optional<GroupPrivacySettings> fromJson(const QJsonObject &json, QString *error = nullptr);
    OrderedJsonObject toJson() const;

    bool operator==(const GroupPrivacySettings &) const = default;
};

} // namespace vesk
