#pragma once

#include "core/services/picture_scaling.h"

#include <QCache>
#include <QDeadlineTimer>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QSize>
#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QThreadPool;

namespace vesk {

class AuthenticatedMedia;
class HttpClient;

// The client's one in-memory cache of pictures from the network (avatars, thumbnails): fetched with the
// media authentication header, decoded at the size they are drawn and never written to disk. One
// request per address at a time, and none while its picture is on hand. Pictures are decoded off the
// window's thread, two at a time, and kept and handed out on it; so is every new size of a picture on hand,
// each size of an address once at a time, while the nearest size kept stands in for it. Every size asked
// while a fetch is under way is decoded from its answer. A picture too heavy to keep encoded is kept as a
// stand-in, the picture reduced to a thumbnail's box and encoded again (a screenful of people's fit), from
// which every smaller size is decoded, so it is fetched once however many sizes its views ask. A size larger
// than that box belongs to the view that asked it through load(): the cache keeps no decode of it, and a
// heavy picture's bytes only for that view while it lives. An address that failed (a time-out, an error
// status, no picture) is asked again by the first view that wants it after a back-off, which doubles with
// each failure in a row up to five minutes, so a brief outage loses no picture for the run and a dead address
// costs little.
class MediaImageCache : public QObject
{
    Q_OBJECT

public:
    using Fit = picture_scaling::Fit;

    // `media` resolves relative addresses ("/uploads/...") and gives the authentication header.
    MediaImageCache(HttpClient &http, const AuthenticatedMedia &media,
                    std::chrono::milliseconds deadline = std::chrono::seconds(15),
                    std::chrono::milliseconds retryAfter = std::chrono::seconds(5),
                    QObject *parent = nullptr);
    ~MediaImageCache() override;

    // The largest decode kept, and the box a heavy picture's stand-in is reduced to: thumbnails and
    // avatars on any screen fit it.
    static constexpr QSize kKeptBox {1024, 1024};

    // The picture at `url` scaled to `size` (within kKeptBox) as `fit` says; a null image while it is
    // on its way or when it cannot be had. The first call for an address starts its fetch, as does the
    // first one after a failure's back-off; imageReady follows. A size not yet decoded from what is on
    // hand is decoded at once for a small picture, otherwise beside the window with the nearest size kept
    // scaled meanwhile, imageReady following. A heavy picture's stand-in answers every size, so a painter
    // asking again and again never fetches it again.
    QImage image(const QString &url, QSize size, Fit fit = Fit::cover);
    // The picture at `url` as image() gives it when it is decoded at that size (a small picture kept is
    // decoded at once); a null image otherwise, and when its bytes or stand-in are on hand that size
    // decodes beside the window, imageReady following. Never fetches.
    QImage held(const QString &url, QSize size, Fit fit = Fit::cover);
    // The bytes of the picture at `url` when they are kept (a picture lighter than the encoded bound);
    // empty otherwise. Never fetches.
    QByteArray heldBytes(const QString &url);
    // The picture at `url` at any size, handed to `done` once it is there (a null image when it cannot
    // be had), never from inside this call and only while `receiver` lives. Taken from what is on hand
    // when that holds its pixels, fetched otherwise.
    void load(const QString &url, QSize size, Fit fit, QObject *receiver, std::function<void(QImage)> done);
    // The last fetch of `url` failed and no new one is under way.
    bool hasFailed(const QString &url) const { return _failed.contains(url) && !_loading.contains(url); }
    // The bytes of the stand-ins kept, in KiB (at most their 8 MiB); for the memory benchmarks.
    int standInKiB() const { return int(_standIns.totalCost()); }
    bool isLoading(const QString &url) const { return _loading.contains(url); }

    // Decodes run on `pool`, which outlives the cache, rather than on the two threads every cache shares.
    void setDecoders(QThreadPool &pool) { _decoders = &pool; }

    // Forgets every picture, failure and fetch under way: what one user's token fetched is not shown to
    // the next user of the window.
    void clear();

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
    // A view waiting for its size through load().
    struct Waiter
    {
        Wanted wanted;
        QPointer<QObject> receiver;
        std::function<void(QImage)> done;
    };
    struct Loading
    {
        QList<Wanted> painted;
        QList<Waiter> waiters;
    };
    // A picture too heavy to keep encoded, reduced to kKeptBox and encoded again compactly, with its
    // reduced and its own size.
    struct StandIn
    {
        QByteArray bytes;
        QSize reduced;
        QSize original;
        // Its pixels hold the picture at `size` as well as its bytes would.
        bool holds(QSize size, Fit fit) const;
    };
    // A heavy picture's bytes, kept for the view that asked it larger than its stand-in.
    struct Lent
    {
        QString url;
        QByteArray bytes;
        QMetaObject::Connection gone;
    };

    // A picture's bytes, kept with its own size.
    struct Encoded
    {
        QByteArray bytes;
        QSize original;
    };

    // What a worker made of an answer's bytes: whether they are a picture, its own size, a heavy one's
    // stand-in with its reduced pixels, and the picture at each size asked.
    struct Decoded
    {
        bool picture = false;
        QSize original;
        picture_scaling::Reduced reduced;
        std::optional<StandIn> standIn;
        QList<std::pair<Wanted, QImage>> pictures;
        std::optional<QImage> at(const Wanted &wanted) const;
    };

    // What a new size of a picture on hand decodes from: its bytes, or its stand-in.
    struct Source
    {
        QByteArray bytes;
        std::optional<StandIn> standIn;
    };

    QCoro::Task<void> fetch(QString url);
    QString logAddress(const QString &url) const;
    void finish(const QString &url, const QByteArray &bytes);
    // Runs on a worker: touches nothing but its arguments. `known` is what an earlier round made of them.
    static Decoded decodeAnswer(const QByteArray &bytes, const QList<Wanted> &wanted, bool heavy,
                                Decoded known);
    void decodeOffThread(const QString &url, const QByteArray &bytes, const QList<Wanted> &wanted,
                         Decoded known);
    // Runs `work` on a decoding thread and hands its result to `then` on this one, unless the cache was
    // cleared or has gone meanwhile.
    template<typename Work, typename Then> void onDecoder(Work work, Then then);
    void settle(const QString &url, const QByteArray &bytes, const Decoded &decoded);
    void fail(const QString &url, const QList<Waiter> &waiters);
    // Starts the fetch of `url` unless one is under way; true when it started.
    bool startFetch(const QString &url);
    bool backingOff(const QString &url) const;
    // The picture of `url` decoded at `wanted` (sharp only, or a stand-in's at any size); null when
    // none is kept.
    QImage decodedAt(const QString &url, const Wanted &wanted, bool sharpOnly);
    // What `wanted` of `url` can be decoded from (sharp only, or a stand-in at any size), with the bytes
    // lent to `receiver`; nothing when none is kept.
    std::optional<Source> sourceOf(const QString &url, const Wanted &wanted, bool sharpOnly,
                                   QObject *receiver) const;
    // The picture at `wanted` when it is decoded; when only its source is kept, that size decodes on a
    // worker and the nearest size kept stands in (null when `interim` is false). Nothing when nothing of
    // `url` is kept.
    std::optional<QImage> fromKept(const QString &url, const Wanted &wanted, bool interim);
    // Decodes `wanted` from `source` on a worker unless that size of `url` decodes already; `waiter` is
    // answered with it.
    void decodeKept(const QString &url, const Wanted &wanted, const Source &source,
                    std::optional<Waiter> waiter);
    static QImage decodeSource(const Source &source, const Wanted &wanted);
    void keptDecoded(const QString &url, const Wanted &wanted, bool sharp, const QImage &picture);
    // The nearest size of `url` kept, scaled to `wanted`; null when none is.
    QImage nearest(const QString &url, const Wanted &wanted);
    // Keeps a decode no larger than kKeptBox; a larger one is only handed out. A stand-in's picture
    // larger than the stand-in is kept apart, not sharp.
    void keep(const QString &url, const Wanted &wanted, const QImage &decoded, bool sharp = true);
    void lend(QObject *receiver, const QString &url, const QByteArray &bytes);
    static void answerLater(QObject *receiver, std::function<void(QImage)> done, const QImage &picture);

    HttpClient &_http;
    const AuthenticatedMedia &_media;
    std::chrono::milliseconds _deadline;
    std::chrono::milliseconds _retryAfter;
    // Encoded pictures by address, so a second size needs no second request.
    QCache<QString, Encoded> _encoded;
    // Decoded pictures by address and size.
    QCache<QString, QImage> _decoded;
    // Stand-ins of pictures too heavy to keep encoded, by address, costed by their bytes.
    QCache<QString, StandIn> _standIns;
    // Heavy pictures' bytes by the view they are kept for, until it goes.
    QHash<QObject *, Lent> _lent;
    // Fetches under way, with every size asked meanwhile.
    QHash<QString, Loading> _loading;
    QHash<QString, Failure> _failed;
    // New sizes decoding from what is kept, by address and size, with the views waiting for each.
    QHash<QString, QList<Waiter>> _decodingKept;
    // The sizes of each address kept decoded, for the nearest to stand in while another decodes.
    QHash<QString, QList<Wanted>> _keptSizes;
    // Sizes of addresses whose kept bytes gave no picture: not decoded again.
    QSet<QString> _undecodable;
    QThreadPool *_decoders;
    // Counts clear()s: a fetch that began before one keeps nothing of its answer.
    quint64 _generation = 0;
};

} // namespace vesk
