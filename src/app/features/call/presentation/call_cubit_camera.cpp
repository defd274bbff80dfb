// The camera side of CallCubit: the local camera's video to the engine and the remote camera's
// announcements.
#include "call_cubit.h"
#include "core/log.h"
#include "features/call/domain/call_repository.h"
#include "runtime/engine.h"
#include "windows_media_camera/windows_media_camera.h"

#include <QPointer>

namespace vesk {

namespace {

// Tag for this file's log lines.
const char *const kCallCameraLog = "CallCubitCamera";

} // namespace

// Remote camera news from the repository: whether it is active goes into the session, and its port
// is kept for the viewer.
void CallCubit::initCameraListeners()
{
    own(connect(&_repository, &CallRepository::onRemoteCameraActiveChanged, this, [this](bool active) {
        updateSession([active](CallSessionEntity &s) { s.isReceivingCamera = active; });
    }));
    own(connect(&_repository, &CallRepository::onRemoteCameraPortChanged, this,
                [this](std::optional<quint16> port) {
                    logLine(kCallCameraLog,
                            QStringLiteral("onRemoteCameraPortChanged: ")
                                + (port ? QString::number(*port) : QStringLiteral("null")));
                    _remoteCameraPort = port;
                }));
}

// Stored and called only when a camera check runs, so the window it yields is the current one at
// that time.
void CallCubit::setCameraEngine(std::function<Engine *()> engine)
{
    _cameraEngine = std::move(engine);
}

// Returns nothing when no engine source is set: the camera is then not checked and counts as
// available.
QCoro::Task<std::optional<QString>> CallCubit::unavailableCamera()
{
    if (!_cameraEngine)
        co_return std::nullopt;
    // The engine can be destroyed during the awaits. If it is gone before listing, the list stays
    // empty and the result is kNoCameraFound; if it is gone after listing, the result is
    // kCameraNotOpened.
    QPointer<Engine> engine = _cameraEngine();
    QList<WindowsMediaCameraDevice> devices;
    if (engine)
        devices = co_await WindowsMediaCamera::listDevices(*engine);
    if (devices.isEmpty())
        co_return WindowsMediaCamera::kNoCameraFound;
    if (!engine)
        co_return WindowsMediaCamera::kCameraNotOpened;
    // Listed is not enough: a camera another program holds is listed and does not open. The call
    // window's preview opens the first one, so that is the one tried.
    WindowsMediaCamera camera(*engine);
    // A texture id means the device opened.
    const std::optional<qint64> texture = co_await camera.initialize(devices.first().id);
    if (!texture)
        co_return WindowsMediaCamera::kCameraNotOpened;
    // Released so the call window's preview can open the same camera, provided the engine still
    // exists.
    if (engine)
        co_await camera.dispose();
    co_return std::nullopt;
}

QCoro::Task<void> CallCubit::toggleCameraVideo()
{
    // The cubit may be destroyed while a request is pending; each resume checks this guard before
    // touching members.
    QPointer<CallCubit> self(this);
    if (!state().session.isCameraOn) {
        const std::optional<QString> unavailable = co_await unavailableCamera();
        if (!self)
            co_return;
        if (unavailable) {
            logLine(kCallCameraLog, QStringLiteral("camera not started: ") + *unavailable);
            // A camera that cannot start is recorded as cameraFailure rather than errorMessage,
            // and the engine is never asked.
            updateSession([&unavailable](CallSessionEntity &s) { s.cameraFailure = unavailable; });
            co_return;
        }
        const auto port = co_await _repository.startCameraVideo();
        if (!self)
            co_return;
        if (!port.ok()) {
            updateSession([&port](CallSessionEntity &s) {
                s.errorMessage = QStringLiteral("Erro ao alternar câmera: ") + port.error();
            });
            co_return;
        }
        // Kept while the camera is on and cleared when it stops.
        _cameraPushPort = port.value();
        updateSession([](CallSessionEntity &s) {
            s.isCameraOn = true;
            // A successful start clears the reason left by an earlier failed check.
            s.cameraFailure.reset();
        });
        co_return;
    }
    // Turning the camera off needs no device check.
    const auto stopped = co_await _repository.stopCameraVideo();
    if (!self)
        co_return;
    if (!stopped.ok()) {
        updateSession([&stopped](CallSessionEntity &s) {
            s.errorMessage = QStringLiteral("Erro ao alternar câmera: ") + stopped.error();
        });
        co_return;
    }
    // A failed stop leaves both the port and isCameraOn as they were.
    _cameraPushPort.reset();
    updateSession([](CallSessionEntity &s) { s.isCameraOn = false; });
}

// Unlike the toggle, this ignores the stop's result and always marks the camera off.
QCoro::Task<void> CallCubit::stopCamera()
{
    QPointer<CallCubit> self(this);
    co_await _repository.stopCameraVideo();
    if (!self)
        co_return;
    _cameraPushPort.reset();
    updateSession([](CallSessionEntity &s) { s.isCameraOn = false; });
}

void CallCubit::requestCameraOnConnect()
{
    _cameraOnConnectRequested = true;
}

} // namespace vesk
