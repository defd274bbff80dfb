#pragma once

#include "platform_haptics_service.h"

namespace vesk {

// Every feedback completes at once and does nothing.
class NoopHapticsService final : public PlatformHapticsService
{
public:
    void selectionClick() override;
    void lightImpact() override;
    void mediumImpact() override;
    void heavyImpact() override;
};

} // namespace vesk
