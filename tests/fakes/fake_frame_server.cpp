/*
 * Runs a loopback TCP server that writes length-prefixed frames to every connected client and
 * parses the frames clients send back. Sockets are held as QPointers, so a client that disconnects
 * deletes itself and leaves a null entry that broadcasts and counts skip. Bytes from every client
 * are appended to one shared inbound buffer and parsed in arrival order.
 */
#include "fake_frame_server.h"

#include <QTcpServer>
#include <QTcpSocket>

namespace vesk::fakes {

namespace {

// Encodes the length big-endian, most significant byte first: 300 gives the bytes 00 00 01 2C.
QByteArray lengthPrefix(quint32 length)
{
    QByteArray prefix;
    prefix.append(char((length >> 24) & 0xff));
    prefix.append(char((length >> 16) & 0xff));
    prefix.append(char((length >> 8) & 0xff));
    prefix.append(char(length & 0xff));
    return prefix;
}

} // namespace

FakeFrameServer::FakeFrameServer(QObject *parent)
    : QObject(parent)
    , _server(new QTcpServer(this))
{
    connect(_server, &QTcpServer::newConnection, this, &FakeFrameServer::onNewConnection);
}

FakeFrameServer::~FakeFrameServer() = default;

bool FakeFrameServer::listen()
{
    return _server->listen(QHostAddress::LocalHost, 0);
}

quint16 FakeFrameServer::port() const
{
    return _server->serverPort();
}

int FakeFrameServer::clientCount() const
{
    int count = 0;
    for (const auto &client : _clients)
        count += client && client->state() == QAbstractSocket::ConnectedState;
    return count;
}

void FakeFrameServer::broadcastRaw(const QByteArray &bytes)
{
    for (const auto &client : _clients) {
        if (client) {
            client->write(bytes);
            client->flush();
        }
    }
}

void FakeFrameServer::broadcastFrame(const QByteArray &payload)
{
    broadcastRaw(lengthPrefix(quint32(payload.size())) + payload);
}

void FakeFrameServer::disconnectClients()
{
    // The list is swapped out first, so right after this call clientCount is zero and later
    // broadcasts reach only clients that connect afterwards.
    for (const auto &client : std::exchange(_clients, {})) {
        if (client) {
            client->disconnectFromHost();
            client->deleteLater();
        }
    }
}

void FakeFrameServer::onNewConnection()
{
    while (QTcpSocket *socket = _server->nextPendingConnection()) {
        _clients.append(socket);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        // A reader that left is let go of, so a long-running engine does not collect them.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        Q_EMIT clientConnected();
    }
}

void FakeFrameServer::onReadyRead(QTcpSocket *socket)
{
    _inbound += socket->readAll();
    while (_inbound.size() >= 4) {
        const auto *bytes = reinterpret_cast<const uchar *>(_inbound.constData());
        // Rebuilds the length from the four prefix bytes: 00 00 01 2C is 300, so 304 bytes must be
        // buffered before the frame is taken.
        const qint64 length = (qint64(bytes[0]) << 24) | (bytes[1] << 16) | (bytes[2] << 8) | bytes[3];
        // A partial frame stays in the buffer until a later readyRead brings the rest.
        if (_inbound.size() < length + 4)
            break;
        _lastFrame = _inbound.mid(4, length);
        _inbound.remove(0, length + 4);
        ++_receivedFrames;
        _receivedBytes += length;
        Q_EMIT frameReceived(length);
    }
}

} // namespace vesk::fakes
