#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <functional>

namespace vesk {

// One side of a window's message pipe. A message sent on one side reaches the handler that the other
// side registered for the channel, on the next turn of the event loop. The reply is a null byte array
// when nobody handles the channel, so the caller fails at once instead of waiting forever.
class BinaryMessenger : public QObject
{
    Q_OBJECT

public:
    using Reply = std::function<void(const QByteArray &reply)>;
    using Handler = std::function<void(const QByteArray &message, Reply reply)>;

    explicit BinaryMessenger(QObject *parent = nullptr);

    void send(const QString &channel, const QByteArray &message, Reply onReply = {});
    void setMessageHandler(const QString &channel, Handler handler);
    bool hasMessageHandler(const QString &channel) const { return _handlers.contains(channel); }

    // Set once by Messenger: the side whose handlers receive what this side sends.
    void setPeer(BinaryMessenger *peer) { _peer = peer; }

private:
    void deliver(const QString &channel, const QByteArray &message, Reply onReply);

    QHash<QString, Handler> _handlers;
    BinaryMessenger *_peer = nullptr;
};

// The pipe between a window's app code and the native plug-ins that serve it.
class Messenger : public QObject
{
    Q_OBJECT

public:
    explicit Messenger(QObject *parent = nullptr);

    BinaryMessenger *appSide() { return &_app; }
    BinaryMessenger *platformSide() { return &_platform; }

private:
    BinaryMessenger _app;
    BinaryMessenger _platform;
};

} // namespace vesk
