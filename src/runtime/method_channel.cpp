/*
 * Sends and answers method calls over a BinaryMessenger. A call travels as [method, arguments],
 * and a result as a list envelope: [0, value], [1, code, message, details], or [2] for not
 * implemented. invokeMethod encodes the call, sends it and decodes the reply for its callback.
 * setMethodCallHandler installs a messenger handler that decodes calls and encodes whatever result
 * the handler passes back. A null reply means no handler answered and becomes a
 * "channel-unavailable" error.
 */
#include "method_channel.h"

#include "binary_messenger.h"
#include "standard_codec.h"

#include <QTimer>

namespace vesk {

namespace {

enum Envelope : qint64 { SuccessEnvelope = 0, ErrorEnvelope = 1, NotImplementedEnvelope = 2 };

} // namespace

MethodChannel::MethodChannel(QString name, BinaryMessenger *messenger)
    : _name(std::move(name))
    , _messenger(messenger)
{ }

MethodChannel::~MethodChannel()
{
    if (_ownsHandler && _messenger)
        _messenger->setMessageHandler(_name, {});
}

QByteArray MethodChannel::encodeCall(const QString &method, const QVariant &arguments)
{
    // An encoding failure yields an empty array, which invokeMethod reports as a codec-error.
    return StandardCodec::encode(QVariantList {method, arguments}).value_or(QByteArray());
}

std::optional<MethodCall> MethodChannel::decodeCall(const QByteArray &bytes)
{
    const auto value = StandardCodec::decode(bytes);
    // Anything but a two-element list starting with a string counts as malformed, so the handler
    // never sees a half-decoded call.
    if (!value || value->typeId() != QMetaType::QVariantList)
        return std::nullopt;
    const QVariantList list = value->toList();
    if (list.size() != 2 || list[0].typeId() != QMetaType::QString)
        return std::nullopt;
    return MethodCall {list[0].toString(), list[1]};
}

QByteArray MethodChannel::encodeResult(const MethodResult &result)
{
    QVariantList envelope;
    switch (result.kind) {
    case MethodResult::Kind::Success:
        envelope = {SuccessEnvelope, result.value};
        break;
    case MethodResult::Kind::Error:
        envelope = {ErrorEnvelope, result.errorCode, result.errorMessage, result.errorDetails};
        break;
    case MethodResult::Kind::NotImplemented:
        envelope = {NotImplementedEnvelope};
        break;
    }
    if (auto bytes = StandardCodec::encode(envelope))
        return *bytes;
    // A result value the codec can't encode still answers the caller, as a codec-error.
    return *StandardCodec::encode(QVariantList {
        ErrorEnvelope, QStringLiteral("codec-error"), QStringLiteral("result cannot be encoded"), {}});
}

MethodResult MethodChannel::decodeResult(const QString &channel, const QByteArray &bytes)
{
    // A null array comes from a channel with no handler, a peer that is gone, or a handler that
    // dropped its reply unanswered.
    if (bytes.isNull())
        return MethodResult::error(QStringLiteral("channel-unavailable"),
                                   QStringLiteral("no handler answered on channel %1").arg(channel));
    const auto value = StandardCodec::decode(bytes);
    const QVariantList list = value ? value->toList() : QVariantList();
    // The kind must be a 64-bit integer; an undecodable reply, or a kind of any other type, counts
    // as malformed.
    if (list.isEmpty() || list[0].typeId() != QMetaType::LongLong)
        return MethodResult::error(QStringLiteral("codec-error"),
                                   QStringLiteral("malformed reply on channel %1").arg(channel));
    switch (list[0].toLongLong()) {
    case SuccessEnvelope:
        return MethodResult::success(list.value(1));
    case ErrorEnvelope:
        return MethodResult::error(list.value(1).toString(), list.value(2).toString(), list.value(3));
    case NotImplementedEnvelope:
        return MethodResult::notImplemented();
    default:
        return MethodResult::error(QStringLiteral("codec-error"),
                                   QStringLiteral("unknown reply kind on channel %1").arg(channel));
    }
}

void MethodChannel::invokeMethod(const QString &method, const QVariant &arguments,
                                 ResultCallback onResult) const
{
    const QString channel = _name;
    const QByteArray message = encodeCall(method, arguments);
    if (message.isEmpty() || !_messenger) {
        if (onResult) {
            const auto result = message.isEmpty()
                ? MethodResult::error(QStringLiteral("codec-error"),
                                      QStringLiteral("arguments of %1 cannot be encoded").arg(method))
                : MethodResult::error(QStringLiteral("channel-unavailable"),
                                      QStringLiteral("messenger of channel %1 is gone").arg(channel));
            // Failures found before sending are still reported on a later turn, so the callback
            // never runs inside invokeMethod, just like replies that come through the messenger.
            QTimer::singleShot(0, [onResult, result] { onResult(result); });
        }
        return;
    }
    // The channel name is copied into the reply callback, so error messages can name it even if
    // this channel object is gone by then.
    _messenger->send(channel, message, [channel, onResult](const QByteArray &reply) {
        if (onResult)
            onResult(decodeResult(channel, reply));
    });
}

void MethodChannel::setMethodCallHandler(Handler handler)
{
    if (!_messenger)
        return;
    // An empty handler clears both the messenger's handler and this channel's ownership of it.
    _ownsHandler = bool(handler);
    if (!handler) {
        _messenger->setMessageHandler(_name, {});
        return;
    }
    _messenger->setMessageHandler(
        _name, [handler = std::move(handler)](const QByteArray &message, BinaryMessenger::Reply reply) {
            const auto call = decodeCall(message);
            if (!call) {
                reply(encodeResult(
                    MethodResult::error(QStringLiteral("codec-error"), QStringLiteral("malformed call"))));
                return;
            }
            // If the handler never calls its reply, the messenger answers null and the caller sees
            // channel-unavailable.
            handler(*call, [reply](const MethodResult &result) { reply(encodeResult(result)); });
        });
}

} // namespace vesk
