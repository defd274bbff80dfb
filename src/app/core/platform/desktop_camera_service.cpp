/*
 * Captures through a replaceable opener that defaults to the chat feature's capture dialog,
 * passing photo mode as false and every other mode as true.
 */
#include "desktop_camera_service.h"

namespace vesk {

DesktopCameraService::DesktopCameraService()
    : _opener(openCameraCaptureDialog)
{ }

// Another opener can be put in place of the dialog, for example a scripted one.
DesktopCameraService::DesktopCameraService(Opener opener)
    : _opener(std::move(opener))
{ }

QCoro::Task<Outcome<std::optional<PlatformCameraResult>>>
DesktopCameraService::capture(QWidget *context, ZorpCameraModeEnum mode)
{
    const bool video = mode != ZorpCameraModeEnum::photo;
    co_return co_await _opener(context, video);
}

} // namespace vesk
