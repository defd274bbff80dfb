#include "core/platform/desktop_camera_service.h"

namespace vesk {

QCoro::Task<Outcome<std::optional<PlatformCameraResult>>> openCameraCaptureDialog(QWidget *, bool)
{
    co_return Outcome<std::optional<PlatformCameraResult>>::failure(
        QString::fromUtf8("nenhuma câmera disponível nesta versão"));
}

} // namespace vesk
