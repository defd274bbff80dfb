#pragma once

#include <QByteArray>
#include <QObject>
#include <functional>

class QTimer;

namespace vesk::fakes {

class FakeFrameServer;

// One image stream the fake engine serves on a loopback frame port: a new reader gets a frame at once,
// then every reader one each `intervalMs`. Frames are made only while someone reads, so a stream
// nobody watches costs nothing.
class FakeRemoteStream : public QObject
{
public:
    using Producer = std::function<QByteArray()>;

    FakeRemoteStream(Producer produce, int intervalMs, QObject *parent = nullptr);
    ~FakeRemoteStream() override;

    bool listen();
    quint16 port() const;
    // Frames made so far (each sent to every reader connected then).
    qint64 framesMade() const { return _made; }

private:
    void send();
    void tick();

    FakeFrameServer *_server;
    QTimer *_timer;
    Producer _produce;
    qint64 _made = 0;
};

} // namespace vesk::fakes
