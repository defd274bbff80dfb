#pragma once

#include "engine/frame_reassembler.h"
#include "engine/loopback_socket.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QObject>

class QTcpSocket;

namespace vesk {

// Reads the still images the call engine serves on a loopback port, one encoded image per frame.
// Several readers may be connected to the same port; the engine sends every frame to each.
class RemoteScreenSocket : public QObject
{
    Q_OBJECT

public:
    explicit RemoteScreenSocket(QObject *parent = nullptr);
    ~RemoteScreenSocket() override;

    // Connects to 127.0.0.1:`port`; false (after a log line) when nothing accepts there.
    QCoro::Task<bool> connectToPort(quint16 port);
    // Drops the connection; frameReceived stays usable for a later owner decision.
    void close();
    bool isConnected() const { return _link.isConnected(); }

Q_SIGNALS:
    void frameReceived(const QByteArray &payload);
    // The engine ended the stream, or a frame broke the framing.
    void streamEnded();

private:
    void onReadyRead();

    LoopbackSocket _link {*this, "RemoteScreenSocket"};
    FrameReassembler _reassembler;
};

} // namespace vesk
