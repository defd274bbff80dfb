/*
 * Wraps the camera client for screens. buildPreview makes a CameraPreviewView and, once that view
 * reports its opened camera, keeps it in _camera, which every later call goes through. Until then
 * streaming fails with kNotInitialized and the other calls give empty results. dispose clears the
 * slot, so a new preview must open a camera again.
 */
#include "windows_camera_controller.h"

#include "camera_preview_view.h"
#include "core/app_paths.h"
#include "windows_media_camera.h"

#include <QDateTime>

namespace vesk {

namespace {

// The callback is captured by value, so the forwarder outlives the caller's copy; width, height,
// stride and bytes pass over unchanged.
WindowsMediaCamera::FrameCallback platformForwarder(WindowsCameraController::FrameCallback onFrame)
{
    return [onFrame](const WindowsMediaCameraFrame &frame) {
        onFrame(PlatformCameraFrame {frame.width, frame.height, frame.bytesPerRow, frame.bytes});
    };
}

QString newRecordingPath()
{
    return AppPaths::tempDir() + QStringLiteral("/zorp_video_")
        + QString::number(QDateTime::currentMSecsSinceEpoch()) + QStringLiteral(".mp4");
}

} // namespace

WindowsCameraController::WindowsCameraController(Engine &engine, QObject *parent)
    : QObject(parent)
    , _engine(engine)
{ }

bool WindowsCameraController::hasCamera() const
{
    return !_camera.isNull();
}

QCoro::Task<QList<PlatformCameraDevice>> WindowsCameraController::listDevices(PlatformCameraDeviceType type)
{
    QList<PlatformCameraDevice> devices;
    // Audio devices are never asked of the plug-in: the list comes back empty at once.
    if (type == PlatformCameraDeviceType::audio)
        co_return devices;
    const QList<WindowsMediaCameraDevice> listed = co_await WindowsMediaCamera::listDevices(_engine);
    for (const WindowsMediaCameraDevice &device : listed)
        devices.append({device.id, device.name});
    co_return devices;
}

CameraPreviewView *WindowsCameraController::buildPreview(std::function<void()> onReady,
                                                         std::optional<QString> deviceId, QWidget *parent)
{
    auto *view = new CameraPreviewView(_engine, std::move(deviceId), parent);
    // With this as context the connection ends with the controller; each preview that reports
    // ready replaces _camera, so the newest ready preview's camera is the one used.
    connect(view, &CameraPreviewView::cameraReady, this, [this, onReady](WindowsMediaCamera *camera) {
        _camera = camera;
        if (onReady)
            onReady();
    });
    return view;
}

QCoro::Task<Outcome<Done>> WindowsCameraController::startImageStream(FrameCallback onFrame)
{
    if (!_camera)
        co_return Outcome<Done>::failure(kNotInitialized);
    WindowsMediaCamera::FrameCallback forward = platformForwarder(onFrame);
    co_return co_await _camera->startImageStream(forward);
}

QCoro::Task<void> WindowsCameraController::stopImageStream()
{
    if (_camera)
        co_await _camera->stopImageStream();
}

QCoro::Task<bool> WindowsCameraController::startRecording(bool withSound)
{
    const QString path = newRecordingPath();
    // Stored before the camera check, so stopRecording can still report this path even when no
    // recording started.
    _lastRecordingPath = path;
    if (!_camera)
        co_return false;
    co_return co_await _camera->startRecording(withSound, path);
}

QCoro::Task<std::optional<QString>> WindowsCameraController::stopRecording()
{
    // The controller can be deleted while the plug-in call is pending; the guard keeps the
    // fallback from reading a member that is gone.
    QPointer<WindowsCameraController> self(this);
    std::optional<QString> reported;
    if (_camera)
        reported = co_await _camera->stopRecording();
    if (reported)
        co_return reported;
    if (!self)
        co_return std::nullopt;
    co_return _lastRecordingPath;
}

QCoro::Task<std::optional<QByteArray>> WindowsCameraController::takePicture()
{
    if (!_camera)
        co_return std::nullopt;
    co_return co_await _camera->takePicture();
}

QCoro::Task<void> WindowsCameraController::dispose()
{
    // Cleared before the await, so hasCamera is false and a second dispose finds nothing while the
    // first release is still running.
    QPointer<WindowsMediaCamera> camera = std::exchange(_camera, nullptr);
    if (camera)
        co_await camera->dispose();
}

} // namespace vesk
