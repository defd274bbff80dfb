#pragma once

#include "core/ordered_json.h"
#include "zorp_family_member_entity.h"

#include <QList>
#include <QString>
#include <optional>

namespace vesk {

// The family record. The default value (three empty texts, no members) stands for "nothing stored".
struct ZorpFamilyPlanEntity
{
    QString familyId;
    QString familyName;
    QString ownerMemberId;
    QList<ZorpFamilyMemberEntity> members; // new members go at the end

    struct Changes
    {
        std::optional<QString> familyId {};
        std::optional<QString> familyName {};
        std::optional<QString> ownerMemberId {};
        std::optional<QList<ZorpFamilyMemberEntity>> members {};
    };
    ZorpFamilyPlanEntity copyWith(const Changes &changes) const;

    OrderedJsonObject toJson() const;
    static std::optional<ZorpFamilyPlanEntity> fromJson(const QJsonValue &value);

    bool operator==(const ZorpFamilyPlanEntity &) const = default;
};

} // namespace vesk
