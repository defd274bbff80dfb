#pragma once

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QUrl>
#include <chrono>
#include <functional>
#include <optional>
#include <utility>

namespace vesk::fakes {

// A scriptable HTTP server on loopback. A test sets the answer per path (status, body, headers and a
// delay before answering, or a handler that builds the answer from the request); the server records
// every request it receives, headers and body included. Unscripted paths answer 404.
class HttpFakeServer : public QAbstractHttpServer
{
    Q_OBJECT

public:
    using Headers = QList<std::pair<QByteArray, QByteArray>>;

    struct Reply
    {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/json";
        Headers headers;
        std::chrono::milliseconds delay {0};

        static Reply json(QByteArray body, int status = 200)
        {
            return {status, std::move(body), "application/json", {}, {}};
        }
        static Reply text(QByteArray body, int status = 200)
        {
            return {status, std::move(body), "text/plain", {}, {}};
        }
        Reply after(std::chrono::milliseconds wait) const
        {
            Reply delayed = *this;
            delayed.delay = wait;
            return delayed;
        }
        Reply withHeader(const QByteArray &name, const QByteArray &value) const
        {
            Reply more = *this;
            more.headers.append({name, value});
            return more;
        }
    };

    struct Request
    {
        QByteArray method;
        QUrl url;
        Headers headers;
        QByteArray body;

        QString path() const { return url.path(); }
        bool hasHeader(const QByteArray &name) const;
        QByteArray header(const QByteArray &name) const;
    };

    using Handler = std::function<Reply(const Request &request)>;
    // Decides before any answer of its paths whether the request is served: a refusal is sent instead.
    using Gate = std::function<std::optional<Reply>(const Request &request)>;

    // An answer whose body goes out in timed chunks, as a large download arrives. A chunk waits while
    // the socket still holds unsent ones, so a large body is never copied whole into its buffer.
    struct StreamedReply
    {
        QByteArray body;
        qint64 chunkSize = 64 * 1024;
        std::chrono::milliseconds interval {0};
        // Without a Content-Length the end of the body is the end of the connection.
        bool declareLength = true;
        // Stops after this many bytes and keeps the connection open and silent; negative sends it all.
        qint64 stallAfter = -1;
        // Closes the connection after this many bytes, as a server that fails mid-body; negative sends
        // it all.
        qint64 closeAfter = -1;
        int status = 200;
        QByteArray contentType = "application/octet-stream";
    };

    explicit HttpFakeServer(QObject *parent = nullptr);

    // Listens on 127.0.0.1; port 0 takes any free port. False when the port is taken.
    bool listenOnLoopback(quint16 port = 0);
    // Serves the connections of a server that already listens (and takes it as a child).
    bool serveOn(QTcpServer *server);
    quint16 port() const { return _port; }
    QUrl baseUrl() const;
    QUrl url(const QString &path) const;

    void setReply(const QString &path, Reply reply);
    void setHandler(const QString &path, Handler handler);
    void setStreamedReply(const QString &path, StreamedReply reply);
    // Every path that starts with `prefix` passes `gate` first, streamed answers included.
    void setGate(const QString &prefix, Gate gate);

    const QList<Request> &requests() const { return _requests; }
    QList<Request> requestsTo(const QString &path) const;
    void clearRequests() { _requests.clear(); }
    // Paths of streamed replies whose client closed the connection before the whole body was sent.
    const QStringList &streamsCutShort() const { return _cutStreams; }

Q_SIGNALS:
    void requestReceived(const QString &path);

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    void sendStreamed(QTcpSocket *socket, const QString &path, const StreamedReply &reply);

    QHash<QString, Handler> _handlers;
    QHash<QString, StreamedReply> _streams;
    QList<std::pair<QString, Gate>> _gates;
    QList<Request> _requests;
    QStringList _cutStreams;
    QHostAddress _address;
    quint16 _port = 0;
};

} // namespace vesk::fakes
