#pragma once

#include "core/services/http_download.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>
#include <utility>

class QIODevice;
class QNetworkAccessManager;
class QNetworkRequest;
class QHttpMultiPart;
class QJsonDocument;
class QNetworkReply;

namespace vesk {

// Read through http_response.h, which only the units that look at an answer need.
struct HttpResponse;

// One part of a multipart/form-data body: a plain field, bytes in memory, or a file streamed from disk.
struct MultipartPart
{
    QString name;
    QString fileName;
    QByteArray contentType;
    QByteArray data;
    QString filePath;

    static MultipartPart field(const QString &name, const QString &value);
    static MultipartPart bytes(const QString &name, const QString &fileName, QByteArray data,
                               QByteArray contentType = "application/octet-stream");
    static MultipartPart file(const QString &name, const QString &fileName, QString filePath,
                              QByteArray contentType = "application/octet-stream");
};

struct HttpRequestOptions
{
    // Sent as X-Auth-Token, but only to the configured chat and account servers.
    std::optional<QString> token;
    // For the whole answer, not for silence on the line; zero waits as long as it takes.
    std::chrono::milliseconds deadline {0};
    // Fails when no byte has moved either way for this long; zero never does. Multipart uploads take
    // the client's upload stall deadline when this is zero.
    std::chrono::milliseconds stall {0};
    // What media downloads (pictures, clips, videos) take: larger than any file this client sends,
    // small enough to hold in memory.
    static constexpr qint64 kMediaAnswerBytes = 256ll * 1024 * 1024;

    // A larger answer is cut and fails (JSON answers; media raise it to kMediaAnswerBytes).
    qint64 maxAnswerBytes = 16 * 1024 * 1024;
    QList<std::pair<QByteArray, QByteArray>> headers;
    std::function<void(qint64 sent, qint64 total)> uploadProgress;
    // Aborts the request when cancelled (or destroyed); the answer then says `cancelled`.
    QPointer<HttpCancelToken> cancel;
};

// The client's HTTP requests: JSON and multipart bodies, upload progress, a deadline for the whole
// answer (a timer that aborts the request) and the token rule: X-Auth-Token goes only to an address
// whose scheme, host and port equal the chat server's or the account server's. A request carrying the
// token follows no redirect to another origin.
//
// Destroying the client aborts what is in flight; its awaiting callers then get an aborted answer.
class HttpClient : public QObject
{
    Q_OBJECT

public:
    // Trusts the chat and account servers of this build.
    explicit HttpClient(QObject *parent = nullptr);
    HttpClient(QList<QUrl> trustedOrigins, QObject *parent = nullptr);
    ~HttpClient() override;

    bool isTrustedOrigin(const QUrl &url) const;

    // How long an upload may sit with no byte moving before it fails (60 s unless a test sets it).
    void setUploadStallDeadline(std::chrono::milliseconds stall) { _uploadStall = stall; }

    QCoro::Task<HttpResponse> get(QUrl url, HttpRequestOptions options = {});
    QCoro::Task<HttpResponse> postJson(QUrl url, QByteArray json, HttpRequestOptions options = {});
    QCoro::Task<HttpResponse> postMultipart(QUrl url, QList<MultipartPart> parts,
                                            HttpRequestOptions options = {});
    // GETs `url` (with the options' token, by the origin rule) and streams a 200 answer's body into
    // `sink` as it arrives (the answer's `body` stays empty); any other status writes nothing. Bytes
    // the sink has not taken yet are held up to a small bound, whatever the file's size.
    QCoro::Task<HttpResponse> download(QUrl url, QIODevice *sink, HttpDownloadOptions options = {});

private:
    QNetworkRequest prepare(const QUrl &url, const HttpRequestOptions &options) const;
    static QCoro::Task<HttpResponse> finish(QNetworkReply *reply, HttpRequestOptions options);

    QNetworkAccessManager *_network;
    QList<QUrl> _trustedOrigins;
    std::chrono::milliseconds _uploadStall {60'000};
};

} // namespace vesk
