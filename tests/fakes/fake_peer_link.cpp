/*
 * Links two fake engines over loopback TCP with newline-delimited JSON. Each instance listens for
 * inbound peers and keeps, per inbound socket, a read buffer, the peer's announced name and its
 * last stream states. It holds at most one outbound socket, aimed at the port parsed from a peer's
 * session description. Once connected, the outbound side announces its name and replays every
 * stream in _sending; later setSending calls push single updates. Inbound lines emit peerStream
 * when a stream turns on, changes while on, or turns off, and a closed inbound connection emits an
 * inactive state for each stream still active.
 */
#include "fake_peer_link.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <algorithm>

namespace vesk::fakes {

namespace {

// Longer lines are not ours: the connection is dropped.
constexpr qsizetype kMaxLine = 64 * 1024;

} // namespace

FakePeerLink::FakePeerLink(QString name, QObject *parent)
    : QObject(parent)
    , _name(std::move(name))
    , _server(new QTcpServer(this))
{
    connect(_server, &QTcpServer::newConnection, this, &FakePeerLink::onInbound);
}

FakePeerLink::~FakePeerLink() = default;

bool FakePeerLink::listen()
{
    return _server->listen(QHostAddress::LocalHost, 0);
}

quint16 FakePeerLink::port() const
{
    return _server->serverPort();
}

std::optional<quint16> FakePeerLink::portIn(const QString &sdp)
{
    static const QRegularExpression address(QStringLiteral("^c=IN IP4 (\\S+)\\s*$"),
                                            QRegularExpression::MultilineOption);
    static const QRegularExpression media(QStringLiteral("^m=\\w+ (\\d+) "),
                                          QRegularExpression::MultilineOption);
    const QRegularExpressionMatch host = address.match(sdp);
    const QRegularExpressionMatch port = media.match(sdp);
    // Only a peer on this machine is ever connected to.
    if (!host.hasMatch() || !port.hasMatch() || !QHostAddress(host.captured(1)).isLoopback())
        return std::nullopt;
    const uint number = port.captured(1).toUInt();
    // A digit run too large for uint converts to 0 and is rejected here, as is any value above
    // 65535.
    if (number == 0 || number > 65535)
        return std::nullopt;
    return quint16(number);
}

void FakePeerLink::connectToPeer(const QString &sdp)
{
    const std::optional<quint16> port = portIn(sdp);
    // An engine given its own description does not talk to itself.
    if (!port || *port == this->port())
        return;
    // The old socket is only scheduled for deletion. The connected handler below compares against
    // _outbound, so a replaced socket that still connects sends nothing.
    if (_outbound)
        _outbound->deleteLater();
    auto *socket = new QTcpSocket(this);
    _outbound = socket;
    connect(socket, &QTcpSocket::connected, this, [this, socket] {
        if (socket != _outbound)
            return;
        sendLine({{QStringLiteral("name"), _name}});
        // Replays every stream set so far, because sendLine silently dropped any update made
        // before the connection was up.
        for (auto it = _sending.cbegin(); it != _sending.cend(); ++it)
            sendState(it.key());
        Q_EMIT linked();
    });
    // The socket deletes itself on disconnect or error; _outbound is a QPointer, so it becomes
    // null and sendLine then writes nothing.
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QTcpSocket::errorOccurred, socket, &QObject::deleteLater);
    socket->connectToHost(QHostAddress::LocalHost, *port);
}

void FakePeerLink::setSending(const QString &stream, const Stream &state)
{
    _sending.insert(stream, state);
    sendState(stream);
}

void FakePeerLink::hangUp()
{
    // Cleared so that a later connectToPeer replays no stream from the ended call.
    _sending.clear();
    if (_outbound) {
        _outbound->disconnectFromHost();
        _outbound = nullptr;
    }
    // keys() is a copy, which is needed because endInbound removes entries during the loop.
    // Disconnecting from this object stops the disconnected handler from running endInbound and
    // deleteLater a second time.
    for (QTcpSocket *socket : _inbound.keys()) {
        endInbound(socket);
        socket->disconnect(this);
        socket->deleteLater();
    }
}

void FakePeerLink::sendLine(const QJsonObject &line)
{
    // Lines are dropped rather than queued while not connected; the connected handler resends the
    // full state.
    if (!_outbound || _outbound->state() != QAbstractSocket::ConnectedState)
        return;
    _outbound->write(QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n');
}

void FakePeerLink::sendState(const QString &stream)
{
    const Stream state = _sending.value(stream);
    sendLine({{QStringLiteral("stream"), stream},
              {QStringLiteral("active"), state.active},
              {QStringLiteral("fps"), state.fps},
              {QStringLiteral("caption"), state.caption}});
}

void FakePeerLink::onInbound()
{
    while (QTcpSocket *socket = _server->nextPendingConnection()) {
        _inbound.insert(socket, {});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readInbound(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            endInbound(socket);
            socket->deleteLater();
        });
    }
}

void FakePeerLink::readInbound(QTcpSocket *socket)
{
    auto found = _inbound.find(socket);
    if (found == _inbound.end())
        return;
    found->buffer += socket->readAll();
    qsizetype newline;
    while ((newline = found->buffer.indexOf('\n')) >= 0) {
        // A line that is not a JSON object parses as an empty object and is skipped, since it has
        // no stream.
        const QJsonObject line = QJsonDocument::fromJson(found->buffer.left(newline)).object();
        found->buffer.remove(0, newline + 1);
        if (line.contains(QLatin1String("name")))
            found->peerName = line.value(QLatin1String("name")).toString();
        const QString stream = line.value(QLatin1String("stream")).toString();
        if (stream != QLatin1String("screen") && stream != QLatin1String("camera"))
            continue;
        Stream state;
        state.active = line.value(QLatin1String("active")).toBool();
        // fps falls back to 15 when missing or non-numeric, then is clamped: 60 becomes 30 and 0
        // becomes 1.
        state.fps = std::clamp(line.value(QLatin1String("fps")).toInt(15), 1, 30);
        state.caption = line.value(QLatin1String("caption")).toString();
        const bool wasActive = found->streams.value(stream).active;
        found->streams.insert(stream, state);
        // Emits while a stream is active and once on its change to inactive; an inactive update
        // for a stream that was never active stays silent.
        if (state.active || wasActive)
            Q_EMIT peerStream(stream, found->peerName, state);
    }
    // Checked only after the complete lines are drained, so only an unterminated remainder over 64
    // KiB aborts the connection.
    if (found->buffer.size() > kMaxLine)
        socket->abort();
}

void FakePeerLink::endInbound(QTcpSocket *socket)
{
    // take removes the entry, so a second call for the same socket finds no streams and emits
    // nothing.
    const Inbound inbound = _inbound.take(socket);
    for (auto it = inbound.streams.cbegin(); it != inbound.streams.cend(); ++it) {
        if (it->active)
            Q_EMIT peerStream(it.key(), inbound.peerName, Stream {});
    }
}

} // namespace vesk::fakes
