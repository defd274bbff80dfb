#pragma once

#include "camera_backend.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

namespace vesk {
class Engine;
class EventChannel;
class EventSink;
class ExternalTexture;
class MethodChannel;
class PluginRegistrar;
struct MethodCall;
struct MethodResult;
} // namespace vesk

namespace vesk::plugins {

// The camera plug-in's native side on one window's engine. Methods on
// "quenbrisolt.zorp/windows_media_camera": "listDevices", "initialize", "startImageStream",
// "stopImageStream", "takePicture", "startRecording", "stopRecording", "dispose"; frames as maps
// ("width", "height", "bytesPerRow", "bytes") on the ".../stream" event channel while streaming. The
// preview is published as an external texture of the engine.
class WindowsMediaCameraPlugin : public QObject
{
    Q_OBJECT

public:
    using BackendFactory = std::function<std::unique_ptr<CameraBackend>()>;
    static inline const QString kMethodChannel = QStringLiteral("quenbrisolt.zorp/windows_media_camera");
    static inline const QString kStreamChannel
        = QStringLiteral("quenbrisolt.zorp/windows_media_camera/stream");

    static void registerWith(const PluginRegistrar &registrar);
    // Which camera engines registered from now on use; the system's cameras unless set.
    static void setBackendFactory(BackendFactory factory);

    ~WindowsMediaCameraPlugin() override;

private:
    explicit WindowsMediaCameraPlugin(Engine &engine);
    void handle(const MethodCall &call, std::function<void(const MethodResult &)> reply);
    CameraBackend &backend();
    MethodResult initialize(const QVariant &arguments);
    void onFrame(const CameraFrame &frame);
    void release();

    Engine &_engine;
    std::unique_ptr<MethodChannel> _methods;
    std::unique_ptr<EventChannel> _stream;
    std::shared_ptr<EventSink> _sink;
    std::unique_ptr<CameraBackend> _backend;
    QPointer<ExternalTexture> _texture;
    qint64 _textureId = -1;
    bool _opened = false;
    bool _streaming = false;
};

} // namespace vesk::plugins
