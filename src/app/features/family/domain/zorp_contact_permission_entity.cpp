/*
 * Copies, tests and converts friend-request records to and from JSON. copyWith applies only the
 * fields set in a Changes value. toJson writes each key in a fixed order, with enums by name and
 * dates in local time. fromJson reads all keys through a strict reader and gives none if any
 * required field or typed value is wrong.
 */
#include "zorp_contact_permission_entity.h"

#include "copy_with.h"
#include "family_json_reader.h"
#include "family_json_writer.h"

namespace vesk {

ZorpContactPermissionEntity ZorpContactPermissionEntity::copyWith(const Changes &changes) const
{
    ZorpContactPermissionEntity next = *this;
    applyChange(next.id, changes.id);
    applyChange(next.dependentMemberId, changes.dependentMemberId);
    applyChange(next.dependentName, changes.dependentName);
    applyChange(next.contactId, changes.contactId);
    applyChange(next.contactName, changes.contactName);
    applyChange(next.contactPhone, changes.contactPhone);
    applyChange(next.contactAvatarUrl, changes.contactAvatarUrl);
    applyChange(next.contactZorpTag, changes.contactZorpTag);
    applyChange(next.handshakeStage, changes.handshakeStage);
    applyChange(next.status, changes.status);
    applyChange(next.requestedAt, changes.requestedAt);
    applyChange(next.approvedByMemberId, changes.approvedByMemberId);
    applyChange(next.decidedAt, changes.decidedAt);
    return next;
}

// Example: status approved with stage waitingTargetParent is not approved; status approved with
// stage none or completed is.
bool ZorpContactPermissionEntity::isApproved() const
{
    return status == ZorpContactApprovalStatusEnum::approved
        && (handshakeStage == ZorpDoubleHandshakeStageEnum::none
            || handshakeStage == ZorpDoubleHandshakeStageEnum::completed);
}

// Example: status rejected with stage waitingTargetParent still counts as pending.
bool ZorpContactPermissionEntity::isPending() const
{
    return status == ZorpContactApprovalStatusEnum::pending
        || handshakeStage == ZorpDoubleHandshakeStageEnum::waitingRequesterParent
        || handshakeStage == ZorpDoubleHandshakeStageEnum::waitingTargetParent;
}

// Absent optional values go in as JSON null, and dates as local time text without a zone.
OrderedJsonObject ZorpContactPermissionEntity::toJson() const
{
    OrderedJsonObject json;
    json.add(QStringLiteral("id"), id)
        .add(QStringLiteral("dependentMemberId"), dependentMemberId)
        .add(QStringLiteral("dependentName"), dependentName)
        .add(QStringLiteral("contactId"), contactId)
        .add(QStringLiteral("contactName"), contactName)
        .add(QStringLiteral("contactPhone"), jsonOrNull(contactPhone))
        .add(QStringLiteral("contactAvatarUrl"), jsonOrNull(contactAvatarUrl))
        .add(QStringLiteral("contactZorpTag"), jsonOrNull(contactZorpTag))
        .add(QStringLiteral("handshakeStage"), enumName(handshakeStage))
        .add(QStringLiteral("status"), enumName(status))
        .add(QStringLiteral("requestedAt"), familyDateText(requestedAt))
        .add(QStringLiteral("approvedByMemberId"), jsonOrNull(approvedByMemberId))
        .add(QStringLiteral("decidedAt"), jsonOrNull(decidedAt));
    return json;
}

// Every field is read before ok() is checked, so one bad field fails the record. Enums never fail,
// since unknown or non-string values become none and pending. A requestedAt that is no date
// becomes readTime, and an unparsable decidedAt reads as none.
std::optional<ZorpContactPermissionEntity> ZorpContactPermissionEntity::fromJson(const QJsonValue &value,
                                                                                 const QDateTime &readTime)
{
    FamilyJsonReader reader(value);
    ZorpContactPermissionEntity request;
    request.id = reader.requiredString(QStringLiteral("id"));
    request.dependentMemberId = reader.requiredString(QStringLiteral("dependentMemberId"));
    request.dependentName = reader.requiredString(QStringLiteral("dependentName"));
    request.contactId = reader.requiredString(QStringLiteral("contactId"));
    request.contactName = reader.requiredString(QStringLiteral("contactName"));
    request.contactPhone = reader.optionalString(QStringLiteral("contactPhone"));
    request.contactAvatarUrl = reader.optionalString(QStringLiteral("contactAvatarUrl"));
    request.contactZorpTag = reader.optionalString(QStringLiteral("contactZorpTag"));
    request.handshakeStage
        = enumFromJson<ZorpDoubleHandshakeStageEnum>(reader.value(QStringLiteral("handshakeStage")));
    request.status = enumFromJson<ZorpContactApprovalStatusEnum>(reader.value(QStringLiteral("status")));
    request.requestedAt = reader.requiredDate(QStringLiteral("requestedAt"), readTime);
    request.approvedByMemberId = reader.optionalString(QStringLiteral("approvedByMemberId"));
    request.decidedAt = reader.optionalDate(QStringLiteral("decidedAt"));
    if (!reader.ok())
        return std::nullopt;
    return request;
}

} // namespace vesk
