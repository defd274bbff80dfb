/*
 * Sends HttpClient's requests on its QNetworkAccessManager. Each request is built by prepare,
 * which drops any X-Auth-Token header the caller put among its headers and sets the token only for
 * a trusted origin. Plain requests are then handed to finish, while download gives its reply to an
 * HttpDownloadJob. finish hangs timers and signal hooks on the reply for the deadline, stall,
 * cancel and size limit. Each of these marks the reply with a dynamic property and aborts it, and
 * the finished handler reads the properties to pick the error text. The answer is copied into a
 * ReplyWaiter on the coroutine frame before the reply is released, and the caller resumes on the
 * waiter's done signal.
 */
#include "http_client.h"

#include "core/build_settings.h"
#include "core/process_setup.h"
#include "core/services/http_download_job.h"
#include "http_response.h"

#include <QFile>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <qcoro/qcorosignal.h>

namespace vesk {

namespace {

// Record which watcher aborted the reply, since abort alone leaves the same error behind for all
// of them.
constexpr const char *kTimedOutProperty = "vesk_deadline_passed";
constexpr const char *kStalledProperty = "vesk_stalled";
constexpr const char *kCancelledProperty = "vesk_cancelled";
constexpr const char *kTooLargeProperty = "vesk_too_large";
const QByteArray kTokenHeader = QByteArrayLiteral("X-Auth-Token");
// A transfer this large leaves enough freed heap behind to hand back to the system.
constexpr qint64 kLargeTransferBytes = 1024 * 1024;
// What a streamed download holds before its sink takes it: the network waits beyond it.
constexpr qint64 kDownloadBufferBytes = 1024 * 1024;

int effectivePort(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.port(scheme == QLatin1String("https") || scheme == QLatin1String("wss") ? 443 : 80);
}

bool isSameOrigin(const QUrl &a, const QUrl &b)
{
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
        && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && effectivePort(a) == effectivePort(b);
}

// For example a"b followed by a line break becomes a_b_.
QString dispositionValue(const QString &text)
{
    // A quote or line break from a file name must not end the header value.
    QString safe = text;
    safe.replace(QLatin1Char('"'), QLatin1Char('_'));
    safe.replace(QLatin1Char('\r'), QLatin1Char('_'));
    safe.replace(QLatin1Char('\n'), QLatin1Char('_'));
    return safe;
}

// Holds one answer until the awaiting coroutine takes it.
class ReplyWaiter : public QObject
{
    Q_OBJECT

public:
    HttpResponse response;

Q_SIGNALS:
    void done();
};

} // namespace

// The first header whose name matches, ignoring case; an empty array when there is none.
QByteArray HttpResponse::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

MultipartPart MultipartPart::field(const QString &name, const QString &value)
{
    // The value is stored in data as UTF-8, with no file name or content type, so no filename or
    // Content-Type is written for it.
    return {name, QString(), QByteArray(), value.toUtf8(), QString()};
}

MultipartPart MultipartPart::bytes(const QString &name, const QString &fileName, QByteArray data,
                                   QByteArray contentType)
{
    return {name, fileName, std::move(contentType), std::move(data), QString()};
}

MultipartPart MultipartPart::file(const QString &name, const QString &fileName, QString filePath,
                                  QByteArray contentType)
{
    return {name, fileName, std::move(contentType), QByteArray(), std::move(filePath)};
}

HttpClient::HttpClient(QObject *parent)
    : HttpClient({BuildSettings::chatServerUrl(), BuildSettings::accountServerUrl()}, parent)
{ }

HttpClient::HttpClient(QList<QUrl> trustedOrigins, QObject *parent)
    : QObject(parent)
    , _network(new QNetworkAccessManager(this))
    , _trustedOrigins(std::move(trustedOrigins))
{ }

HttpClient::~HttpClient()
{
    // Resumes every awaiting caller with an aborted answer instead of leaving it waiting forever.
    for (QNetworkReply *reply : _network->findChildren<QNetworkReply *>())
        reply->abort();
}

bool HttpClient::isTrustedOrigin(const QUrl &url) const
{
    return std::any_of(_trustedOrigins.cbegin(), _trustedOrigins.cend(),
                       [&url](const QUrl &trusted) { return isSameOrigin(url, trusted); });
}

QNetworkRequest HttpClient::prepare(const QUrl &url, const HttpRequestOptions &options) const
{
    QNetworkRequest request(url);
    for (const auto &[name, value] : options.headers) {
        // The token travels only through `options.token`, where the origin rule applies.
        if (name.compare(kTokenHeader, Qt::CaseInsensitive) != 0)
            request.setRawHeader(name, value);
    }
    // Without a token, or for an untrusted origin, no token header is set and the manager's
    // default redirect policy applies.
    if (options.token && isTrustedOrigin(url)) {
        // A stored but empty token is still sent, as an empty value.
        const QByteArray value = options.token->toUtf8();
        request.setRawHeader(kTokenHeader, value.isNull() ? QByteArray("", 0) : value);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::SameOriginRedirectPolicy);
    }
    return request;
}

QCoro::Task<HttpResponse> HttpClient::get(QUrl url, HttpRequestOptions options)
{
    QNetworkReply *reply = _network->get(prepare(url, options));
    co_return co_await finish(reply, std::move(options));
}

QCoro::Task<HttpResponse> HttpClient::postJson(QUrl url, QByteArray json, HttpRequestOptions options)
{
    QNetworkRequest request = prepare(url, options);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    QNetworkReply *reply = _network->post(request, json);
    co_return co_await finish(reply, std::move(options));
}

QCoro::Task<HttpResponse> HttpClient::postMultipart(QUrl url, QList<MultipartPart> parts,
                                                    HttpRequestOptions options)
{
    // Belongs to no object until it is reparented to the reply below; the opened files are its
    // children and go with it.
    auto *multiPart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    // In-memory bytes plus file sizes, used only to decide whether to hand freed memory back after
    // the upload.
    qint64 sentBytes = 0;
    for (const MultipartPart &part : parts) {
        QHttpPart httpPart;
        QString disposition = QStringLiteral("form-data; name=\"%1\"").arg(dispositionValue(part.name));
        if (!part.fileName.isEmpty())
            disposition += QStringLiteral("; filename=\"%1\"").arg(dispositionValue(part.fileName));
        httpPart.setHeader(QNetworkRequest::ContentDispositionHeader, disposition);
        if (!part.contentType.isEmpty())
            httpPart.setHeader(QNetworkRequest::ContentTypeHeader, part.contentType);
        if (part.filePath.isEmpty()) {
            httpPart.setBody(part.data);
            sentBytes += part.data.size();
        } else {
            // Streamed from disk as the request is sent: a large file is never read into memory.
            auto *file = new QFile(part.filePath, multiPart);
            // Returns before anything is sent and with no reply; deleting multiPart also closes
            // and frees the files opened so far.
            if (!file->open(QIODevice::ReadOnly)) {
                HttpResponse failed;
                failed.error = QNetworkReply::UnknownContentError;
                failed.errorText
                    = QStringLiteral("cannot read %1: %2").arg(part.filePath, file->errorString());
                delete multiPart;
                co_return failed;
            }
            httpPart.setBodyDevice(file);
            sentBytes += file->size();
        }
        multiPart->append(httpPart);
    }
    // A caller's zero here is replaced by the client's upload stall, so a multipart upload always
    // has a stall limit unless that setting is zero.
    if (options.stall.count() == 0)
        options.stall = _uploadStall;
    QNetworkReply *reply = _network->post(prepare(url, options), multiPart);
    // The body and its files then live exactly as long as the reply and are freed with it.
    multiPart->setParent(reply);
    HttpResponse response = co_await finish(reply, std::move(options));
    // What a large upload was read in is freed once it has gone.
    if (sentBytes >= kLargeTransferBytes)
        ProcessSetup::returnFreedMemorySoon();
    co_return response;
}

QCoro::Task<HttpResponse> HttpClient::download(QUrl url, QIODevice *sink, HttpDownloadOptions options)
{
    // Only the token is carried over: the download has no custom headers, deadline or stall,
    // because HttpDownloadJob applies its own inactivity, size and cancel rules.
    HttpRequestOptions request;
    request.token = options.token;
    QNetworkReply *reply = _network->get(prepare(url, request));
    // Once this much is unread, the reply stops taking more from the network until the job reads
    // it.
    reply->setReadBufferSize(kDownloadBufferBytes);
    // The job lives on this coroutine's frame and its done signal ends the wait, whatever ends the
    // reply.
    HttpDownloadJob job(reply, sink, std::move(options));
    co_await qCoro(&job, &HttpDownloadJob::done);
    co_return job.takeResponse();
}

QCoro::Task<HttpResponse> HttpClient::finish(QNetworkReply *reply, HttpRequestOptions options)
{
    if (options.uploadProgress) {
        // Qt closes an upload with a (0, 0) report; callers only want the real counts.
        connect(reply, &QNetworkReply::uploadProgress, reply,
                [progress = options.uploadProgress](qint64 sent, qint64 total) {
                    if (total > 0)
                        progress(sent, total);
                });
    }
    // Parented to the reply, so the timer is freed with it; a zero deadline sets none.
    if (options.deadline.count() > 0) {
        auto *deadline = new QTimer(reply);
        deadline->setSingleShot(true);
        connect(deadline, &QTimer::timeout, reply, [reply] {
            reply->setProperty(kTimedOutProperty, true);
            reply->abort();
        });
        deadline->start(options.deadline);
    }
    if (options.stall.count() > 0) {
        // Restarted by every byte either way: a slow transfer that keeps moving is never cut.
        auto *stall = new QTimer(reply);
        stall->setSingleShot(true);
        stall->setInterval(options.stall);
        connect(stall, &QTimer::timeout, reply, [reply] {
            reply->setProperty(kStalledProperty, true);
            reply->abort();
        });
        // Each progress report in either direction restarts the full interval.
        const auto moved = [stall] { stall->start(); };
        connect(reply, &QNetworkReply::uploadProgress, stall, moved);
        connect(reply, &QNetworkReply::downloadProgress, stall, moved);
        stall->start();
    }

    if (options.cancel) {
        // Queued: a cancel from a click or a destructor must not resume the awaiting caller inside it.
        const auto cancelled = [reply] {
            // Connections use the reply as their context, so a call queued after the reply is
            // deleted is dropped; this check covers one that arrives between finished and that
            // deletion.
            if (reply->isFinished())
                return;
            reply->setProperty(kCancelledProperty, true);
            reply->abort();
        };
        // A token already cancelled aborts on the next turn of the event loop, not inside this
        // call.
        if (options.cancel->isCancelled())
            QTimer::singleShot(0, reply, cancelled);
        connect(options.cancel, &HttpCancelToken::cancelRequested, reply, cancelled, Qt::QueuedConnection);
        connect(options.cancel, &QObject::destroyed, reply, cancelled, Qt::QueuedConnection);
    }

    // Either count can trip the limit: with the default 16 MiB, a declared length of 20 MiB aborts
    // at the first progress report, before the body has arrived.
    if (options.maxAnswerBytes > 0) {
        connect(reply, &QNetworkReply::downloadProgress, reply,
                [reply, max = options.maxAnswerBytes](qint64 received, qint64 declared) {
                    if (received > max || declared > max) {
                        reply->setProperty(kTooLargeProperty, true);
                        reply->abort();
                    }
                });
    }

    // The answer is taken the moment the reply finishes, and the wait is on an object of this frame:
    // a reply deleted with its manager must not leave the caller waiting forever.
    ReplyWaiter waiter;
    // Plain copies of the limits, used only to word the error text.
    const auto deadlineMs = options.deadline.count();
    const auto stallMs = options.stall.count();
    const qint64 maxBytes = options.maxAnswerBytes;
    connect(reply, &QNetworkReply::finished, &waiter, [reply, &waiter, deadlineMs, stallMs, maxBytes] {
        HttpResponse &response = waiter.response;
        response.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // An aborted reply may be closed already; its partial body is read only while it is open.
        if (reply->isOpen())
            response.body = reply->readAll();
        response.headers = reply->rawHeaderPairs();
        response.error = reply->error();
        const bool stalled = reply->property(kStalledProperty).toBool();
        const bool tooLarge = reply->property(kTooLargeProperty).toBool();
        response.cancelled = reply->property(kCancelledProperty).toBool();
        // A stall also counts as a timeout, and stalled tells the two apart.
        response.timedOut = reply->property(kTimedOutProperty).toBool() || stalled;
        response.stalled = stalled;
        // One reason is named, in this priority: cancel, size, stall, deadline, then the network's
        // own error. For example, a stall of 60000 ms gives "no byte moved for 60000 ms".
        if (response.cancelled) {
            response.status = 0;
            response.errorText = QStringLiteral("cancelled by the user");
        } else if (tooLarge) {
            response.status = 0;
            // A cut answer is incomplete, so neither its status nor its partial body is returned.
            response.body.clear();
            response.errorText = QStringLiteral("answer larger than %1 bytes").arg(maxBytes);
        } else if (stalled) {
            response.errorText = QStringLiteral("no byte moved for %1 ms").arg(stallMs);
        } else if (response.timedOut)
            response.errorText = QStringLiteral("no complete answer within %1 ms").arg(deadlineMs);
        else if (response.error != QNetworkReply::NoError)
            response.errorText = reply->errorString();
        // Deleted later rather than at once, since this runs inside the reply's own finished
        // signal.
        reply->deleteLater();
        Q_EMIT waiter.done();
    });
    co_await qCoro(&waiter, &ReplyWaiter::done);
    // The 1 MiB threshold also applies to answers, so a large body is followed by a hand-back once
    // it has been taken.
    if (waiter.response.body.size() >= kLargeTransferBytes)
        ProcessSetup::returnFreedMemorySoon();
    co_return std::move(waiter.response);
}

} // namespace vesk

#include "http_client.moc"
