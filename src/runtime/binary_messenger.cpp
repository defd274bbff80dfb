/*
 * Carries byte messages between the two sides of a window's pipe. send() queues the message on the
 * event loop and, on that turn, hands it to the peer's handler for the channel. Each delivered
 * reply goes through a shared ReplyOnce, so it fires at most once, and with a null array if the
 * handler drops it.
 */
#include "binary_messenger.h"

#include <QPointer>
#include <memory>

namespace vesk {

namespace {

// Makes sure a handler that drops its reply without answering still releases the caller: the first
// answer wins, and losing the last copy of the reply unanswered answers "unhandled".
class ReplyOnce
{
public:
    explicit ReplyOnce(BinaryMessenger::Reply reply)
        : _reply(std::move(reply))
    { }
    ~ReplyOnce() { answer(QByteArray()); }
    void answer(const QByteArray &bytes)
    {
        if (_reply) {
            // _reply is emptied before the call, so a later answer made from inside reply(), or
            // from the destructor, does nothing.
            auto reply = std::move(_reply);
            _reply = nullptr;
            reply(bytes);
        }
    }

private:
    BinaryMessenger::Reply _reply;
};

} // namespace

BinaryMessenger::BinaryMessenger(QObject *parent)
    : QObject(parent)
{ }

void BinaryMessenger::send(const QString &channel, const QByteArray &message, Reply onReply)
{
    // The peer is watched, so a peer destroyed before the queued turn yields a null reply instead
    // of a dangling call.
    QPointer<BinaryMessenger> peer(_peer);
    QMetaObject::invokeMethod(
        this,
        [peer, channel, message, onReply = std::move(onReply)]() mutable {
            if (peer)
                peer->deliver(channel, message, std::move(onReply));
            else if (onReply)
                onReply(QByteArray());
        },
        Qt::QueuedConnection);
}

void BinaryMessenger::setMessageHandler(const QString &channel, Handler handler)
{
    if (handler)
        _handlers.insert(channel, std::move(handler));
    else
        _handlers.remove(channel);
}

void BinaryMessenger::deliver(const QString &channel, const QByteArray &message, Reply onReply)
{
    const auto handler = _handlers.value(channel);
    if (!handler) {
        if (onReply)
            onReply(QByteArray());
        return;
    }
    auto once = std::make_shared<ReplyOnce>(std::move(onReply));
    handler(message,
            [once](const QByteArray &reply) { once->answer(reply.isNull() ? QByteArray("") : reply); });
}

Messenger::Messenger(QObject *parent)
    : QObject(parent)
{
    _app.setPeer(&_platform);
    _platform.setPeer(&_app);
}

} // namespace vesk
