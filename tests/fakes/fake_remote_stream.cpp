/*
 * Couples a frame server, a timer and a producer function. Each new connection triggers an
 * immediate frame and starts the timer. Each tick produces one frame broadcast to all readers. The
 * timer stops at the first tick that finds no connected client.
 */
#include "fake_remote_stream.h"

#include "fake_frame_server.h"

#include <QTimer>

namespace vesk::fakes {

FakeRemoteStream::FakeRemoteStream(Producer produce, int intervalMs, QObject *parent)
    : QObject(parent)
    , _server(new FakeFrameServer(this))
    , _timer(new QTimer(this))
    , _produce(std::move(produce))
{
    _timer->setInterval(intervalMs);
    connect(_timer, &QTimer::timeout, this, &FakeRemoteStream::tick);
    connect(_server, &FakeFrameServer::clientConnected, this, [this] {
        send();
        _timer->start();
    });
}

FakeRemoteStream::~FakeRemoteStream() = default;

bool FakeRemoteStream::listen()
{
    return _server->listen();
}

quint16 FakeRemoteStream::port() const
{
    return _server->port();
}

void FakeRemoteStream::send()
{
    // Counted once per produced frame, however many readers receive it.
    ++_made;
    _server->broadcastFrame(_produce());
}

void FakeRemoteStream::tick()
{
    if (_server->clientCount() == 0) {
        _timer->stop();
        return;
    }
    send();
}

} // namespace vesk::fakes
