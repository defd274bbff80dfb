#pragma once

#include "family_enum_names.h"

namespace vesk {

// Stage of a dependent's friend request, which needs both sides' parents.
enum class ZorpDoubleHandshakeStageEnum {
    none,
    waitingRequesterParent,
    waitingTargetParent,
    completed,
    rejected
};

template<> struct FamilyEnumNames<ZorpDoubleHandshakeStageEnum>
{
    static constexpr const char *typeName = "ZorpDoubleHandshakeStageEnum";
    static constexpr std::array<const char *, 5> names {"none", "waitingRequesterParent",
                                                        "waitingTargetParent", "completed", "rejected"};
    static constexpr ZorpDoubleHandshakeStageEnum fallback = ZorpDoubleHandshakeStageEnum::none;
};

} // namespace vesk
