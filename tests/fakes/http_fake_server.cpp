/*
 * Serves scripted HTTP replies for tests on top of QAbstractHttpServer. handleRequest records each
 * request and announces its path, then asks the gates whose prefix matches, in the order they were
 * set. It answers with a refusal, a streamed reply, the path's handler or a 404, in that order of
 * precedence. Plain replies go through a responder, after a timer when delayed; streamed replies
 * are written by sendStreamed straight to the socket in timed chunks. A path holds either a
 * handler or a streamed reply, so each setter removes the other kind.
 */
#include "http_fake_server.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <memory>

namespace vesk::fakes {

namespace {

QByteArray methodName(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get:
        return "GET";
    case QHttpServerRequest::Method::Put:
        return "PUT";
    case QHttpServerRequest::Method::Delete:
        return "DELETE";
    case QHttpServerRequest::Method::Post:
        return "POST";
    case QHttpServerRequest::Method::Head:
        return "HEAD";
    case QHttpServerRequest::Method::Options:
        return "OPTIONS";
    case QHttpServerRequest::Method::Patch:
        return "PATCH";
    default:
        return "OTHER";
    }
}

// The match is case-insensitive, and the first one wins when a name repeats; `found` tells an
// absent header from one that is present with an empty value.
QByteArray findHeader(const HttpFakeServer::Headers &headers, const QByteArray &name, bool *found)
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            *found = true;
            return value;
        }
    }
    *found = false;
    return {};
}

} // namespace

bool HttpFakeServer::Request::hasHeader(const QByteArray &name) const
{
    bool found = false;
    findHeader(headers, name, &found);
    return found;
}

QByteArray HttpFakeServer::Request::header(const QByteArray &name) const
{
    bool found = false;
    return findHeader(headers, name, &found);
}

HttpFakeServer::HttpFakeServer(QObject *parent)
    : QAbstractHttpServer(parent)
{ }

bool HttpFakeServer::listenOnLoopback(quint16 port)
{
    _address = QHostAddress::LocalHost;
    // listen() returns the bound port, or 0 on failure, so a request for any free port stores the
    // real one.
    _port = listen(_address, port);
    return _port != 0;
}

bool HttpFakeServer::serveOn(QTcpServer *server)
{
    if (!server->isListening())
        return false;
    bind(server);
    _address = server->serverAddress();
    // Read after binding, so a server that listens on port 0 still reports its real port.
    _port = server->serverPort();
    return true;
}

QUrl HttpFakeServer::baseUrl() const
{
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(_address.toString());
    url.setPort(_port);
    return url;
}

QUrl HttpFakeServer::url(const QString &path) const
{
    // A path that starts with a slash replaces the base path, so url("/a") gives the base address
    // with path /a.
    return baseUrl().resolved(QUrl(path));
}

void HttpFakeServer::setReply(const QString &path, Reply reply)
{
    // Streams are looked up first in handleRequest, so a stream left on this path would hide the
    // new handler.
    _streams.remove(path);
    _handlers.insert(path, [reply](const Request &) { return reply; });
}

void HttpFakeServer::setHandler(const QString &path, Handler handler)
{
    _streams.remove(path);
    _handlers.insert(path, std::move(handler));
}

void HttpFakeServer::setStreamedReply(const QString &path, StreamedReply reply)
{
    _handlers.remove(path);
    _streams.insert(path, std::move(reply));
}

void HttpFakeServer::setGate(const QString &prefix, Gate gate)
{
    _gates.append({prefix, std::move(gate)});
}

QList<HttpFakeServer::Request> HttpFakeServer::requestsTo(const QString &path) const
{
    QList<Request> matching;
    for (const Request &request : _requests) {
        if (request.path() == path)
            matching.append(request);
    }
    return matching;
}

bool HttpFakeServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    // Recorded before any gate runs, so refused requests and unknown paths also show in
    // requests().
    Request recorded {methodName(request.method()), request.url(), request.headers(), request.body()};
    _requests.append(recorded);
    Q_EMIT requestReceived(recorded.path());

    std::optional<Reply> refusal;
    for (const auto &[prefix, gate] : std::as_const(_gates)) {
        // Once one gate has refused, the later gates are not called.
        if (!refusal && recorded.path().startsWith(prefix))
            refusal = gate(recorded);
    }
    if (const auto stream = _streams.constFind(recorded.path()); !refusal && stream != _streams.constEnd()) {
        sendStreamed(socket, recorded.path(), *stream);
        return true;
    }
    const Handler handler = _handlers.value(recorded.path());
    Reply reply = Reply::text("not found", 404);
    if (refusal)
        reply = *refusal;
    else if (handler)
        reply = handler(recorded);

    // Shared so that the copyable lambda can carry the responder to a delayed timer.
    auto responder = std::make_shared<QHttpServerResponder>(makeResponder(request, socket));
    // Goes null if the socket is deleted while the reply waits.
    const QPointer<QTcpSocket> alive(socket);
    auto answer = [responder, alive, reply] {
        // A client that gave up has closed its socket; there is nobody left to answer.
        if (!alive || alive->state() != QAbstractSocket::ConnectedState)
            return;
        responder->writeStatusLine(QHttpServerResponder::StatusCode(reply.status));
        responder->writeHeader("Content-Type", reply.contentType);
        responder->writeHeader("Content-Length", QByteArray::number(reply.body.size()));
        for (const auto &[name, value] : reply.headers)
            responder->writeHeader(name, value);
        responder->writeBody(reply.body);
    };
    // With the server as context, a pending answer is dropped if the server is destroyed first.
    if (reply.delay.count() > 0)
        QTimer::singleShot(reply.delay, this, answer);
    else
        answer();
    // Every request counts as handled, so missingHandler is never reached.
    return true;
}

void HttpFakeServer::sendStreamed(QTcpSocket *socket, const QString &path, const StreamedReply &reply)
{
    // Written straight to the socket: this Qt version's responder sends a body only in one piece.
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status)
        + " Streamed\r\nContent-Type: " + reply.contentType + "\r\nConnection: close\r\n";
    if (reply.declareLength)
        head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    socket->write(head + "\r\n");

    // A stall wins over a close, and a limit at or past the end of the body acts as none. With a
    // 100-byte body, stallAfter 40 and closeAfter 60 stop at 40 and leave the connection open;
    // stallAfter 100 sends everything and then closes.
    const bool stalls = reply.stallAfter >= 0 && reply.stallAfter < reply.body.size();
    const bool closes = !stalls && reply.closeAfter >= 0 && reply.closeAfter < reply.body.size();
    const qint64 limit = stalls ? reply.stallAfter : closes ? reply.closeAfter : reply.body.size();
    auto sent = std::make_shared<qint64>(0);
    connect(socket, &QAbstractSocket::disconnected, this,
            [this, sent, path, closes, size = reply.body.size()] {
                // The server's own close after a full body leaves sent equal to size, and a
                // deliberate closeAfter is skipped. Only a client's early close, or any close of a
                // stalled stream, is recorded.
                if (*sent < size && !closes)
                    _cutStreams.append(path);
            });
    // Parented to the socket, so the timer is deleted along with the socket.
    auto *timer = new QTimer(socket);
    connect(timer, &QTimer::timeout, socket, [socket, timer, sent, reply, limit, stalls] {
        if (socket->state() != QAbstractSocket::ConnectedState) {
            timer->stop();
            return;
        }
        if (socket->bytesToWrite() >= reply.chunkSize)
            return;
        // With a 64 KiB chunk and a 100 KiB limit, the writes are 64 KiB and then 36 KiB.
        const qint64 size = qMin(reply.chunkSize, limit - *sent);
        if (size > 0) {
            socket->write(reply.body.constData() + *sent, size);
            *sent += size;
        }
        if (*sent >= limit) {
            timer->stop();
            // disconnectFromHost waits until the queued bytes are written before it closes.
            if (!stalls)
                socket->disconnectFromHost();
        }
    });
    // An interval of 0 writes on every pass of the event loop.
    timer->start(reply.interval);
}

void HttpFakeServer::missingHandler(const QHttpServerRequest &, QTcpSocket *)
{
    // Every request is handled in handleRequest.
}

} // namespace vesk::fakes
