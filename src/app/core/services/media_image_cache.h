#pragma once

#include <QCache>
#include <QDeadlineTimer>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QSize>
#include <QString>
#include <QUrl>
#include <chrono>
#include <qcoro/qcorotask.h>

namespace vesk {

class AuthenticatedMedia;
class HttpClient;

// The client's one in-memory cache of pictures from the network (avatars, thumbnails): fetched with the
// media authentication header, decoded at the size they are drawn and never written to disk. One
// request per address at a time, and none while its picture is on hand. Every size asked while a fetch is
// under way is decoded from its answer, so a picture too large to keep encoded is still handed to each
// view that asked (its bytes go with the answer). An address that failed (a time-out, an error status, no
// picture) is asked again by the first view that wants it after a back-off, which doubles with each failure
// in a row up to five minutes, so a brief outage loses no picture for the run and a dead address costs
// little.
class MediaImageCache : public QObject
{
    Q_OBJECT

public:
    // `base` resolves relative addresses ("/uploads/..."), normally the chat server.
    MediaImageCache(HttpClient &http, const AuthenticatedMedia &media, QUrl base,
                    std::chrono::milliseconds deadline = std::chrono::seconds(15),
                    std::chrono::milliseconds retryAfter = std::chrono::seconds(5),
                    QObject *parent = nullptr);
    ~MediaImageCache() override;

    enum class Fit {
        // Scaled to cover the size and cropped to fill it (avatars).
        cover,
        // Scaled down to lie within the size, keeping its shape (message pictures).
        within,
    };

    // The picture at `url` scaled to `size` as `fit` says; a null image while it is on its way or when
    // it cannot be had. The first call for an address starts its fetch, as does the first one after a
    // failure's back-off; imageReady follows.
    QImage image(const QString &url, QSize size, Fit fit = Fit::cover);
    // The picture at `url` as image() gives it when it is on hand (decoded now from its bytes when only
    // they are kept); a null image otherwise. Never fetches.
    QImage held(const QString &url, QSize size, Fit fit = Fit::cover);
    // The last fetch of `url` failed and no new one is under way.
    bool hasFailed(const QString &url) const { return _failed.contains(url) && !_loading.contains(url); }
    bool isLoading(const QString &url) const { return _loading.contains(url); }

    // Forgets every picture, failure and fetch under way: what one user's token fetched is not shown to
    // the next user of the window.
    void clear();

    // The address a request for `url` goes to.
    QUrl resolve(const QString &url) const;
    // `bytes` decoded and scaled to cover `size`; null when they are no picture.
    static QImage decodeCover(const QByteArray &bytes, QSize size);
    // `bytes` decoded within `size`, never enlarged; null when they are no picture.
    static QImage decodeWithin(const QByteArray &bytes, QSize size);

Q_SIGNALS:
    // A picture arrived (also on failure, so views drop their waiting look).
    void imageReady(const QString &url);

private:
    struct Failure
    {
        QDeadlineTimer retryAt;
        std::chrono::milliseconds backOff;
    };
    struct Wanted
    {
        QSize size;
        Fit fit;
        bool operator==(const Wanted &) const = default;
    };

    QCoro::Task<void> fetch(QString url);
    void finish(const QString &url, const QByteArray &bytes);
    void fail(const QString &url);
    // Keeps a decoded picture within the decoded bound, or in the hand-over when it is larger.
    QImage keep(const QString &key, QImage decoded);

    HttpClient &_http;
    const AuthenticatedMedia &_media;
    QUrl _base;
    std::chrono::milliseconds _deadline;
    std::chrono::milliseconds _retryAfter;
    // Encoded pictures by address, so a second size needs no second request.
    QCache<QString, QByteArray> _encoded;
    // Decoded pictures by address and size.
    QCache<QString, QImage> _decoded;
    // The last picture decoded too large for _decoded (by its sized key), so that the view that asked
    // for it gets it when it asks again, without a new request.
    QString _handOverKey;
    QImage _handOver;
    // Fetches under way, with every size asked meanwhile.
    QHash<QString, QList<Wanted>> _loading;
    QHash<QString, Failure> _failed;
    // Counts clear()s: a fetch that began before one keeps nothing of its answer.
    quint64 _generation = 0;
};

} // namespace vesk
