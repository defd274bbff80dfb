/*
 * Holds one loopback QTcpSocket on behalf of a QObject owner. open closes any previous socket,
 * creates a new child of the owner and awaits connectLoopback. close cuts the owner's connections,
 * aborts the socket and schedules its deletion. Callers use holds() to tell the current socket
 * from a replaced one whose signals still arrive.
 */
#include "loopback_socket.h"

#include "core/log.h"
#include "engine/loopback_connect.h"

#include <QTcpSocket>

namespace vesk {

namespace {

void logConnectFailure(const char *tag, const QTcpSocket &socket)
{
    logLine(tag, QStringLiteral("connect failed: ") + socket.errorString());
}

} // namespace

LoopbackSocket::LoopbackSocket(QObject &owner, const char *logTag)
    : _owner(owner)
    , _logTag(logTag)
{ }

QCoro::Task<QTcpSocket *> LoopbackSocket::open(quint16 port)
{
    close();
    // This lives inside its owner: while the owner is there, so is this.
    QPointer<QObject> owner(&_owner);
    QPointer<QTcpSocket> socket = new QTcpSocket(&_owner);
    _socket = socket;
    const bool connected = co_await connectLoopback(socket, port);
    // During the await the owner, and with it this object, may have been destroyed, the socket
    // deleted, or _socket replaced by another open or close. The owner check comes first so that
    // _socket is not read after destruction.
    if (!owner || !socket || _socket != socket)
        co_return nullptr;
    if (!connected) {
        logConnectFailure(_logTag, *socket);
        close();
        co_return nullptr;
    }
    co_return socket.data();
}

void LoopbackSocket::close()
{
    if (!_socket)
        return;
    QTcpSocket *socket = _socket;
    // _socket is cleared and the owner's connections are cut before abort(), which can emit
    // disconnected. deleteLater is used because close runs from the socket's own disconnected
    // handler in RemoteScreenSocket.
    _socket = nullptr;
    socket->disconnect(&_owner);
    socket->abort();
    socket->deleteLater();
}

QTcpSocket *LoopbackSocket::socket() const
{
    return _socket;
}

bool LoopbackSocket::holds(const QTcpSocket *socket) const
{
    return socket && _socket == socket;
}

bool LoopbackSocket::isConnected() const
{
    return _socket && _socket->state() == QAbstractSocket::ConnectedState;
}

} // namespace vesk
