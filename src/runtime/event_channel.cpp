/*
 * Carries a stream of events over one channel in list envelopes: [0, event], [1, code, message,
 * details], and [3] for the end. The producer side answers "listen" and "cancel" method calls by
 * creating or dropping an EventSink. The listening side installs a handler for incoming envelopes,
 * then sends "listen" through a temporary MethodChannel. A sink stops sending once deactivated: on
 * a new listen, a cancel, a refusal, the end of the stream or the channel's destruction.
 */
#include "event_channel.h"

#include "binary_messenger.h"
#include "method_channel.h"
#include "standard_codec.h"

namespace vesk {

namespace {

enum EventEnvelope : qint64 { Event = 0, Error = 1, End = 3 };

} // namespace

EventSink::EventSink(QString channel, BinaryMessenger *messenger)
    : _channel(std::move(channel))
    , _messenger(messenger)
{ }

void EventSink::success(const QVariant &event)
{
    send({Event, event});
}

void EventSink::error(const QString &code, const QString &message, const QVariant &details)
{
    send({Error, code, message, details});
}

void EventSink::endOfStream()
{
    send({End});
    _active = false;
}

void EventSink::send(const QVariantList &envelope)
{
    // Events written after deactivation are dropped silently, and nothing is sent once the
    // messenger is gone.
    if (!isActive())
        return;
    // An event the codec can't encode still reaches the listener, as a codec-error rather than
    // nothing.
    if (const auto bytes = StandardCodec::encode(envelope))
        _messenger->send(_channel, *bytes);
    else
        _messenger->send(
            _channel,
            *StandardCodec::encode(QVariantList {
                Error, QStringLiteral("codec-error"), QStringLiteral("event cannot be encoded"), {}}));
}

EventChannel::EventChannel(QString name, BinaryMessenger *messenger)
    : _name(std::move(name))
    , _messenger(messenger)
{ }

EventChannel::~EventChannel()
{
    // Destroying either side ends its role: a listener cancels, a producer removes its handler,
    // and a sink still held elsewhere goes inactive.
    if (_listening)
        cancel();
    if (_producing && _messenger)
        _messenger->setMessageHandler(_name, {});
    if (_sink)
        _sink->_active = false;
}

void EventChannel::setStreamHandler(StreamHandler handler)
{
    if (!_messenger)
        return;
    _producing = true;
    QPointer<BinaryMessenger> messenger = _messenger;
    const QString name = _name;
    _messenger->setMessageHandler(
        _name, [this, handler, messenger, name](const QByteArray &message, BinaryMessenger::Reply reply) {
            const auto call = MethodChannel::decodeCall(message);
            if (!call) {
                reply(MethodChannel::encodeResult(MethodResult::error(
                    QStringLiteral("codec-error"), QStringLiteral("malformed stream request"))));
                return;
            }
            if (call->method == QLatin1String("listen")) {
                // A second listen retires the first sink, so only the newest listener's sink
                // sends.
                if (_sink)
                    _sink->_active = false;
                _sink = std::make_shared<EventSink>(name, messenger);
                const auto refused
                    = handler.onListen ? handler.onListen(call->arguments, _sink) : std::nullopt;
                // A refused listen leaves an inactive sink, so any events the producer still
                // writes to it are dropped.
                if (refused)
                    _sink->_active = false;
                reply(MethodChannel::encodeResult(refused.value_or(MethodResult::success())));
            } else if (call->method == QLatin1String("cancel")) {
                if (_sink)
                    _sink->_active = false;
                _sink.reset();
                if (handler.onCancel)
                    handler.onCancel(call->arguments);
                reply(MethodChannel::encodeResult(MethodResult::success()));
            } else {
                reply(MethodChannel::encodeResult(MethodResult::notImplemented()));
            }
        });
}

void EventChannel::listen(const QVariant &arguments, Listener listener)
{
    if (!_messenger)
        return;
    _listening = true;
    // The event handler is in place before the listen request goes out, so events sent once the
    // producer accepts find it.
    _messenger->setMessageHandler(_name, [listener](const QByteArray &message, BinaryMessenger::Reply) {
        const QVariantList envelope = StandardCodec::decode(message).value_or(QVariant()).toList();
        // An undecodable or empty envelope gives kind -1. Like any unknown kind, it reaches
        // onError as a malformed event.
        const qint64 kind = envelope.isEmpty() ? -1 : envelope[0].toLongLong();
        if (kind == Event && listener.onEvent)
            listener.onEvent(envelope.value(1));
        else if (kind == End && listener.onDone)
            listener.onDone();
        else if (kind != Event && kind != End && listener.onError)
            listener.onError(
                kind == Error
                    ? MethodResult::error(envelope.value(1).toString(), envelope.value(2).toString(),
                                          envelope.value(3))
                    : MethodResult::error(QStringLiteral("codec-error"), QStringLiteral("malformed event")));
    });
    MethodChannel(_name, _messenger)
        .invokeMethod(QStringLiteral("listen"), arguments, [listener](const MethodResult &result) {
            // Only a refused or failed listen is reported; acceptance is silent.
            if (!result.isSuccess() && listener.onError)
                listener.onError(result);
        });
}

void EventChannel::cancel(const QVariant &arguments)
{
    if (!_listening || !_messenger)
        return;
    _listening = false;
    // Removing the handler first drops any events still in flight after the cancel.
    _messenger->setMessageHandler(_name, {});
    MethodChannel(_name, _messenger).invokeMethod(QStringLiteral("cancel"), arguments);
}

} // namespace vesk
