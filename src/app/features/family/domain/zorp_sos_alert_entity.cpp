/*
 * Copies, writes and reads the SOS alert record. toJson adds all fifteen keys in a fixed order on
 * every call. Optional fields pass through jsonOrNull, the trigger time through familyDateText and
 * the status through enumName. fromJson reads the same keys back, treating the alert id, member id
 * and member name as required strings.
 */
#include "zorp_sos_alert_entity.h"

#include "copy_with.h"
#include "family_json_reader.h"
#include "family_json_writer.h"

namespace vesk {

// Starts from a full copy, so any field not named in changes carries over, including the
// acknowledgement and resolution details.
ZorpSosAlertEntity ZorpSosAlertEntity::copyWith(const Changes &changes) const
{
    ZorpSosAlertEntity next = *this;
    applyChange(next.alertId, changes.alertId);
    applyChange(next.memberId, changes.memberId);
    applyChange(next.memberName, changes.memberName);
    applyChange(next.memberPhone, changes.memberPhone);
    applyChange(next.memberAvatar, changes.memberAvatar);
    applyChange(next.triggeredAt, changes.triggeredAt);
    applyChange(next.latitude, changes.latitude);
    applyChange(next.longitude, changes.longitude);
    applyChange(next.locationAddress, changes.locationAddress);
    applyChange(next.batteryLevel, changes.batteryLevel);
    applyChange(next.status, changes.status);
    applyChange(next.acknowledgedByMemberId, changes.acknowledgedByMemberId);
    applyChange(next.acknowledgedAt, changes.acknowledgedAt);
    applyChange(next.resolvedByMemberId, changes.resolvedByMemberId);
    applyChange(next.resolvedAt, changes.resolvedAt);
    return next;
}

OrderedJsonObject ZorpSosAlertEntity::toJson() const
{
    OrderedJsonObject json;
    json.add(QStringLiteral("alertId"), alertId)
        .add(QStringLiteral("memberId"), memberId)
        .add(QStringLiteral("memberName"), memberName)
        .add(QStringLiteral("memberPhone"), jsonOrNull(memberPhone))
        .add(QStringLiteral("memberAvatar"), jsonOrNull(memberAvatar))
        .add(QStringLiteral("triggeredAt"), familyDateText(triggeredAt))
        .add(QStringLiteral("latitude"), jsonOrNull(latitude))
        .add(QStringLiteral("longitude"), jsonOrNull(longitude))
        .add(QStringLiteral("locationAddress"), jsonOrNull(locationAddress))
        .add(QStringLiteral("batteryLevel"), jsonOrNull(batteryLevel))
        .add(QStringLiteral("status"), enumName(status))
        .add(QStringLiteral("acknowledgedByMemberId"), jsonOrNull(acknowledgedByMemberId))
        .add(QStringLiteral("acknowledgedAt"), jsonOrNull(acknowledgedAt))
        .add(QStringLiteral("resolvedByMemberId"), jsonOrNull(resolvedByMemberId))
        .add(QStringLiteral("resolvedAt"), jsonOrNull(resolvedAt));
    return json;
}

std::optional<ZorpSosAlertEntity> ZorpSosAlertEntity::fromJson(const QJsonValue &value,
                                                               const QDateTime &readTime)
{
    FamilyJsonReader reader(value);
    ZorpSosAlertEntity alert;
    alert.alertId = reader.requiredString(QStringLiteral("alertId"));
    alert.memberId = reader.requiredString(QStringLiteral("memberId"));
    alert.memberName = reader.requiredString(QStringLiteral("memberName"));
    alert.memberPhone = reader.optionalString(QStringLiteral("memberPhone"));
    alert.memberAvatar = reader.optionalString(QStringLiteral("memberAvatar"));
    alert.triggeredAt = reader.requiredDate(QStringLiteral("triggeredAt"), readTime);
    alert.latitude = reader.optionalNumber(QStringLiteral("latitude"));
    alert.longitude = reader.optionalNumber(QStringLiteral("longitude"));
    alert.locationAddress = reader.optionalString(QStringLiteral("locationAddress"));
    alert.batteryLevel = reader.optionalInt(QStringLiteral("batteryLevel"));
    // The status is parsed by enumFromJson from the raw value, apart from the reader's required
    // and optional readers, so it takes no part in the ok() test below.
    alert.status = enumFromJson<ZorpSosAlertStatusEnum>(reader.value(QStringLiteral("status")));
    alert.acknowledgedByMemberId = reader.optionalString(QStringLiteral("acknowledgedByMemberId"));
    alert.acknowledgedAt = reader.optionalDate(QStringLiteral("acknowledgedAt"));
    alert.resolvedByMemberId = reader.optionalString(QStringLiteral("resolvedByMemberId"));
    alert.resolvedAt = reader.optionalDate(QStringLiteral("resolvedAt"));
    // ok() is checked once, after every field has been read, so any field the reader flags rejects
    // the alert as a whole instead of leaving that field empty.
    if (!reader.ok())
        return std::nullopt;
    return alert;
}

} // namespace vesk
