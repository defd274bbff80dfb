/*
 * Talks to the camera plug-in over a method channel and a frame event channel, all through
 * messenger(), which is null once the engine is gone. initialize stores the texture id and frame
 * size the plug-in reports, and startImageStream subscribes to the stream, parsing each event with
 * that size as fallback. At most one subscription exists; stop, dispose and destruction cancel it.
 * dispose runs once and names its camera by texture id.
 */
#include "windows_media_camera.h"

#include "core/log.h"
#include "core/method_call_awaiter.h"
#include "runtime/binary_messenger.h"
#include "runtime/engine.h"
#include "runtime/event_channel.h"

#include <QPointer>

namespace vesk {

namespace {

QString methodName(const char *name)
{
    return QString::fromLatin1(name);
}

// deviceId is left out when none is given; the size goes as 64-bit integers.
QVariantMap initializeArguments(const std::optional<QString> &deviceId)
{
    QVariantMap args;
    if (deviceId)
        args.insert(QStringLiteral("deviceId"), *deviceId);
    args.insert(QStringLiteral("width"), qint64(1280));
    args.insert(QStringLiteral("height"), qint64(720));
    return args;
}

QVariantMap recordingArguments(const QString &filePath, bool enableAudio)
{
    return {{QStringLiteral("filePath"), filePath}, {QStringLiteral("enableAudio"), enableAudio}};
}

// The plug-in may answer with raw bytes or a list of integers; a list is run through the frame
// parser by wrapping it as a map's "bytes", and only the bytes are kept, the zero size going
// unused.
std::optional<QByteArray> pictureBytes(const QVariant &reply)
{
    if (reply.typeId() == QMetaType::QByteArray)
        return reply.toByteArray();
    if (reply.typeId() == QMetaType::QVariantList) {
        if (const auto frame
            = WindowsMediaCameraFrame::fromEvent(QVariantMap {{QStringLiteral("bytes"), reply}}, 0, 0))
            return frame->bytes;
    }
    return std::nullopt;
}

QString failureText(const MethodResult &result)
{
    // A plug-in without the method gets a fixed text; any other failure reads as "code: message".
    if (result.isNotImplemented())
        return QStringLiteral("startImageStream não implementado");
    return result.errorCode + QStringLiteral(": ") + result.errorMessage;
}

} // namespace

WindowsMediaCamera::WindowsMediaCamera(Engine &engine, QObject *parent)
    : QObject(parent)
    , _engine(&engine)
{ }

WindowsMediaCamera::~WindowsMediaCamera()
{
    cancelSubscription();
}

BinaryMessenger *WindowsMediaCamera::messenger() const
{
    return _engine ? _engine->appMessenger() : nullptr;
}

QCoro::Task<QList<WindowsMediaCameraDevice>> WindowsMediaCamera::listDevices(Engine &engine)
{
    // Static and given the engine directly, as no camera object exists yet; a failed call gives an
    // empty list and entries that are not maps are skipped.
    const MethodResult reply
        = co_await awaitMethod(engine.appMessenger(), kMethodChannel, methodName("listDevices"));
    QList<WindowsMediaCameraDevice> devices;
    if (!reply.isSuccess())
        co_return devices;
    const QVariantList list = reply.value.toList();
    for (const QVariant &entry : list) {
        if (entry.typeId() == QMetaType::QVariantMap)
            devices.append(WindowsMediaCameraDevice::fromMap(entry.toMap()));
    }
    co_return devices;
}

QCoro::Task<std::optional<qint64>> WindowsMediaCamera::initialize(std::optional<QString> deviceId)
{
    QPointer<WindowsMediaCamera> self(this);
    const MethodResult reply = co_await awaitMethod(messenger(), kMethodChannel, methodName("initialize"),
                                                    initializeArguments(deviceId));
    // The camera can be deleted while the call is pending; then none of its members are touched.
    if (!self)
        co_return std::nullopt;
    if (!reply.isSuccess()) {
        // A failed open clears any texture id left from an earlier open.
        _textureId.reset();
        co_return std::nullopt;
    }
    applyInitializeReply(reply.value);
    co_return _textureId;
}

void WindowsMediaCamera::applyInitializeReply(const QVariant &reply)
{
    const QVariantMap map = reply.toMap();
    const QVariant texture = map.value(QStringLiteral("textureId"));
    // Only integer types count as a texture id; any other type clears it.
    if (texture.typeId() == QMetaType::LongLong || texture.typeId() == QMetaType::Int)
        _textureId = texture.toLongLong();
    else
        _textureId.reset();
    const QVariant width = map.value(QStringLiteral("width"));
    const QVariant height = map.value(QStringLiteral("height"));
    // A missing, non-numeric or non-positive size falls back to 1280 × 720, e.g. width 0 gives
    // 1280; these are the sizes frames without their own fall back to.
    _width = width.canConvert<qint64>() && width.toLongLong() > 0 ? int(width.toLongLong()) : 1280;
    _height = height.canConvert<qint64>() && height.toLongLong() > 0 ? int(height.toLongLong()) : 720;
}

QCoro::Task<Outcome<Done>> WindowsMediaCamera::startImageStream(FrameCallback onFrame)
{
    QPointer<WindowsMediaCamera> self(this);
    const MethodResult reply
        = co_await awaitMethod(messenger(), kMethodChannel, methodName("startImageStream"));
    if (!reply.isSuccess())
        co_return Outcome<Done>::failure(failureText(reply));
    if (!self)
        co_return Outcome<Done>::success(Done {});
    subscribe(std::move(onFrame));
    co_return Outcome<Done>::success(Done {});
}

void WindowsMediaCamera::subscribe(FrameCallback onFrame)
{
    // Any earlier stream is cancelled first, so at most one handler feeds frames.
    cancelSubscription();
    _subscription = std::make_unique<EventChannel>(kStreamChannel, messenger());
    QPointer<WindowsMediaCamera> self(this);
    _subscription->listen(
        {},
        {[self, onFrame](const QVariant &event) {
             if (!self)
                 return;
             // The size is read at each event, so a later initialize changes the fallback; events
             // that do not parse are dropped without a log.
             if (const auto frame = WindowsMediaCameraFrame::fromEvent(event, self->_width, self->_height))
                 onFrame(*frame);
         },
         [](const MethodResult &error) {
             // Stream errors are only logged; no caller hears of them.
             logLine("WindowsMediaCamera", QStringLiteral("frame stream error: %1").arg(error.errorMessage));
         },
         {}});
}

void WindowsMediaCamera::cancelSubscription()
{
    if (_subscription)
        _subscription->cancel();
    _subscription.reset();
}

QCoro::Task<void> WindowsMediaCamera::stopImageStream()
{
    // The local handler is cancelled and dropped before the call goes out, not after the plug-in
    // answers.
    cancelSubscription();
    co_await awaitMethod(messenger(), kMethodChannel, methodName("stopImageStream"));
}

QCoro::Task<std::optional<QByteArray>> WindowsMediaCamera::takePicture()
{
    const MethodResult reply = co_await awaitMethod(messenger(), kMethodChannel, methodName("takePicture"));
    if (!reply.isSuccess())
        co_return std::nullopt;
    co_return pictureBytes(reply.value);
}

QCoro::Task<bool> WindowsMediaCamera::startRecording(bool enableAudio, QString filePath)
{
    const MethodResult reply = co_await awaitMethod(messenger(), kMethodChannel, methodName("startRecording"),
                                                    recordingArguments(filePath, enableAudio));
    // A success whose value is not the boolean true still counts as not started.
    co_return reply.isSuccess() && reply.value.typeId() == QMetaType::Bool &&reply.value.toBool();
}

QCoro::Task<std::optional<QString>> WindowsMediaCamera::stopRecording()
{
    const MethodResult reply = co_await awaitMethod(messenger(), kMethodChannel, methodName("stopRecording"));
    // A success without a string path gives nothing, so the controller falls back on its own path.
    if (!reply.isSuccess() || reply.value.typeId() != QMetaType::QString)
        co_return std::nullopt;
    co_return reply.value.toString();
}

QCoro::Task<void> WindowsMediaCamera::dispose()
{
    // Once: the plug-in holds one camera per window, so a late second release would close the camera
    // a newer preview has opened meanwhile.
    if (_disposed)
        co_return;
    _disposed = true;
    cancelSubscription();
    // The engine took its plug-in, and the camera with it.
    if (!_engine)
        co_return;
    // Names the camera it opened: a newer preview may have opened another one since.
    QVariantMap arguments;
    if (_textureId)
        arguments.insert(QString::fromLatin1("textureId"), *std::exchange(_textureId, std::nullopt));
    // Both sent at once, so nothing another preview sends can come between them.
    MethodChannel(kMethodChannel, messenger()).invokeMethod(methodName("stopImageStream"), QVariant());
    co_await awaitMethod(messenger(), kMethodChannel, methodName("dispose"), arguments);
}

} // namespace vesk
