/*
 * Builds changed copies of the family state and derives filtered views of it. Each view reads the
 * current plan or permission list on every call, so it never goes stale after a copyWith.
 */
#include "family_state.h"

#include "features/family/domain/copy_with.h"

#include <algorithm>
#include <initializer_list>

namespace vesk {

namespace {

// Keeps members whose role is in roles, in the record's order. Example: members owner A, child B,
// senior C and teen D give managers A, children and teens B and D, and seniors C.
QList<ZorpFamilyMemberEntity> membersWithRole(const std::optional<ZorpFamilyPlanEntity> &plan,
                                              std::initializer_list<ZorpAccountRoleEnum> roles)
{
    QList<ZorpFamilyMemberEntity> members;
    if (!plan)
        return members;
    for (const ZorpFamilyMemberEntity &member : plan->members) {
        if (std::find(roles.begin(), roles.end(), member.role) != roles.end())
            members.append(member);
    }
    return members;
}

} // namespace

FamilyState FamilyState::copyWith(const Changes &changes) const
{
    FamilyState next = *this;
    applyChange(next.status, changes.status);
    applyChange(next.plan, changes.plan);
    applyChange(next.currentMode, changes.currentMode);
    applyChange(next.allPermissions, changes.allPermissions);
    applyChange(next.pendingPermissions, changes.pendingPermissions);
    applyChange(next.errorMessage, changes.errorMessage);
    return next;
}

QList<ZorpFamilyMemberEntity> FamilyState::managers() const
{
    return membersWithRole(plan, {ZorpAccountRoleEnum::owner, ZorpAccountRoleEnum::manager});
}

QList<ZorpFamilyMemberEntity> FamilyState::childrenAndTeens() const
{
    return membersWithRole(plan, {ZorpAccountRoleEnum::dependentChild, ZorpAccountRoleEnum::dependentTeen});
}

QList<ZorpFamilyMemberEntity> FamilyState::seniors() const
{
    return membersWithRole(plan, {ZorpAccountRoleEnum::dependentSenior});
}

// Recomputed from allPermissions with isApproved on each call; unlike pendingPermissions, it is
// not stored in the state.
QList<ZorpContactPermissionEntity> FamilyState::approvedPermissions() const
{
    QList<ZorpContactPermissionEntity> approved;
    for (const ZorpContactPermissionEntity &request : allPermissions) {
        if (request.isApproved())
            approved.append(request);
    }
    return approved;
}

} // namespace vesk
