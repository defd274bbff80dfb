/*
 * Opens the camera capture dialog on a widget's window and converts what the user confirmed into
 * the platform camera result. It fails only when the window has no camera engine. A dialog closed
 * without confirming still succeeds, with an empty result.
 */
#include "camera_capture_modal.h"
#include "core/platform/desktop_camera_service.h"

namespace vesk {

namespace {

std::optional<PlatformCameraResult> platformResult(const std::optional<CameraCaptureResult> &capture)
{
    if (!capture)
        return std::nullopt;
    return PlatformCameraResult {capture->videoPath, capture->photoBytes, capture->isVideo};
}

} // namespace

QCoro::Task<Outcome<std::optional<PlatformCameraResult>>> openCameraCaptureDialog(QWidget *context,
                                                                                  bool video)
{
    Engine *engine = CameraCaptureModal::engineOf(context);
    if (!engine)
        co_return Outcome<std::optional<PlatformCameraResult>>::failure(
            QString::fromUtf8("nenhuma câmera disponível nesta janela"));
    CameraCaptureMode mode = CameraCaptureMode::photo;
    if (video)
        mode = CameraCaptureMode::video;
    const std::optional<CameraCaptureResult> capture
        = co_await CameraCaptureModal::show(context, *engine, mode);
    // An empty capture maps to an empty result, so callers can tell a cancel apart from a failure.
    co_return Outcome<std::optional<PlatformCameraResult>>::success(platformResult(capture));
}

} // namespace vesk
