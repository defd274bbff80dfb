#pragma once

#include "core/outcome.h"
#include "core/platform/platform_camera_device.h"
#include "core/platform/platform_camera_frame.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

class QWidget;

namespace vesk {

class CameraPreviewView;
class Engine;
class WindowsMediaCamera;

// The one object through which screens use a camera: lists cameras, builds the live preview that
// opens one, hands out its frames, takes pictures, records videos and releases it. The camera is the
// one the newest preview opened.
class WindowsCameraController : public QObject
{
    Q_OBJECT

public:
    using FrameCallback = std::function<void(const PlatformCameraFrame &frame)>;
    static inline const QString kNotInitialized = QStringLiteral("Câmera não inicializada no Windows");

    explicit WindowsCameraController(Engine &engine, QObject *parent = nullptr);

    QCoro::Task<QList<PlatformCameraDevice>> listDevices(PlatformCameraDeviceType type);
    // The live preview of `deviceId` (none: the standard camera). Once it has opened its camera the
    // controller keeps that camera and runs `onReady`. A new preview opens the camera again.
    CameraPreviewView *buildPreview(std::function<void()> onReady, std::optional<QString> deviceId,
                                    QWidget *parent = nullptr);
    QCoro::Task<Outcome<Done>> startImageStream(FrameCallback onFrame);
    QCoro::Task<void> stopImageStream();
    // Records into "<temp>/zorp_video_<epoch ms>.mp4"; true only when the plug-in confirms.
    QCoro::Task<bool> startRecording(bool withSound);
    // The plug-in's path for the stopped recording, else the last path asked for.
    QCoro::Task<std::optional<QString>> stopRecording();
    QCoro::Task<std::optional<QByteArray>> takePicture();
    QCoro::Task<void> dispose();

    bool hasCamera() const;
    const std::optional<QString> &lastRecordingPath() const { return _lastRecordingPath; }

private:
    Engine &_engine;
    QPointer<WindowsMediaCamera> _camera;
    std::optional<QString> _lastRecordingPath;
};

} // namespace vesk
