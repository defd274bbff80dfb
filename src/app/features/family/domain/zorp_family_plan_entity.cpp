/*
 * Converts the family record to and from ordered JSON and builds changed copies of it. toJson
 * writes the three identity texts first, then the members as an array of each member's own JSON in
 * list order. fromJson reads them back and rejects the whole record if any part fails.
 */
#include "zorp_family_plan_entity.h"

#include "copy_with.h"
#include "family_json_reader.h"

#include <QJsonArray>
#include <vector>

namespace vesk {

ZorpFamilyPlanEntity ZorpFamilyPlanEntity::copyWith(const Changes &changes) const
{
    ZorpFamilyPlanEntity next = *this;
    applyChange(next.familyId, changes.familyId);
    applyChange(next.familyName, changes.familyName);
    applyChange(next.ownerMemberId, changes.ownerMemberId);
    applyChange(next.members, changes.members);
    return next;
}

OrderedJsonObject ZorpFamilyPlanEntity::toJson() const
{
    std::vector<OrderedJsonObject> memberObjects;
    memberObjects.reserve(members.size());
    for (const ZorpFamilyMemberEntity &member : members)
        memberObjects.push_back(member.toJson());
    OrderedJsonObject json;
    json.add(QStringLiteral("familyId"), familyId)
        .add(QStringLiteral("familyName"), familyName)
        .add(QStringLiteral("ownerMemberId"), ownerMemberId)
        .add(QStringLiteral("members"), memberObjects);
    return json;
}

// The three ids are required. A missing or null members key gives a record with no members, while
// any other non-array value gives none.
std::optional<ZorpFamilyPlanEntity> ZorpFamilyPlanEntity::fromJson(const QJsonValue &value)
{
    FamilyJsonReader reader(value);
    ZorpFamilyPlanEntity plan;
    plan.familyId = reader.requiredString(QStringLiteral("familyId"));
    plan.familyName = reader.requiredString(QStringLiteral("familyName"));
    plan.ownerMemberId = reader.requiredString(QStringLiteral("ownerMemberId"));
    if (!reader.ok())
        return std::nullopt;

    const QJsonValue members = reader.value(QStringLiteral("members"));
    if (members.isUndefined() || members.isNull())
        return plan;
    if (!members.isArray())
        return std::nullopt;
    // One member that fails to read drops the whole plan rather than just that member, so a read
    // never returns a partial family.
    for (const QJsonValue &item : members.toArray()) {
        auto member = ZorpFamilyMemberEntity::fromJson(item);
        if (!member)
            return std::nullopt;
        plan.members.append(*member);
    }
    return plan;
}

} // namespace vesk
