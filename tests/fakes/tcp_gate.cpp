/*
 * Relays loopback connections to a target port and lets the test control how many client bytes go
 * through. accept pairs each client with a new socket to the target and keeps the pair in
 * `_links`. pump forwards client bytes in chunks of at most 64 KiB for as long as the budget
 * allows, while the target's replies are written straight back. freezeAfter, cutAfter and resume
 * all go through setBudget, which re-pumps every link, so bytes held at budget 0 flow once the
 * budget is raised. A spent budget emits holding, and also cuts every connection when cutting is
 * set.
 */
#include "tcp_gate.h"

#include <QHostAddress>
#include <QTcpSocket>

namespace vesk::fakes {

namespace {

// Small buffers on the held side, so a held upload stops within a few hundred kilobytes.
constexpr qint64 kHeldBuffer = 64 * 1024;

} // namespace

TcpGate::TcpGate(quint16 targetPort, QObject *parent)
    : QObject(parent)
    , _target(targetPort)
{
    connect(&_listener, &QTcpServer::newConnection, this, &TcpGate::accept);
}

TcpGate::~TcpGate()
{
    cutAll();
}

bool TcpGate::listen()
{
    return _listener.listen(QHostAddress::LocalHost);
}

QUrl TcpGate::url() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(_listener.serverPort()));
}

void TcpGate::accept()
{
    // Takes every pending connection in one pass, because one newConnection signal can stand for
    // several.
    while (QTcpSocket *client = _listener.nextPendingConnection()) {
        client->setParent(this);
        // Once a cutting budget is spent, each new connection is aborted at once, so a client's
        // retries fail as well.
        if (_cutting && _budget == 0) {
            client->abort();
            client->deleteLater();
            continue;
        }
        // Keeping both the socket buffer and the system buffer small makes held bytes back up to
        // the sender after about a few hundred kilobytes.
        client->setReadBufferSize(kHeldBuffer);
        client->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, int(kHeldBuffer));
        auto *server = new QTcpSocket(this);
        const Link link {client, server};
        _links.append(link);
        // Each lambda holds its own copy of the Link. Its QPointers turn null once a socket is
        // deleted, which is what the null checks in pump and the handlers rely on.
        connect(client, &QTcpSocket::readyRead, this, [this, link] { pump(link); });
        connect(server, &QTcpSocket::readyRead, this, [link] {
            if (link.client)
                link.client->write(link.server->readAll());
        });
        connect(client, &QTcpSocket::disconnected, this, [this, link] {
            // Counted only while the target side is still connected, that is, when the client was
            // the first to close.
            if (link.server && link.server->state() == QAbstractSocket::ConnectedState)
                ++_closedByClients;
            if (link.server)
                link.server->disconnectFromHost();
        });
        connect(server, &QTcpSocket::disconnected, this, [link] {
            if (link.client)
                link.client->disconnectFromHost();
        });
        server->connectToHost(QHostAddress::LocalHost, _target);
        // Bytes that arrived with the connection are forwarded now instead of waiting for the next
        // readyRead.
        pump(link);
    }
}

void TcpGate::pump(const Link &link)
{
    if (!link.client || !link.server)
        return;
    while (_budget != 0 && link.client->bytesAvailable() > 0) {
        // With a budget of 100000, the first chunk is 65536 bytes and the next is 34464, after
        // which the budget reaches 0 and the hold begins.
        const qint64 room = _budget < 0 ? kHeldBuffer : qMin(_budget, kHeldBuffer);
        const QByteArray chunk = link.client->read(room);
        if (chunk.isEmpty())
            break;
        link.server->write(chunk);
        _passed += chunk.size();
        if (_budget > 0) {
            _budget -= chunk.size();
            // If reachedHold cuts, the links are aborted, and the budget of 0 ends this loop.
            if (_budget == 0)
                reachedHold();
        }
    }
}

void TcpGate::pumpAll()
{
    // A copy: a cut on the way empties the list.
    const QList<Link> links = _links;
    for (const Link &link : links)
        pump(link);
}

void TcpGate::reachedHold()
{
    if (_cutting)
        cutAll();
    Q_EMIT holding();
}

void TcpGate::setBudget(qint64 bytes, bool cutting)
{
    // The budget is set before pumpAll so that held bytes go through under the new budget. A
    // budget of 0 is announced here because pump never runs it down to zero.
    _cutting = cutting;
    _budget = bytes;
    if (bytes == 0)
        reachedHold();
    pumpAll();
}

void TcpGate::freezeAfter(qint64 bytes)
{
    setBudget(bytes, false);
}

void TcpGate::cutAfter(qint64 bytes)
{
    setBudget(bytes, true);
}

void TcpGate::resume()
{
    setBudget(-1, false);
}

void TcpGate::cutAll()
{
    // `_links` is emptied before any abort, so links cannot reach pump again.
    const QList<Link> links = std::exchange(_links, {});
    for (const Link &link : links) {
        for (QTcpSocket *socket : {link.client.data(), link.server.data()}) {
            if (!socket)
                continue;
            // Cutting this socket's connections to the gate first keeps the disconnected handlers
            // from counting a client close or relaying the close to the other side.
            socket->disconnect(this);
            socket->abort();
        }
    }
}

} // namespace vesk::fakes
