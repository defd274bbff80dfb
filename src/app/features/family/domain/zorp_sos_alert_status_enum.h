#pragma once

#include "family_enum_names.h"

namespace vesk {

// State of the SOS alert; resolved is only ever read and kept.
enum class ZorpSosAlertStatusEnum { idle, triggering, active, acknowledged, resolved };

template<> struct FamilyEnumNames<ZorpSosAlertStatusEnum>
{
    static constexpr const char *typeName = "ZorpSosAlertStatusEnum";
    static constexpr std::array<const char *, 5> names {"idle", "triggering", "active", "acknowledged",
                                                        "resolved"};
    static constexpr ZorpSosAlertStatusEnum fallback = ZorpSosAlertStatusEnum::idle;
};

} // namespace vesk
