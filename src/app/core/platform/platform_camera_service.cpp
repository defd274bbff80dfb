/*
 * Chooses the process's camera service. A service set by an Override is checked on every call to
 * instance(), so it wins even after the default was resolved. Otherwise resolveInstance runs once
 * and its result is kept for the rest of the run.
 */
#include "platform_camera_service.h"

#include "desktop_camera_service.h"

namespace vesk {

PlatformCameraService::~PlatformCameraService() = default;

PlatformCameraService *&PlatformCameraService::overridden()
{
    static PlatformCameraService *service = nullptr;
    return service;
}

PlatformCameraService &PlatformCameraService::instance()
{
    if (PlatformCameraService *service = overridden())
        return *service;
    // Resolved on first use; later calls reuse it.
    static PlatformCameraService &service = resolveInstance();
    return service;
}

PlatformCameraService &PlatformCameraService::resolveInstance()
{
    static DesktopCameraService desktop;
    return desktop;
}

// Saves the earlier override so the destructor can restore it, including when overrides are
// nested.
PlatformCameraService::Override::Override(PlatformCameraService &service)
    : _previous(overridden())
{
    overridden() = &service;
}

PlatformCameraService::Override::~Override()
{
    overridden() = _previous;
}

} // namespace vesk
