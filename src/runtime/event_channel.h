#pragma once

#include "method_result.h"

#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

namespace vesk {

class BinaryMessenger;

// Where a stream's producer writes its events; safe to keep after the listener has gone.
class EventSink
{
public:
    EventSink(QString channel, BinaryMessenger *messenger);

    void success(const QVariant &event);
    void error(const QString &code, const QString &message, const QVariant &details = {});
    void endOfStream();
    bool isActive() const { return _active && _messenger; }

private:
    friend class EventChannel;
    void send(const QVariantList &envelope);

    QString _channel;
    QPointer<BinaryMessenger> _messenger;
    bool _active = true;
};

// A stream of events from native code to app code. The producer side installs a stream handler; the
// app side listens with arguments and receives every event until it cancels or the stream ends.
class EventChannel
{
public:
    struct StreamHandler
    {
        // Returning an error refuses the listen request.
        std::function<std::optional<MethodResult>(const QVariant &arguments, std::shared_ptr<EventSink> sink)>
            onListen;
        std::function<void(const QVariant &arguments)> onCancel;
    };
    struct Listener
    {
        std::function<void(const QVariant &event)> onEvent;
        std::function<void(const MethodResult &error)> onError;
        std::function<void()> onDone;
    };

    EventChannel(QString name, BinaryMessenger *messenger);
    ~EventChannel();
    EventChannel(const EventChannel &) = delete;
    EventChannel &operator=(const EventChannel &) = delete;

    void setStreamHandler(StreamHandler handler);
    void listen(const QVariant &arguments, Listener listener);
    void cancel(const QVariant &arguments = {});

private:
    QString _name;
    QPointer<BinaryMessenger> _messenger;
    std::shared_ptr<EventSink> _sink;
    bool _listening = false;
    bool _producing = false;
};

} // namespace vesk
