#include "remote_screen_socket.h"

#include "core/log.h"
#include "engine/loopback_connect.h"

#include <QHostAddress>
#include <QTcpSocket>

namespace vesk {

RemoteScreenSocket::RemoteScreenSocket(QObject *parent)
    : QObject(parent)
{ }

RemoteScreenSocket::~RemoteScreenSocket() = default;

QCoro::Task<bool> RemoteScreenSocket::connectToPort(quint16 port)
{
    close();
    QPointer<RemoteScreenSocket> self(this);
    QPointer<QTcpSocket> socket = new QTcpSocket(this);
    _socket = socket;
    const bool connected = co_await connectLoopback(socket, port);
    if (!self || !socket || _socket != socket)
        co_return false;
    if (!connected) {
        logLine("RemoteScreenSocket", QStringLiteral("connect failed: ") + socket->errorString());
        _socket = nullptr;
        socket->deleteLater();
        co_return false;
    }
    connect(socket, &QTcpSocket::readyRead, this, &RemoteScreenSocket::onReadyRead);
    connect(socket, &QTcpSocket::errorOccurred, this, [this, socket](QAbstractSocket::SocketError error) {
        if (error != QAbstractSocket::RemoteHostClosedError && socket)
            logLine("RemoteScreenSocket", QStringLiteral("stream error: ") + socket->errorString());
    });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
        if (_socket != socket)
            return;
        close();
        Q_EMIT streamEnded();
    });
    co_return true;
}

void RemoteScreenSocket::close()
{
    _reassembler.clear();
    if (!_socket)
        return;
    QTcpSocket *socket = _socket;
    _socket = nullptr;
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

bool RemoteScreenSocket::isConnected() const
{
    return _socket && _socket->state() == QAbstractSocket::ConnectedState;
}

void RemoteScreenSocket::onReadyRead()
{
    QPointer<RemoteScreenSocket> self(this);
    QList<QByteArray> frames;
    const bool ok = _reassembler.readFrom(*_socket, frames);
    for (const QByteArray &frame : frames) {
        Q_EMIT frameReceived(frame);
        if (!self)
            return;
    }
    if (!ok) {
        logLine("RemoteScreenSocket",
                QStringLiteral("frame longer than %1 bytes announced; closing")
                    .arg(FrameReassembler::kMaxFrameBytes));
        close();
        Q_EMIT streamEnded();
    }
}

} // namespace vesk
