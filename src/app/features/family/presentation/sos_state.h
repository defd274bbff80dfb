#pragma once

#include "features/family/domain/zorp_sos_alert_entity.h"
#include "features/family/domain/zorp_sos_alert_status_enum.h"

#include <QString>
#include <optional>

namespace vesk {

// The device's SOS: countdown, the alert this holder dispatched, the last failure.
struct SosState
{
    static constexpr int countdownStart = 5;

    ZorpSosAlertStatusEnum status = ZorpSosAlertStatusEnum::idle;
    int countdownSeconds = countdownStart;
    std::optional<ZorpSosAlertEntity> activeAlert;
    std::optional<QString> errorMessage;

    // Given fields replace, others stay; only clearActiveAlert drops the alert, and an error stays.
    struct Changes
    {
        std::optional<ZorpSosAlertStatusEnum> status {};
        std::optional<int> countdownSeconds {};
        std::optional<ZorpSosAlertEntity> activeAlert {};
        std::optional<QString> errorMessage {};
        bool clearActiveAlert = false;
    };
    SosState copyWith(const Changes &changes) const;

    bool operator==(const SosState &) const = default;
};

} // namespace vesk
