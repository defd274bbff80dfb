#pragma once

#include "family_enum_names.h"

namespace vesk {

// A member's role in the family: owner and manager manage, the others are dependents.
enum class ZorpAccountRoleEnum { owner, manager, dependentChild, dependentTeen, dependentSenior };

template<> struct FamilyEnumNames<ZorpAccountRoleEnum>
{
    static constexpr const char *typeName = "ZorpAccountRoleEnum";
    static constexpr std::array<const char *, 5> names {"owner", "manager", "dependentChild", "dependentTeen",
                                                        "dependentSenior"};
    static constexpr ZorpAccountRoleEnum fallback = ZorpAccountRoleEnum::dependentSenior;
};

} // namespace vesk
