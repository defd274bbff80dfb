#pragma once

namespace vesk {

// Haptic feedback the screens ask for without waiting. One process-wide instance, chosen once; on the
// desktop it is NoopHapticsService.
class PlatformHapticsService
{
public:
    virtual ~PlatformHapticsService();

    virtual void selectionClick() = 0;
    virtual void lightImpact() = 0;
    virtual void mediumImpact() = 0;
    virtual void heavyImpact() = 0;

    static PlatformHapticsService &instance();

private:
    static PlatformHapticsService &resolveInstance();
};

} // namespace vesk
