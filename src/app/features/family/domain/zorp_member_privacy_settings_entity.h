#pragma once

#include "core/ordered_json.h"
#include "zorp_account_role_enum.h"

#include <optional>

namespace vesk {

// A member's seven protection switches.
struct ZorpMemberPrivacySettingsEntity
{
    bool shareRealtimeLocation = true;
    bool requireDoubleHandshakeForFriends = true;
    bool blockUnknownCallersAndDms = true;
    bool notifyLowBatteryToManagers = true;
    bool allowPublicDirectorySearch = false;
    bool restrictMediaAttachments = true;
    bool autoRecordAudioOnSos = true;

    struct Changes
    {
        std::optional<bool> shareRealtimeLocation {};
        std::optional<bool> requireDoubleHandshakeForFriends {};
        std::optional<bool> blockUnknownCallersAndDms {};
        std::optional<bool> notifyLowBatteryToManagers {};
        std::optional<bool> allowPublicDirectorySearch {};
        std::optional<bool> restrictMediaAttachments {};
        std::optional<bool> autoRecordAudioOnSos {};
    };
    ZorpMemberPrivacySettingsEntity copyWith(const Changes &changes) const;

    // The settings a new member of that role starts with.
    static ZorpMemberPrivacySettingsEntity defaultForRole(ZorpAccountRoleEnum role);

    OrderedJsonObject toJson() const;
    // Absent or null switches read as on, except the directory search, which reads as off.
    static std::optional<ZorpMemberPrivacySettingsEntity> fromJson(const QJsonValue &value);

    bool operator==(const ZorpMemberPrivacySettingsEntity &) const = default;
};

} // namespace vesk
