/*
 * Serves the camera method channel for one engine, dispatching each call by name. A backend is
 * created on first use and opened by "initialize". Its frames go to an external texture for the
 * preview and, while streaming is on and a listener is attached, to the event channel. _opened
 * guards the calls that need an open camera. release() undoes initialize (stream off, backend
 * closed, texture unregistered and deleted) before each reopen, on an accepted dispose and on
 * destruction. Picture and recording results arrive through backend callbacks that answer the
 * original call.
 */
#include "windows_media_camera_plugin.h"

#include "qt_multimedia_camera_backend.h"
#include "runtime/binary_messenger.h"
#include "runtime/engine.h"
#include "runtime/event_channel.h"
#include "runtime/method_channel.h"
#include "runtime/texture_registry.h"

#include <QDebug>

namespace vesk::plugins {

namespace {

WindowsMediaCameraPlugin::BackendFactory &backendFactory()
{
    // Shared by every plug-in instance. It is read when an instance first needs a backend, not
    // when the instance registers.
    static WindowsMediaCameraPlugin::BackendFactory factory;
    return factory;
}

int dimension(const QVariant &value, int fallback)
{
    // Sizes outside 1 … 16384 fall back, as do values that don't convert to a number (toLongLong
    // gives 0). A width of 0 or of 20000 becomes the fallback.
    const qint64 number = value.toLongLong();
    return (number > 0 && number <= 16384) ? int(number) : fallback;
}

} // namespace

void WindowsMediaCameraPlugin::registerWith(const PluginRegistrar &registrar)
{
    // Owned by the engine: it goes with its window.
    new WindowsMediaCameraPlugin(registrar.engine());
}

void WindowsMediaCameraPlugin::setBackendFactory(BackendFactory factory)
{
    // Instances that have already built their backend keep it.
    backendFactory() = std::move(factory);
}

WindowsMediaCameraPlugin::WindowsMediaCameraPlugin(Engine &engine)
    : QObject(&engine)
    , _engine(engine)
    , _methods(std::make_unique<MethodChannel>(kMethodChannel, engine.platformMessenger()))
    , _stream(std::make_unique<EventChannel>(kStreamChannel, engine.platformMessenger()))
{
    _methods->setMethodCallHandler(
        [this](const MethodCall &call, MethodChannel::ResultCallback reply) { handle(call, reply); });
    // Every listen request is accepted, since returning no result means no error. The sink is kept
    // so onFrame can write to it until cancel drops it.
    _stream->setStreamHandler({[this](const QVariant &, std::shared_ptr<EventSink> sink) {
                                   _sink = std::move(sink);
                                   return std::optional<MethodResult>();
                               },
                               [this](const QVariant &) { _sink.reset(); }});
}

WindowsMediaCameraPlugin::~WindowsMediaCameraPlugin()
{
    release();
}

CameraBackend &WindowsMediaCameraPlugin::backend()
{
    if (!_backend) {
        // The factory, when set, replaces the Qt Multimedia backend; frames from whichever backend
        // is built arrive in onFrame.
        _backend = backendFactory() ? backendFactory()() : std::make_unique<QtMultimediaCameraBackend>();
        connect(_backend.get(), &CameraBackend::frameCaptured, this, &WindowsMediaCameraPlugin::onFrame);
    }
    return *_backend;
}

void WindowsMediaCameraPlugin::handle(const MethodCall &call, std::function<void(const MethodResult &)> reply)
{
    const QString &method = call.method;
    const QVariantMap args = call.arguments.toMap();
    if (method == QLatin1String("listDevices")) {
        QVariantList list;
        for (const CameraDeviceInfo &device : backend().devices())
            list.append(
                QVariantMap {{QStringLiteral("id"), device.id}, {QStringLiteral("name"), device.name}});
        reply(MethodResult::success(list));
    } else if (method == QLatin1String("initialize")) {
        reply(initialize(call.arguments));
    } else if (method == QLatin1String("startImageStream")) {
        // Starting the stream needs an open camera, but stopping it does not, so a stop is always
        // accepted.
        if (!_opened) {
            reply(
                MethodResult::error(QStringLiteral("not-initialized"), QStringLiteral("camera is not open")));
            return;
        }
        _streaming = true;
        reply(MethodResult::success());
    } else if (method == QLatin1String("stopImageStream")) {
        _streaming = false;
        reply(MethodResult::success());
    } else if (method == QLatin1String("takePicture")) {
        if (!_opened) {
            reply(
                MethodResult::error(QStringLiteral("not-initialized"), QStringLiteral("camera is not open")));
            return;
        }
        // The reply is answered inside the backend's callback; an empty JPEG means the capture
        // failed.
        backend().takePicture([reply](const QByteArray &jpeg) {
            if (jpeg.isEmpty())
                reply(MethodResult::error(QStringLiteral("capture-failed"), QStringLiteral("no picture")));
            else
                reply(MethodResult::success(jpeg));
        });
    } else if (method == QLatin1String("startRecording")) {
        const QString path = args.value(QStringLiteral("filePath")).toString();
        const bool audio = args.value(QStringLiteral("enableAudio")).toBool();
        // Failures answer success(false), not an error. Thanks to short-circuiting, the backend
        // isn't touched when the camera is closed or the path is empty.
        reply(MethodResult::success(_opened && !path.isEmpty() && backend().startRecording(path, audio)));
    } else if (method == QLatin1String("stopRecording")) {
        // Stopping with no open camera succeeds with a null value, the same answer as a stop that
        // recorded nothing.
        if (!_opened) {
            reply(MethodResult::success());
            return;
        }
        backend().stopRecording([reply](const QString &path) {
            reply(MethodResult::success(path.isEmpty() ? QVariant() : QVariant(path)));
        });
    } else if (method == QLatin1String("dispose")) {
        // A preview releasing a camera that a newer one has replaced leaves the newer one open.
        const QVariant texture = args.value(QStringLiteral("textureId"));
        // After a release _textureId is -1, so a later dispose carrying the old id finds no match
        // and does nothing.
        if (!texture.isValid() || texture.toLongLong() == _textureId)
            release();
        reply(MethodResult::success());
    } else {
        reply(MethodResult::notImplemented());
    }
}

MethodResult WindowsMediaCameraPlugin::initialize(const QVariant &arguments)
{
    const QVariantMap args = arguments.toMap();
    const QSize wanted(dimension(args.value(QStringLiteral("width")), 1280),
                       dimension(args.value(QStringLiteral("height")), 720));
    // Releasing first closes any camera opened earlier and drops its texture, so a second
    // initialize switches cameras instead of stacking them. The backend object itself is reused.
    release();
    // On failure _opened stays false and no texture is registered, so later calls get
    // "not-initialized".
    if (!backend().open(args.value(QStringLiteral("deviceId")).toString(), wanted))
        return MethodResult::error(QStringLiteral("open-failed"),
                                   QStringLiteral("the camera could not be opened"));
    _opened = true;
    _texture = new ExternalTexture(this);
    _textureId = _engine.textures().registerTexture(_texture);
    // The size is read after opening because the backend may not deliver the wanted size; the
    // synthetic one always reports 640 × 480.
    const QSize size = backend().frameSize();
    return MethodResult::success(QVariantMap {{QStringLiteral("textureId"), _textureId},
                                              {QStringLiteral("width"), qint64(size.width())},
                                              {QStringLiteral("height"), qint64(size.height())}});
}

void WindowsMediaCameraPlugin::onFrame(const CameraFrame &frame)
{
    // The preview is updated whenever a texture exists, whatever the streaming flag says.
    if (_texture)
        _texture->setFrame(frame.toImage());
    // The bytes go out as the backend produced them, row padding included; bytesPerRow lets the
    // reader step past it.
    if (_streaming && _sink && _sink->isActive())
        _sink->success(QVariantMap {{QStringLiteral("width"), qint64(frame.width)},
                                    {QStringLiteral("height"), qint64(frame.height)},
                                    {QStringLiteral("bytesPerRow"), qint64(frame.bytesPerRow)},
                                    {QStringLiteral("bytes"), frame.bytes}});
}

void WindowsMediaCameraPlugin::release()
{
    _streaming = false;
    // close() is called only on a camera that was opened, and no backend is created just to close
    // it.
    if (_opened && _backend)
        _backend->close();
    _opened = false;
    if (_texture) {
        _engine.textures().unregisterTexture(_textureId);
        // Deleting the texture also nulls the QPointer, so onFrame stops painting into it.
        delete _texture;
    }
    _textureId = -1;
}

} // namespace vesk::plugins
