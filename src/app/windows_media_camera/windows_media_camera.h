#pragma once

#include "core/outcome.h"
#include "windows_media_camera_device.h"
#include "windows_media_camera_frame.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

namespace vesk {

class BinaryMessenger;
class Engine;
class EventChannel;

// The client of the camera plug-in: method calls on "quenbrisolt.zorp/windows_media_camera", frames
// from ".../stream". Plug-in failures become empty results, except a refused frame stream, which
// reaches the caller.
class WindowsMediaCamera : public QObject
{
    Q_OBJECT

public:
    using FrameCallback = std::function<void(const WindowsMediaCameraFrame &frame)>;
    static inline const QString kMethodChannel = QStringLiteral("quenbrisolt.zorp/windows_media_camera");
    static inline const QString kStreamChannel
        = QStringLiteral("quenbrisolt.zorp/windows_media_camera/stream");
    // What the own camera's place says when the plug-in lists no camera.
    static inline const QString kNoCameraFound = QStringLiteral("Nenhuma câmera encontrada");
    // ... and when the camera is listed but does not open (another program holds it).
    static inline const QString kCameraNotOpened = QStringLiteral("Não foi possível abrir a câmera");

    explicit WindowsMediaCamera(Engine &engine, QObject *parent = nullptr);
    ~WindowsMediaCamera() override;

    static QCoro::Task<QList<WindowsMediaCameraDevice>> listDevices(Engine &engine);

    std::optional<qint64> textureId() const { return _textureId; }
    int width() const { return _width; }
    int height() const { return _height; }

    // Opens the camera (none: the standard one) asking for 1280 × 720; the texture id, or nothing.
    QCoro::Task<std::optional<qint64>> initialize(std::optional<QString> deviceId);
    QCoro::Task<Outcome<Done>> startImageStream(FrameCallback onFrame);
    QCoro::Task<void> stopImageStream();
    QCoro::Task<std::optional<QByteArray>> takePicture();
    QCoro::Task<bool> startRecording(bool enableAudio, QString filePath);
    QCoro::Task<std::optional<QString>> stopRecording();
    QCoro::Task<void> dispose();

private:
    void subscribe(FrameCallback onFrame);
    void cancelSubscription();
    void applyInitializeReply(const QVariant &reply);
    // Nothing once the engine is gone: its plug-in went with it, and every call then fails.
    BinaryMessenger *messenger() const;

    // A dialog holding the camera can outlive the window's engine (the window lets it go first).
    QPointer<Engine> _engine;
    std::unique_ptr<EventChannel> _subscription;
    std::optional<qint64> _textureId;
    int _width = 1280;
    int _height = 720;
    bool _disposed = false;
};

} // namespace vesk
