#pragma once

#include "engine/loopback_socket.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QObject>
#include <deque>

class QTcpSocket;

namespace vesk {

// Sends the local camera's raw frames to the call engine's camera port, length-prefixed. Writes never
// wait; when the engine falls behind by more than two frames, new frames are skipped instead of
// letting the send buffer grow without bound.
class CameraPushSocket : public QObject
{
    Q_OBJECT

public:
    static constexpr int kMaxUnsentFrames = 2;

    explicit CameraPushSocket(QObject *parent = nullptr);
    ~CameraPushSocket() override;

    QCoro::Task<bool> connectToPort(quint16 port);
    // False when the frame was dropped: not connected, or the engine is behind.
    bool pushFrame(const QByteArray &payload);
    void close();
    bool isConnected() const { return _link.isConnected(); }
    int unsentFrames() const { return int(_unsent.size()); }

private:
    void onBytesWritten(qint64 bytes);

    LoopbackSocket _link {*this, "CameraPushSocket"};
    // Bytes still to be written for each queued frame, oldest first.
    std::deque<qint64> _unsent;
};

} // namespace vesk
