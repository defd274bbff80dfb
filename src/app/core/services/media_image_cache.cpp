#include "media_image_cache.h"

#include "core/log.h"
#include "core/process_setup.h"
#include "core/services/authenticated_media.h"
#include "core/services/http_client.h"
#include "core/services/http_response.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFutureWatcher>
#include <QImageReader>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <optional>

namespace vesk {

namespace {

const char *const kImageCacheLog = "MediaImageCache";
// Encoded pictures up to 4 MiB, decoded ones up to 16 MiB and stand-ins of heavier pictures up to 8 MiB
// of their bytes (costs in KiB), the least recently used going first: a screenful of pictures and
// avatars fits many times over (a stand-in takes 0.2-0.8 MiB), and a long day of them stays bounded.
constexpr int kEncodedCostKiB = 4 * 1024;
constexpr int kDecodedCostKiB = 16 * 1024;
constexpr int kStandInCostKiB = 8 * 1024;
constexpr std::chrono::milliseconds kLongestBackOff = std::chrono::minutes(5);

// Up to these, a picture kept is decoded on the window's thread when a size is asked: about as long as
// a frame's painting takes.
constexpr qsizetype kLightBytes = 256 * 1024;
constexpr qint64 kLightPixels = 1024 * 1024;

bool isLight(qsizetype bytes, QSize original)
{
    return bytes <= kLightBytes && !original.isEmpty()
        && qint64(original.width()) * original.height() <= kLightPixels;
}

int costKiB(qsizetype bytes)
{
    return int(bytes / 1024 + 1);
}

QString sizedKey(const QString &url, QSize size, MediaImageCache::Fit fit)
{
    return url + QLatin1Char('|') + QString::number(size.width()) + QLatin1Char('x')
        + QString::number(size.height())
        + (fit == MediaImageCache::Fit::cover ? QLatin1String("c") : QLatin1String("w"));
}

// Where a stand-in's picture larger than the stand-in is kept: painted, never handed out as sharp.
QString softKey(const QString &sizedKey)
{
    return sizedKey + QLatin1Char('~');
}

bool fitsKeptBox(QSize size)
{
    return size.width() <= MediaImageCache::kKeptBox.width()
        && size.height() <= MediaImageCache::kKeptBox.height();
}

bool isPicture(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return !bytes.isEmpty() && QImageReader(&buffer).canRead();
}

void logNotLoaded(int status, const QUrl &address)
{
    logLine(kImageCacheLog,
            QStringLiteral("Image not loaded (HTTP ") + QString::number(status) + QStringLiteral("): ")
                + address.toString(QUrl::RemoveQuery));
}

// Two decodes at once: a heavy picture's pixels are held whole while it is reduced, so more at once would
// multiply that peak for little gain.
QThreadPool &decodingPool()
{
    static QThreadPool pool;
    return pool;
}

void waitForDecodes()
{
    decodingPool().waitForDone();
}

QThreadPool *decoders()
{
    static const bool ready = [] {
        decodingPool().setMaxThreadCount(2);
        // No decode outlives the application whose image readers it uses.
        qAddPostRoutine(waitForDecodes);
        return true;
    }();
    Q_UNUSED(ready)
    return &decodingPool();
}

bool isTokenHeader(const QByteArray &name)
{
    return name.compare("X-Auth-Token", Qt::CaseInsensitive) == 0;
}

} // namespace

bool MediaImageCache::StandIn::holds(QSize size, Fit fit) const
{
    // Reduced to nothing less than its own size, it gives every size as its bytes would.
    if (reduced == original)
        return true;
    const QSize scaled = picture_scaling::scaledSize(original, size, fit);
    return scaled.width() <= reduced.width() && scaled.height() <= reduced.height();
}

MediaImageCache::MediaImageCache(HttpClient &http, const AuthenticatedMedia &media,
                                 std::chrono::milliseconds deadline, std::chrono::milliseconds retryAfter,
                                 QObject *parent)
    : QObject(parent)
    , _http(http)
    , _media(media)
    , _deadline(deadline)
    , _retryAfter(retryAfter)
    , _encoded(kEncodedCostKiB)
    , _decoded(kDecodedCostKiB)
    , _standIns(kStandInCostKiB)
    , _decoders(decoders())
{ }

MediaImageCache::~MediaImageCache() = default;

template<typename Work, typename Then> void MediaImageCache::onDecoder(Work work, Then then)
{
    using Result = std::invoke_result_t<Work>;
    // A child: a cache going takes it along, and the worker's result is dropped with its future.
    auto *watcher = new QFutureWatcher<Result>(this);
    connect(watcher, &QFutureWatcherBase::finished, this,
            [this, watcher, then = std::move(then), generation = _generation] {
                const Result result = watcher->result();
                watcher->deleteLater();
                if (generation == _generation)
                    then(result);
            });
    watcher->setFuture(QtConcurrent::run(_decoders, std::move(work)));
}

QString MediaImageCache::logAddress(const QString &url) const
{
    return _media.resolve(url).value_or(QUrl(url)).toString(QUrl::RemoveQuery);
}

bool MediaImageCache::backingOff(const QString &url) const
{
    const auto failure = _failed.constFind(url);
    return failure != _failed.cend() && !failure->retryAt.hasExpired();
}

QImage MediaImageCache::image(const QString &url, QSize size, Fit fit)
{
    if (url.trimmed().isEmpty() || size.isEmpty() || !fitsKeptBox(size) || backingOff(url))
        return {};
    const Wanted wanted {size, fit};
    // Bytes or a stand-in kept are not asked for again, whatever they give at this size.
    if (const std::optional<QImage> kept = fromKept(url, wanted, true))
        return *kept;
    if (const auto loading = _loading.find(url); loading != _loading.end()) {
        if (!loading->painted.contains(wanted))
            loading->painted.append(wanted);
        return {};
    }
    _loading.insert(url, {{wanted}, {}});
    fetch(url);
    return {};
}

QImage MediaImageCache::held(const QString &url, QSize size, Fit fit)
{
    if (url.trimmed().isEmpty() || size.isEmpty() || !fitsKeptBox(size))
        return {};
    return fromKept(url, {size, fit}, false).value_or(QImage());
}

QByteArray MediaImageCache::heldBytes(const QString &url)
{
    const Encoded *encoded = _encoded.object(url);
    return encoded ? encoded->bytes : QByteArray();
}

void MediaImageCache::load(const QString &url, QSize size, Fit fit, QObject *receiver,
                           std::function<void(QImage)> done)
{
    if (!receiver)
        return;
    if (url.trimmed().isEmpty() || size.isEmpty() || backingOff(url)) {
        answerLater(receiver, std::move(done), {});
        return;
    }
    const Wanted wanted {size, fit};
    if (const QImage now = decodedAt(url, wanted, true); !now.isNull()) {
        answerLater(receiver, std::move(done), now);
        return;
    }
    Waiter waiter {wanted, receiver, std::move(done)};
    if (const std::optional<Source> source = sourceOf(url, wanted, true, receiver)) {
        decodeKept(url, wanted, *source, std::move(waiter));
        return;
    }
    if (const auto loading = _loading.find(url); loading != _loading.end()) {
        loading->waiters.append(std::move(waiter));
        return;
    }
    _loading.insert(url, {{}, {std::move(waiter)}});
    fetch(url);
}

QImage MediaImageCache::decodedAt(const QString &url, const Wanted &wanted, bool sharpOnly)
{
    const QString key = sizedKey(url, wanted.size, wanted.fit);
    if (const QImage *decoded = _decoded.object(key))
        return *decoded;
    if (const QImage *soft = sharpOnly ? nullptr : _decoded.object(softKey(key)))
        return *soft;
    return {};
}

std::optional<MediaImageCache::Source> MediaImageCache::sourceOf(const QString &url, const Wanted &wanted,
                                                                 bool sharpOnly, QObject *receiver) const
{
    if (const Encoded *encoded = _encoded.object(url))
        return Source {encoded->bytes, {}};
    if (const StandIn *standIn = _standIns.object(url);
        standIn && (!sharpOnly || standIn->holds(wanted.size, wanted.fit)))
        return Source {{}, *standIn};
    if (const auto lent = _lent.constFind(receiver); receiver && lent != _lent.cend() && lent->url == url)
        return Source {lent->bytes, {}};
    return std::nullopt;
}

std::optional<QImage> MediaImageCache::fromKept(const QString &url, const Wanted &wanted, bool interim)
{
    if (const QImage decoded = decodedAt(url, wanted, false); !decoded.isNull())
        return decoded;
    const std::optional<Source> source = sourceOf(url, wanted, false, nullptr);
    if (!source)
        return std::nullopt;
    // A small picture decodes in a millisecond or two: at once, so a row scrolled back into view shows it
    // in its first frame instead of a blank one.
    if (const Encoded *encoded = _encoded.object(url);
        encoded && isLight(encoded->bytes.size(), encoded->original)) {
        const QImage picture = decodeSource(*source, wanted);
        keep(url, wanted, picture, true);
        return picture;
    }
    decodeKept(url, wanted, *source, std::nullopt);
    return interim ? nearest(url, wanted) : QImage();
}

void MediaImageCache::decodeKept(const QString &url, const Wanted &wanted, const Source &source,
                                 std::optional<Waiter> waiter)
{
    const QString key = sizedKey(url, wanted.size, wanted.fit);
    if (_undecodable.contains(key)) {
        if (waiter)
            answerLater(waiter->receiver, std::move(waiter->done), {});
        return;
    }
    auto decoding = _decodingKept.find(key);
    const bool started = decoding != _decodingKept.end();
    if (!started)
        decoding = _decodingKept.insert(key, {});
    if (waiter)
        decoding->append(std::move(*waiter));
    if (started)
        return;
    const bool sharp = !source.standIn || source.standIn->holds(wanted.size, wanted.fit);
    onDecoder(
        [source, wanted] { return decodeSource(source, wanted); },
        [this, url, wanted, sharp](const QImage &picture) { keptDecoded(url, wanted, sharp, picture); });
}

QImage MediaImageCache::decodeSource(const Source &source, const Wanted &wanted)
{
    if (source.standIn)
        return picture_scaling::decodeReducedAt(source.standIn->bytes, source.standIn->original, wanted.size,
                                                wanted.fit);
    return picture_scaling::decode(source.bytes, wanted.size, wanted.fit);
}

void MediaImageCache::keptDecoded(const QString &url, const Wanted &wanted, bool sharp, const QImage &picture)
{
    const QString key = sizedKey(url, wanted.size, wanted.fit);
    const QList<Waiter> waiters = _decodingKept.take(key);
    if (picture.isNull()) {
        logLine(kImageCacheLog,
                QStringLiteral("Picture not decoded at ") + QString::number(wanted.size.width())
                    + QLatin1Char('x') + QString::number(wanted.size.height()) + QStringLiteral(": ")
                    + logAddress(url));
        _undecodable.insert(key);
    }
    keep(url, wanted, picture, sharp);
    Q_EMIT imageReady(url);
    for (const Waiter &waiter : waiters) {
        if (waiter.receiver)
            waiter.done(picture);
    }
}

QImage MediaImageCache::nearest(const QString &url, const Wanted &wanted)
{
    const auto sizes = _keptSizes.find(url);
    const Encoded *encoded = _encoded.object(url);
    const StandIn *standIn = _standIns.object(url);
    const QSize original = encoded ? encoded->original : standIn ? standIn->original : QSize();
    if (sizes == _keptSizes.end() || original.isEmpty())
        return {};
    // A whole picture gives any size; a cropped one only its own shape.
    const auto whole = [&original](const Wanted &kept) {
        return kept.fit == Fit::within
            || picture_scaling::scaledSize(original, kept.size, Fit::cover) == kept.size;
    };
    const auto gives = [&](const Wanted &kept) {
        return whole(kept)
            || (wanted.fit == Fit::cover
                && qint64(kept.size.width()) * wanted.size.height()
                    == qint64(kept.size.height()) * wanted.size.width());
    };
    // The smallest kept that is no smaller than the size asked, else the largest.
    const qint64 area = qint64(wanted.size.width()) * wanted.size.height();
    QImage best;
    bool bestWhole = false;
    for (auto kept = sizes->begin(); kept != sizes->end();) {
        const QImage picture = decodedAt(url, *kept, false);
        // Gone from the cache since.
        if (picture.isNull()) {
            kept = sizes->erase(kept);
            continue;
        }
        const Wanted keptSize = *kept;
        ++kept;
        if (!gives(keptSize))
            continue;
        const qint64 keptArea = qint64(picture.width()) * picture.height();
        const qint64 bestArea = qint64(best.width()) * best.height();
        const bool larger = keptArea >= area;
        if (best.isNull() || (larger && (bestArea < area || keptArea < bestArea))
            || (!larger && bestArea < area && keptArea > bestArea)) {
            best = picture;
            bestWhole = whole(keptSize);
        }
    }
    if (sizes->isEmpty())
        _keptSizes.erase(sizes);
    if (best.isNull())
        return best;
    if (!bestWhole)
        return best.scaled(wanted.size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return picture_scaling::rescale(best, original, wanted.size, wanted.fit);
}

void MediaImageCache::keep(const QString &url, const Wanted &wanted, const QImage &decoded, bool sharp)
{
    if (decoded.isNull() || !fitsKeptBox(decoded.size()))
        return;
    const QString key = sizedKey(url, wanted.size, wanted.fit);
    _decoded.insert(sharp ? key : softKey(key), new QImage(decoded), costKiB(decoded.sizeInBytes()));
    QList<Wanted> &sizes = _keptSizes[url];
    if (!sizes.contains(wanted))
        sizes.append(wanted);
}

void MediaImageCache::lend(QObject *receiver, const QString &url, const QByteArray &bytes)
{
    auto lent = _lent.find(receiver);
    if (lent == _lent.end()) {
        lent = _lent.insert(receiver, {});
        // The key only: the receiver is never touched once it is going.
        lent->gone = connect(receiver, &QObject::destroyed, this, [this, receiver] {
            _lent.remove(receiver);
            ProcessSetup::returnFreedMemorySoon();
        });
    }
    lent->url = url;
    lent->bytes = bytes;
}

void MediaImageCache::answerLater(QObject *receiver, std::function<void(QImage)> done, const QImage &picture)
{
    QTimer::singleShot(0, receiver, [done = std::move(done), picture] { done(picture); });
}

QImage MediaImageCache::decodeCover(const QByteArray &bytes, QSize size)
{
    return picture_scaling::decode(bytes, size, Fit::cover);
}

QImage MediaImageCache::decodeWithin(const QByteArray &bytes, QSize size)
{
    return picture_scaling::decode(bytes, size, Fit::within);
}

void MediaImageCache::clear()
{
    _encoded.clear();
    _decoded.clear();
    _standIns.clear();
    for (const Lent &lent : std::as_const(_lent))
        disconnect(lent.gone);
    _lent.clear();
    _loading.clear();
    _decodingKept.clear();
    _keptSizes.clear();
    _undecodable.clear();
    _failed.clear();
    ++_generation;
}

QCoro::Task<void> MediaImageCache::fetch(QString url)
{
    const QPointer<MediaImageCache> self(this);
    const quint64 generation = _generation;
    const std::optional<QUrl> resolved = _media.resolve(url);
    if (!resolved) {
        finish(url, {});
        co_return;
    }
    const QUrl address = *resolved;
    const AuthenticatedMedia::Headers headers = co_await _media.mediaAuthHeaders(address);
    if (!self || _generation != generation)
        co_return;
    HttpRequestOptions options;
    // The token travels through the client's origin rule, never as a plain header.
    for (const auto &header : headers) {
        if (isTokenHeader(header.first))
            options.token = QString::fromUtf8(header.second);
    }
    options.deadline = _deadline;
    // A picture as heavy as any file sent arrives whole, to be shown from its stand-in.
    options.maxAnswerBytes = HttpRequestOptions::kMediaAnswerBytes;
    const HttpResponse response = co_await _http.get(address, options);
    if (!self || _generation != generation)
        co_return;
    if (response.status != 200 || response.body.isEmpty()) {
        logNotLoaded(response.status, address);
        finish(url, {});
        co_return;
    }
    finish(url, response.body);
}

std::optional<QImage> MediaImageCache::Decoded::at(const Wanted &wanted) const
{
    for (const auto &[size, picture] : pictures) {
        if (size == wanted)
            return picture;
    }
    return std::nullopt;
}

void MediaImageCache::finish(const QString &url, const QByteArray &bytes)
{
    if (bytes.isEmpty()) {
        fail(url, _loading.take(url).waiters);
        return;
    }
    const Loading &loading = _loading[url];
    QList<Wanted> wanted = loading.painted;
    for (const Waiter &waiter : loading.waiters) {
        if (waiter.receiver && !wanted.contains(waiter.wanted))
            wanted.append(waiter.wanted);
    }
    decodeOffThread(url, bytes, wanted, {});
}

MediaImageCache::Decoded MediaImageCache::decodeAnswer(const QByteArray &bytes, const QList<Wanted> &wanted,
                                                       bool heavy, Decoded known)
{
    if (!known.picture) {
        known.picture = isPicture(bytes);
        if (!known.picture)
            return known;
        known.original = picture_scaling::uprightSize(bytes);
        // Bytes too heavy to keep give a stand-in.
        if (heavy) {
            known.reduced = picture_scaling::decodeReduced(bytes, kKeptBox);
            QByteArray compact = picture_scaling::encodeCompact(known.reduced.picture);
            if (!compact.isEmpty())
                known.standIn
                    = StandIn {std::move(compact), known.reduced.picture.size(), known.reduced.original};
        }
    }
    // Every size asked is decoded while the bytes are here, from the stand-in when it holds that size.
    for (const Wanted &size : wanted) {
        if (known.standIn && known.standIn->holds(size.size, size.fit))
            known.pictures.append({size,
                                   picture_scaling::rescale(known.reduced.picture, known.reduced.original,
                                                            size.size, size.fit)});
        else
            known.pictures.append({size, picture_scaling::decode(bytes, size.size, size.fit)});
    }
    return known;
}

void MediaImageCache::decodeOffThread(const QString &url, const QByteArray &bytes,
                                      const QList<Wanted> &wanted, Decoded known)
{
    const bool heavy = costKiB(bytes.size()) > _encoded.maxCost();
    onDecoder([bytes, wanted, heavy,
               known = std::move(known)] { return decodeAnswer(bytes, wanted, heavy, known); },
              [this, url, bytes](const Decoded &decoded) { settle(url, bytes, decoded); });
}

void MediaImageCache::settle(const QString &url, const QByteArray &bytes, const Decoded &decoded)
{
    if (!_loading.contains(url))
        return;
    if (!decoded.picture) {
        logLine(kImageCacheLog, QStringLiteral("Not a picture: ") + logAddress(url));
        fail(url, _loading.take(url).waiters);
        return;
    }
    // Sizes asked while the worker decoded go back to it.
    const Loading &waiting = _loading[url];
    QList<Wanted> later;
    const auto askedLater = [&](const Wanted &wanted) {
        if (!decoded.at(wanted) && !later.contains(wanted))
            later.append(wanted);
    };
    for (const Wanted &wanted : waiting.painted)
        askedLater(wanted);
    for (const Waiter &waiter : waiting.waiters) {
        if (waiter.receiver)
            askedLater(waiter.wanted);
    }
    if (!later.isEmpty()) {
        decodeOffThread(url, bytes, later, decoded);
        return;
    }
    const Loading loading = _loading.take(url);
    const bool heavy = costKiB(bytes.size()) > _encoded.maxCost();
    QList<std::pair<Wanted, QImage>> painted;
    for (const Wanted &wanted : loading.painted)
        painted.append({wanted, *decoded.at(wanted)});
    // Nothing is handed to a view already gone.
    QList<std::pair<Waiter, QImage>> answers;
    for (const Waiter &waiter : loading.waiters) {
        if (waiter.receiver)
            answers.append({waiter, *decoded.at(waiter.wanted)});
    }
    // A picture too heavy to keep is one when its stand-in decoded; a lighter one when a size asked
    // decoded (or when none is asked any more, as its reader could read it).
    const auto given = [](const auto &entry) { return !entry.second.isNull(); };
    const bool asked = !painted.isEmpty() || !answers.isEmpty();
    const bool kept = heavy ? decoded.standIn.has_value()
                            : !asked || std::any_of(painted.cbegin(), painted.cend(), given)
            || std::any_of(answers.cbegin(), answers.cend(), given);
    if (!kept) {
        logLine(kImageCacheLog, QStringLiteral("Picture not decoded: ") + logAddress(url));
        fail(url, loading.waiters);
        return;
    }
    _failed.remove(url);
    if (decoded.standIn) {
        const int cost = costKiB(decoded.standIn->bytes.size());
        _standIns.insert(url, new StandIn(*decoded.standIn), cost);
    } else {
        // A tight copy: the network's buffer can be several times the picture's size, and the cost
        // counts only what the picture holds.
        auto *encoded = new Encoded {bytes, decoded.original};
        encoded->bytes.squeeze();
        _encoded.insert(url, encoded, costKiB(bytes.size()));
    }
    for (const auto &[wanted, picture] : std::as_const(painted))
        keep(url, wanted, picture);
    for (const auto &[waiter, picture] : std::as_const(answers)) {
        keep(url, waiter.wanted, picture);
        // Larger than what is kept: the view that asked holds the picture, and its bytes are kept for it
        // so that its next size needs no request.
        if (heavy && !fitsKeptBox(picture.size()))
            lend(waiter.receiver, url, bytes);
    }
    Q_EMIT imageReady(url);
    for (const auto &[waiter, picture] : std::as_const(answers)) {
        if (waiter.receiver)
            waiter.done(picture);
    }
}

void MediaImageCache::fail(const QString &url, const QList<Waiter> &waiters)
{
    std::chrono::milliseconds backOff = _retryAfter;
    if (const auto previous = _failed.constFind(url); previous != _failed.cend())
        backOff = std::min(previous->backOff * 2, kLongestBackOff);
    _failed.insert(url, {QDeadlineTimer(backOff), backOff});
    Q_EMIT imageReady(url);
    for (const Waiter &waiter : waiters) {
        if (waiter.receiver)
            waiter.done({});
    }
}

} // namespace vesk
