/*
 * Resolves the haptics service once, on the first call to instance(), as a static no-op service;
 * there is no override.
 */
#include "platform_haptics_service.h"

#include "noop_haptics_service.h"

namespace vesk {

PlatformHapticsService::~PlatformHapticsService() = default;

PlatformHapticsService &PlatformHapticsService::instance()
{
    static PlatformHapticsService &service = resolveInstance();
    return service;
}

PlatformHapticsService &PlatformHapticsService::resolveInstance()
{
    // Desktops have no haptic actuator.
    static NoopHapticsService noop;
    return noop;
}

} // namespace vesk
