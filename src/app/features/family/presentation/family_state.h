#pragma once

#include "features/family/domain/zorp_account_mode_enum.h"
#include "features/family/domain/zorp_contact_permission_entity.h"
#include "features/family/domain/zorp_family_member_entity.h"
#include "features/family/domain/zorp_family_plan_entity.h"

#include <QList>
#include <QString>
#include <optional>

namespace vesk {

enum class FamilyStatusEnum { initial, loading, loaded, error };

// What the family screens and the authentication gate show: the family record, this device's display
// mode and the friend requests.
struct FamilyState
{
    FamilyStatusEnum status = FamilyStatusEnum::initial;
    std::optional<ZorpFamilyPlanEntity> plan; // none until the first load ends
    ZorpAccountModeEnum currentMode = ZorpAccountModeEnum::standard;
    QList<ZorpContactPermissionEntity> allPermissions; // stored order
    QList<ZorpContactPermissionEntity> pendingPermissions;
    std::optional<QString> errorMessage;

    // Given fields replace, others stay; nothing can be set back to none, so an error stays shown.
    struct Changes
    {
        std::optional<FamilyStatusEnum> status {};
        std::optional<ZorpFamilyPlanEntity> plan {};
        std::optional<ZorpAccountModeEnum> currentMode {};
        std::optional<QList<ZorpContactPermissionEntity>> allPermissions {};
        std::optional<QList<ZorpContactPermissionEntity>> pendingPermissions {};
        std::optional<QString> errorMessage {};
    };
    FamilyState copyWith(const Changes &changes) const;

    // In the record's member order; empty while there is no record.
    QList<ZorpFamilyMemberEntity> managers() const;
    QList<ZorpFamilyMemberEntity> childrenAndTeens() const;
    QList<ZorpFamilyMemberEntity> seniors() const;
    QList<ZorpContactPermissionEntity> approvedPermissions() const;

    bool operator==(const FamilyState &) const = default;
};

} // namespace vesk
