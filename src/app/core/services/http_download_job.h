#pragma once

#include "core/services/http_client.h"
#include "core/services/http_download.h"
#include "core/services/http_response.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>

class QIODevice;
class QNetworkReply;
class QTimer;

namespace vesk {

// Streams one reply's body into a device as it arrives, and reports the end once. Only a 200 answer
// is written; the job aborts the reply when the sink refuses a write, the cap is passed, nothing
// arrives within the inactivity limit, or the caller cancels. The reply belongs to its manager: when it
// is destroyed before it finished (the client went away), the job ends with an aborted answer.
class HttpDownloadJob : public QObject
{
    Q_OBJECT

public:
    HttpDownloadJob(QNetworkReply *reply, QIODevice *sink, HttpDownloadOptions options);

    HttpResponse takeResponse() { return std::move(_response); }

Q_SIGNALS:
    void done();

private:
    void onReadyRead();
    void onFinished();
    void fail(const QString &reason);
    void onReplyDestroyed();
    void end();

    QPointer<QNetworkReply> _reply;
    QIODevice *_sink;
    HttpDownloadOptions _options;
    QTimer *_inactivity = nullptr;
    HttpResponse _response;
    QString _failure;
    // What the reply holds is read through this one buffer, a slice at a time.
    QByteArray _slice;
    qint64 _received = 0;
    bool _timedOut = false;
    bool _ended = false;
};

} // namespace vesk
