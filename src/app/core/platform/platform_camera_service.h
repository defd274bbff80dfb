#pragma once

#include "core/outcome.h"
#include "platform_camera_result.h"
#include "zorp_camera_mode_enum.h"

#include <optional>
#include <qcoro/qcorotask.h>

class QWidget;

namespace vesk {

// Photo and video capture for the screens. One instance per process, chosen once: on the desktop,
// DesktopCameraService, which opens the client's own capture dialog.
class PlatformCameraService
{
public:
    virtual ~PlatformCameraService();

    // Nothing when the user closed the capture without taking anything; failures pass through.
    virtual QCoro::Task<Outcome<std::optional<PlatformCameraResult>>> capture(QWidget *context,
                                                                              ZorpCameraModeEnum mode)
        = 0;

    static PlatformCameraService &instance();

    // Tests only: a scripted camera in place of the instance while this lives.
    class Override
    {
    public:
        explicit Override(PlatformCameraService &service);
        ~Override();
        Override(const Override &) = delete;
        Override &operator=(const Override &) = delete;

    private:
        PlatformCameraService *_previous;
    };

private:
    static PlatformCameraService &resolveInstance();
    static PlatformCameraService *&overridden();
};

} // namespace vesk
