#pragma once

#include "platform_camera_service.h"

#include <functional>

namespace vesk {

// Opens the camera capture dialog over `context`, in video mode when `video` is set, and answers with
// what the user confirmed. Defined beside the dialog, in the chat feature.
QCoro::Task<Outcome<std::optional<PlatformCameraResult>>> openCameraCaptureDialog(QWidget *context,
                                                                                  bool video);

// The desktop camera: the client's own capture dialog, starting in photo mode for `photo` and in video
// mode otherwise (the user may switch inside it).
class DesktopCameraService final : public PlatformCameraService
{
public:
    using Opener = std::function<QCoro::Task<Outcome<std::optional<PlatformCameraResult>>>(QWidget *, bool)>;

    DesktopCameraService();
    explicit DesktopCameraService(Opener opener);

    QCoro::Task<Outcome<std::optional<PlatformCameraResult>>> capture(QWidget *context,
                                                                      ZorpCameraModeEnum mode) override;

private:
    Opener _opener;
};

} // namespace vesk
