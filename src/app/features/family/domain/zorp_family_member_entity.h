#pragma once

#include "core/ordered_json.h"
#include "zorp_account_mode_enum.h"
#include "zorp_account_role_enum.h"
#include "zorp_member_privacy_settings_entity.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace vesk {

// One member of the family record.
struct ZorpFamilyMemberEntity
{
    QString id;
    QString name;
    std::optional<QString> email;
    std::optional<QString> phone;
    QString avatar; // an emoji shown in place of a photo
    std::optional<QString> avatarUrl;
    ZorpAccountRoleEnum role = ZorpAccountRoleEnum::dependentSenior;
    ZorpAccountModeEnum mode = ZorpAccountModeEnum::standard;
    bool isOnline = false;
    std::optional<int> batteryLevel; // percent
    std::optional<QString> lastKnownLocation;
    std::optional<QDateTime> lastActiveAt;
    std::optional<QString> zorpTag; // as stored, with or without the leading "@"
    ZorpMemberPrivacySettingsEntity privacySettings;

    struct Changes
    {
        std::optional<QString> id {};
        std::optional<QString> name {};
        std::optional<QString> email {};
        std::optional<QString> phone {};
        std::optional<QString> avatar {};
        std::optional<QString> avatarUrl {};
        std::optional<ZorpAccountRoleEnum> role {};
        std::optional<ZorpAccountModeEnum> mode {};
        std::optional<bool> isOnline {};
        std::optional<int> batteryLevel {};
        std::optional<QString> lastKnownLocation {};
        std::optional<QDateTime> lastActiveAt {};
        std::optional<QString> zorpTag {};
        std::optional<ZorpMemberPrivacySettingsEntity> privacySettings {};
    };
    ZorpFamilyMemberEntity copyWith(const Changes &changes) const;

    bool isDependent() const;
    // The stored tag with a leading "@", or one made from the name.
    QString effectiveZorpTag() const;
    // The text of the member's friend QR code, which the repository parses back.
    QString friendQrPayload() const;

    OrderedJsonObject toJson() const;
    static std::optional<ZorpFamilyMemberEntity> fromJson(const QJsonValue &value);

    bool operator==(const ZorpFamilyMemberEntity &) const = default;
};

} // namespace vesk
