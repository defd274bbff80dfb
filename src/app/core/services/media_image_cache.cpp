#include "media_image_cache.h"

#include "core/log.h"
#include "core/services/authenticated_media.h"
#include "core/services/http_client.h"
#include "core/services/http_response.h"

#include <QBuffer>
#include <QImageReader>
#include <QPointer>
#include <algorithm>

namespace vesk {

namespace {

const char *const kImageCacheLog = "MediaImageCache";
// Encoded pictures up to 4 MiB, decoded ones up to 16 MiB (costs in KiB), the least recently used going
// first: a screenful of pictures and avatars fits many times over, and a long day of them stays bounded.
constexpr int kEncodedCostKiB = 4 * 1024;
constexpr int kDecodedCostKiB = 16 * 1024;
constexpr std::chrono::milliseconds kLongestBackOff = std::chrono::minutes(5);

QString sizedKey(const QString &url, QSize size, MediaImageCache::Fit fit)
{
    return url + QLatin1Char('|') + QString::number(size.width()) + QLatin1Char('x')
        + QString::number(size.height())
        + (fit == MediaImageCache::Fit::cover ? QLatin1String("c") : QLatin1String("w"));
}

void logNotLoaded(int status, const QUrl &address)
{
    logLine(kImageCacheLog,
            QStringLiteral("Image not loaded (HTTP ") + QString::number(status) + QStringLiteral("): ")
                + address.toString(QUrl::RemoveQuery));
}

// `bytes` read as a picture, decoded straight at the size `scale` picks for its original size (an invalid
// size keeps it); a null image when the bytes are not a picture.
template<typename Scale> QImage readScaled(const QByteArray &bytes, Scale scale)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize original = reader.size();
    if (!original.isValid() || original.isEmpty())
        return {};
    reader.setScaledSize(scale(original));
    return reader.read();
}

QImage decodeAs(const QByteArray &bytes, QSize size, MediaImageCache::Fit fit)
{
    return fit == MediaImageCache::Fit::cover ? MediaImageCache::decodeCover(bytes, size)
                                              : MediaImageCache::decodeWithin(bytes, size);
}

bool isTokenHeader(const QByteArray &name)
{
    return name.compare("X-Auth-Token", Qt::CaseInsensitive) == 0;
}

bool isWebAddress(const QUrl &address)
{
    return address.isValid() && !address.host().isEmpty()
        && (address.scheme() == QLatin1String("http") || address.scheme() == QLatin1String("https"));
}

} // namespace

MediaImageCache::MediaImageCache(HttpClient &http, const AuthenticatedMedia &media, QUrl base,
                                 std::chrono::milliseconds deadline, std::chrono::milliseconds retryAfter,
                                 QObject *parent)
    : QObject(parent)
    , _http(http)
    , _media(media)
    , _base(std::move(base))
    , _deadline(deadline)
    , _retryAfter(retryAfter)
    , _encoded(kEncodedCostKiB)
    , _decoded(kDecodedCostKiB)
{ }

MediaImageCache::~MediaImageCache() = default;

QUrl MediaImageCache::resolve(const QString &url) const
{
    const QUrl address(url.trimmed());
    return address.isRelative() ? _base.resolved(address) : address;
}

QImage MediaImageCache::image(const QString &url, QSize size, Fit fit)
{
    if (url.trimmed().isEmpty() || size.isEmpty())
        return {};
    if (const auto failure = _failed.constFind(url);
        failure != _failed.cend() && !failure->retryAt.hasExpired())
        return {};
    const QImage now = held(url, size, fit);
    // Bytes kept that give no picture at this size are not asked for again.
    if (!now.isNull() || _encoded.contains(url))
        return now;
    const Wanted wanted {size, fit};
    if (const auto loading = _loading.find(url); loading != _loading.end()) {
        if (!loading->contains(wanted))
            loading->append(wanted);
        return {};
    }
    _loading.insert(url, {wanted});
    fetch(url);
    return {};
}

QImage MediaImageCache::held(const QString &url, QSize size, Fit fit)
{
    if (url.trimmed().isEmpty() || size.isEmpty())
        return {};
    const QString key = sizedKey(url, size, fit);
    if (const QImage *decoded = _decoded.object(key))
        return *decoded;
    if (_handOverKey == key)
        return _handOver;
    if (const QByteArray *bytes = _encoded.object(url))
        return keep(key, decodeAs(*bytes, size, fit));
    return {};
}

QImage MediaImageCache::keep(const QString &key, QImage decoded)
{
    if (decoded.isNull())
        return decoded;
    const qsizetype cost = decoded.sizeInBytes() / 1024 + 1;
    if (cost <= _decoded.maxCost()) {
        _decoded.insert(key, new QImage(decoded), int(cost));
    } else {
        _handOverKey = key;
        _handOver = decoded;
    }
    return decoded;
}

QImage MediaImageCache::decodeCover(const QByteArray &bytes, QSize size)
{
    const QImage scaled = readScaled(
        bytes, [size](QSize original) { return original.scaled(size, Qt::KeepAspectRatioByExpanding); });
    if (scaled.isNull())
        return {};
    const QRect middle((scaled.width() - size.width()) / 2, (scaled.height() - size.height()) / 2,
                       size.width(), size.height());
    return scaled.copy(middle);
}

QImage MediaImageCache::decodeWithin(const QByteArray &bytes, QSize size)
{
    return readScaled(bytes, [size](QSize original) {
        const bool larger = original.width() > size.width() || original.height() > size.height();
        return larger ? original.scaled(size, Qt::KeepAspectRatio) : QSize();
    });
}

void MediaImageCache::clear()
{
    _encoded.clear();
    _decoded.clear();
    _handOverKey.clear();
    _handOver = {};
    _loading.clear();
    _failed.clear();
    ++_generation;
}

QCoro::Task<void> MediaImageCache::fetch(QString url)
{
    const QPointer<MediaImageCache> self(this);
    const quint64 generation = _generation;
    const QUrl address = resolve(url);
    if (!isWebAddress(address)) {
        finish(url, {});
        co_return;
    }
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

void MediaImageCache::finish(const QString &url, const QByteArray &bytes)
{
    const QList<Wanted> wanted = _loading.take(url);
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    if (bytes.isEmpty() || !QImageReader(&buffer).canRead()) {
        if (!bytes.isEmpty())
            logLine(kImageCacheLog,
                    QStringLiteral("Not a picture: ") + resolve(url).toString(QUrl::RemoveQuery));
        fail(url);
        return;
    }
    // Every size asked while the answer was on its way is decoded now, while its bytes are here: bytes
    // too large to keep are not here when the views ask again.
    QList<std::pair<QString, QImage>> decoded;
    for (const Wanted &size : wanted) {
        const QImage picture = decodeAs(bytes, size.size, size.fit);
        if (!picture.isNull())
            decoded.append({sizedKey(url, size.size, size.fit), picture});
    }
    if (decoded.isEmpty()) {
        logLine(kImageCacheLog,
                QStringLiteral("Picture not decoded: ") + resolve(url).toString(QUrl::RemoveQuery));
        fail(url);
        return;
    }
    _failed.remove(url);
    const qsizetype cost = bytes.size() / 1024 + 1;
    if (cost <= _encoded.maxCost()) {
        // A tight copy: the network's buffer can be several times the picture's size, and the cost
        // counts only what the picture holds.
        auto *kept = new QByteArray(bytes);
        kept->squeeze();
        _encoded.insert(url, kept, int(cost));
    }
    for (const auto &[key, picture] : decoded)
        keep(key, picture);
    Q_EMIT imageReady(url);
}

void MediaImageCache::fail(const QString &url)
{
    std::chrono::milliseconds backOff = _retryAfter;
    if (const auto previous = _failed.constFind(url); previous != _failed.cend())
        backOff = std::min(previous->backOff * 2, kLongestBackOff);
    _failed.insert(url, {QDeadlineTimer(backOff), backOff});
    Q_EMIT imageReady(url);
}

} // namespace vesk
