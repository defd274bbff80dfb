/*
 * Pairs a LoopbackSocket with a FrameReassembler. connectToPort opens the link and wires up
 * reading, error logging and end-of-stream handling. onReadyRead drains the socket into whole
 * frames and emits each one. close resets both parts, so a later connect starts from an empty
 * buffer.
 */
#include "remote_screen_socket.h"

#include "core/log.h"

#include <QHostAddress>
#include <QTcpSocket>

namespace vesk {

RemoteScreenSocket::RemoteScreenSocket(QObject *parent)
    : QObject(parent)
{ }

RemoteScreenSocket::~RemoteScreenSocket() = default;

QCoro::Task<bool> RemoteScreenSocket::connectToPort(quint16 port)
{
    // Cleared before the await so that partial bytes from an earlier connection are never joined
    // to the new stream.
    _reassembler.clear();
    QPointer<RemoteScreenSocket> self(this);
    QTcpSocket *socket = co_await _link.open(port);
    if (!self || !socket)
        co_return false;
    connect(socket, &QTcpSocket::readyRead, this, &RemoteScreenSocket::onReadyRead);
    connect(socket, &QTcpSocket::errorOccurred, this, [socket](QAbstractSocket::SocketError error) {
        // An orderly close by the engine is not logged as an error; the disconnected handler
        // reports it instead.
        if (error != QAbstractSocket::RemoteHostClosedError)
            logLine("RemoteScreenSocket", QStringLiteral("stream error: ") + socket->errorString());
    });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
        // A disconnect from a socket that was replaced or closed meanwhile must not close the
        // current one.
        if (!_link.holds(socket))
            return;
        close();
        Q_EMIT streamEnded();
    });
    co_return true;
}

void RemoteScreenSocket::close()
{
    _reassembler.clear();
    _link.close();
}

void RemoteScreenSocket::onReadyRead()
{
    QPointer<RemoteScreenSocket> self(this);
    QList<QByteArray> frames;
    const bool ok = _reassembler.readFrom(*_link.socket(), frames);
    for (const QByteArray &frame : frames) {
        Q_EMIT frameReceived(frame);
        // A receiver may destroy this object during the emit, so no member is touched after that.
        if (!self)
            return;
    }
    // Frames completed before the oversized header have already been delivered; only then is the
    // stream ended.
    if (!ok) {
        logLine("RemoteScreenSocket",
                QStringLiteral("frame longer than %1 bytes announced; closing")
                    .arg(FrameReassembler::kMaxFrameBytes));
        close();
        Q_EMIT streamEnded();
    }
}

} // namespace vesk
