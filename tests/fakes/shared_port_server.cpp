#include "shared_port_server.h"

#include <QTcpSocket>
#include <QWebSocketServer>

namespace vesk::fakes {

namespace {

// Requests whose head grows past this without ending are not ours to wait for.
constexpr qint64 kMaxHead = 64 * 1024;

} // namespace

SharedPortServer::SharedPortServer(QWebSocketServer *sockets, QObject *parent)
    : QTcpServer(parent)
    , _sockets(sockets)
{ }

void SharedPortServer::incomingConnection(qintptr descriptor)
{
    auto *socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { sort(socket); });
    connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
        // Gone before it said what it wanted.
        if (socket->parent() == this)
            socket->deleteLater();
    });
}

void SharedPortServer::sort(QTcpSocket *socket)
{
    // Only peeked: whoever takes the socket reads the request from its start.
    const QByteArray head = socket->peek(kMaxHead);
    const qsizetype end = head.indexOf("\r\n\r\n");
    if (end < 0 && head.size() < kMaxHead)
        return;
    socket->disconnect(this);
    const bool upgrade = head.left(end).toLower().contains("\r\nupgrade: websocket");
    if (upgrade) {
        // A chat server relays small messages the moment they come: Nagle's wait for the peer's
        // delayed acknowledgement would hold one back for up to 40 ms.
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        _sockets->handleConnection(socket);
    } else {
        addPendingConnection(socket);
        // The HTTP server follows this signal, which only QTcpServer itself may emit.
        QMetaObject::invokeMethod(this, "pendingConnectionAvailable", Qt::DirectConnection);
    }
    // Both new owners read on readyRead; what is already buffered would otherwise wait for more.
    Q_EMIT socket->readyRead();
}

} // namespace vesk::fakes
