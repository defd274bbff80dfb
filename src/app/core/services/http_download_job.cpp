#include "http_download_job.h"

#include <QIODevice>
#include <QNetworkReply>
#include <QTimer>

namespace vesk {

namespace {

// A block allocated for each piece read lands wherever the window's thread has free heap, mostly on
// pages the last hand-back of freed memory returned: a 100 MB download beside a build touched 45 MB
// of them again. One buffer for the whole download touches its own pages only.
constexpr qsizetype kSliceBytes = 256 * 1024;

} // namespace

HttpDownloadJob::HttpDownloadJob(QNetworkReply *reply, QIODevice *sink, HttpDownloadOptions options)
    : _reply(reply)
    , _sink(sink)
    , _options(std::move(options))
    , _slice(kSliceBytes, Qt::Uninitialized)
{
    connect(reply, &QNetworkReply::readyRead, this, &HttpDownloadJob::onReadyRead);
    connect(reply, &QNetworkReply::finished, this, &HttpDownloadJob::onFinished);
    connect(reply, &QObject::destroyed, this, &HttpDownloadJob::onReplyDestroyed);
    if (_options.inactivity.count() > 0) {
        _inactivity = new QTimer(this);
        _inactivity->setSingleShot(true);
        connect(_inactivity, &QTimer::timeout, this, [this] {
            _timedOut = true;
            fail(QStringLiteral("no data received for %1 ms").arg(_options.inactivity.count()));
        });
        _inactivity->start(_options.inactivity);
    }
    if (_options.cancel) {
        // Queued: a cancel from a destructor must not resume the awaiting caller inside it. A token
        // destroyed with its owner cancels as well.
        const auto cancelled = [this] { fail(QStringLiteral("download cancelled")); };
        if (_options.cancel->isCancelled())
            QTimer::singleShot(0, this, cancelled);
        connect(_options.cancel, &HttpCancelToken::cancelRequested, this, cancelled, Qt::QueuedConnection);
        connect(_options.cancel, &QObject::destroyed, this, cancelled, Qt::QueuedConnection);
        // The progress callback may live in the token's owner: it is dropped at once, before the queued
        // cancel, so a chunk read in between never reaches a destroyed owner.
        const auto dropProgress = [this] { _options.progress = nullptr; };
        connect(_options.cancel, &HttpCancelToken::cancelRequested, this, dropProgress);
        connect(_options.cancel, &QObject::destroyed, this, dropProgress);
    }
}

void HttpDownloadJob::onReadyRead()
{
    if (!_reply)
        return;
    if (_inactivity)
        _inactivity->start(_options.inactivity);
    const int status = _reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Only the installer itself is kept, never an error page in its place.
    const bool keep = status == 200 && _failure.isEmpty();
    const qint64 before = _received;
    // Read until the reply is empty: the last read asks the network for more.
    qint64 read = 0;
    while ((read = _reply->read(_slice.data(), _slice.size())) > 0) {
        if (!keep)
            continue;
        _received += read;
        if (_options.maxBytes > 0 && _received > _options.maxBytes) {
            fail(QStringLiteral("answer larger than %1 bytes").arg(_options.maxBytes));
            return;
        }
        if (_sink->write(_slice.constData(), read) != read) {
            fail(QStringLiteral("cannot write the download: %1").arg(_sink->errorString()));
            return;
        }
    }
    if (_options.progress && _received > before) {
        const qint64 declared = _reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        _options.progress(_received, qMax<qint64>(declared, 0));
    }
}

void HttpDownloadJob::fail(const QString &reason)
{
    // A cancel queued before the end arrives after it, when the reply may be freed already.
    if (_ended || !_failure.isEmpty() || !_reply || _reply->isFinished())
        return;
    _failure = reason;
    _reply->abort();
}

void HttpDownloadJob::onFinished()
{
    if (_ended)
        return;
    if (_reply->isOpen() && _failure.isEmpty())
        onReadyRead();
    _response.status = _reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    _response.headers = _reply->rawHeaderPairs();
    _response.error = _reply->error();
    _response.timedOut = _timedOut;
    if (!_failure.isEmpty()) {
        _response.errorText = _failure;
        if (_response.error == QNetworkReply::NoError)
            _response.error = QNetworkReply::OperationCanceledError;
    } else if (_response.error != QNetworkReply::NoError) {
        _response.errorText = _reply->errorString();
    }
    _reply->deleteLater();
    end();
}

void HttpDownloadJob::onReplyDestroyed()
{
    if (_ended)
        return;
    _response.error = QNetworkReply::OperationCanceledError;
    _response.errorText
        = _failure.isEmpty() ? QStringLiteral("reply destroyed before it finished") : _failure;
    _response.timedOut = _timedOut;
    end();
}

void HttpDownloadJob::end()
{
    _ended = true;
    if (_inactivity)
        _inactivity->stop();
    // The awaiting caller resumes from the event loop (the awaiter is queued), never inside the
    // reply's or the client's destructor.
    Q_EMIT done();
}

} // namespace vesk
