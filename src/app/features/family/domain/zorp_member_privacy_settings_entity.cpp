/*
 * Builds, copies and serializes a member's seven protection switches. defaultForRole gives the
 * switches a role starts with. toJson writes them under fixed key names that fromJson reads back,
 * so a key renamed on one side only makes that switch fall back to its read default.
 */
#include "zorp_member_privacy_settings_entity.h"

#include "copy_with.h"
#include "family_json_reader.h"

namespace vesk {

// Works on a full copy, so this value is never modified; each switch is passed through applyChange
// with its counterpart in changes.
ZorpMemberPrivacySettingsEntity ZorpMemberPrivacySettingsEntity::copyWith(const Changes &changes) const
{
    ZorpMemberPrivacySettingsEntity next = *this;
    applyChange(next.shareRealtimeLocation, changes.shareRealtimeLocation);
    applyChange(next.requireDoubleHandshakeForFriends, changes.requireDoubleHandshakeForFriends);
    applyChange(next.blockUnknownCallersAndDms, changes.blockUnknownCallersAndDms);
    applyChange(next.notifyLowBatteryToManagers, changes.notifyLowBatteryToManagers);
    applyChange(next.allowPublicDirectorySearch, changes.allowPublicDirectorySearch);
    applyChange(next.restrictMediaAttachments, changes.restrictMediaAttachments);
    applyChange(next.autoRecordAudioOnSos, changes.autoRecordAudioOnSos);
    return next;
}

ZorpMemberPrivacySettingsEntity ZorpMemberPrivacySettingsEntity::defaultForRole(ZorpAccountRoleEnum role)
{
    // The braces fill fields by position in declaration order: location, double handshake, block
    // unknown, low battery, directory search, restrict media, SOS audio. Reordering the struct's
    // fields silently changes every default here. Example: a teen gets location, handshake, low
    // battery and SOS audio on, and blocking unknown callers, media restriction and directory
    // search off.
    switch (role) {
    case ZorpAccountRoleEnum::owner:
    case ZorpAccountRoleEnum::manager:
        // Owners and managers get every switch off except the public directory search.
        return {false, false, false, false, true, false, false};
    case ZorpAccountRoleEnum::dependentChild:
        return {true, true, true, true, false, true, true};
    case ZorpAccountRoleEnum::dependentTeen:
        return {true, true, false, true, false, false, true};
    case ZorpAccountRoleEnum::dependentSenior:
        // Seniors, and any role value outside the enum, reach the final return: location,
        // blocking, low battery and SOS audio on; handshake, media restriction and directory
        // search off.
        break;
    }
    return {true, false, true, true, false, false, true};
}

OrderedJsonObject ZorpMemberPrivacySettingsEntity::toJson() const
{
    OrderedJsonObject json;
    json.add(QStringLiteral("shareRealtimeLocation"), shareRealtimeLocation)
        .add(QStringLiteral("requireDoubleHandshakeForFriends"), requireDoubleHandshakeForFriends)
        .add(QStringLiteral("blockUnknownCallersAndDms"), blockUnknownCallersAndDms)
        .add(QStringLiteral("notifyLowBatteryToManagers"), notifyLowBatteryToManagers)
        .add(QStringLiteral("allowPublicDirectorySearch"), allowPublicDirectorySearch)
        .add(QStringLiteral("restrictMediaAttachments"), restrictMediaAttachments)
        .add(QStringLiteral("autoRecordAudioOnSos"), autoRecordAudioOnSos);
    return json;
}

std::optional<ZorpMemberPrivacySettingsEntity>
ZorpMemberPrivacySettingsEntity::fromJson(const QJsonValue &value)
{
    // All seven are read before ok() is checked, so any switch the reader flags rejects the whole
    // object rather than only that field.
    FamilyJsonReader reader(value);
    ZorpMemberPrivacySettingsEntity settings;
    settings.shareRealtimeLocation = reader.boolOr(QStringLiteral("shareRealtimeLocation"), true);
    settings.requireDoubleHandshakeForFriends
        = reader.boolOr(QStringLiteral("requireDoubleHandshakeForFriends"), true);
    settings.blockUnknownCallersAndDms = reader.boolOr(QStringLiteral("blockUnknownCallersAndDms"), true);
    settings.notifyLowBatteryToManagers = reader.boolOr(QStringLiteral("notifyLowBatteryToManagers"), true);
    settings.allowPublicDirectorySearch = reader.boolOr(QStringLiteral("allowPublicDirectorySearch"), false);
    settings.restrictMediaAttachments = reader.boolOr(QStringLiteral("restrictMediaAttachments"), true);
    settings.autoRecordAudioOnSos = reader.boolOr(QStringLiteral("autoRecordAudioOnSos"), true);
    if (!reader.ok())
        return std::nullopt;
    return settings;
}

} // namespace vesk
