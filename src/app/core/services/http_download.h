#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

namespace vesk {

// Lets a screen stop a download it started: the reply is aborted soon after cancel() is called or the
// token is destroyed.
class HttpCancelToken : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    void cancel();
    bool isCancelled() const { return _cancelled; }

Q_SIGNALS:
    void cancelRequested();

private:
    bool _cancelled = false;
};

struct HttpDownloadOptions
{
    // Fails when no byte has arrived for this long, restarted by every chunk: a slow transfer that
    // keeps moving is never cut. Zero waits as long as it takes.
    std::chrono::milliseconds inactivity {0};
    // A body larger than this fails; zero takes any size.
    qint64 maxBytes = 0;
    // After each chunk is written: the bytes received so far and the declared length (0 when the
    // server declared none).
    std::function<void(qint64 received, qint64 declared)> progress;
    QPointer<HttpCancelToken> cancel;
    // Sent as X-Auth-Token, by the client's origin rule.
    std::optional<QString> token;
};

} // namespace vesk
