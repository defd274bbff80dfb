#pragma once

#include "family_enum_names.h"

namespace vesk {

// Decision on a friend request; blocked is only ever read and kept.
enum class ZorpContactApprovalStatusEnum { pending, approved, rejected, blocked };

template<> struct FamilyEnumNames<ZorpContactApprovalStatusEnum>
{
    static constexpr const char *typeName = "ZorpContactApprovalStatusEnum";
    static constexpr std::array<const char *, 4> names {"pending", "approved", "rejected", "blocked"};
    static constexpr ZorpContactApprovalStatusEnum fallback = ZorpContactApprovalStatusEnum::pending;
};

} // namespace vesk
