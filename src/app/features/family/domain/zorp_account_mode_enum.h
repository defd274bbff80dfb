/*
 * Account display modes and their stored names. The names follow declaration order because
 * enumName indexes by value, and unknown stored text reads as standard.
 */
#pragma once

#include "family_enum_names.h"

namespace vesk {

// How this device displays the client.
enum class ZorpAccountModeEnum { standard, senior, child, teen };

template<> struct FamilyEnumNames<ZorpAccountModeEnum>
{
    static constexpr const char *typeName = "ZorpAccountModeEnum";
    static constexpr std::array<const char *, 4> names {"standard", "senior", "child", "teen"};
    static constexpr ZorpAccountModeEnum fallback = ZorpAccountModeEnum::standard;
};

} // namespace vesk
