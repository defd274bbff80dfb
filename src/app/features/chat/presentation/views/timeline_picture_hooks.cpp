#include "timeline_picture_hooks.h"

#include "core/services/media_image_cache.h"

#include <QTimer>
#include <memory>

namespace vesk {

namespace {

using PictureDone = std::function<void(std::optional<QImage>)>;

void answerPicture(const QImage &image, const PictureDone &done)
{
    if (image.isNull())
        done(std::nullopt);
    else
        done(image);
}

// Hands the picture to `done` once it is there, never from inside the call that asked for it.
void loadWithin(MediaImageCache *cache, const QString &url, QSize bounding, QObject *receiver,
                PictureDone done)
{
    const QImage now = cache->image(url, bounding, MediaImageCache::Fit::within);
    if (!now.isNull() || cache->hasFailed(url)) {
        QTimer::singleShot(0, receiver, [now, done = std::move(done)] { answerPicture(now, done); });
        return;
    }
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection
        = QObject::connect(cache, &MediaImageCache::imageReady, receiver,
                           [cache, url, bounding, connection, done = std::move(done)](const QString &ready) {
                               if (ready != url)
                                   return;
                               QObject::disconnect(*connection);
                               answerPicture(cache->image(url, bounding, MediaImageCache::Fit::within), done);
                           });
}

} // namespace

ImageLoader cachedImageLoader(MediaImageCache &cache)
{
    return [cache = &cache](const QString &url, QSize bounding, QObject *receiver, PictureDone done) {
        loadWithin(cache, url, bounding, receiver, std::move(done));
    };
}

void usePictureCache(TimelineHooks &hooks, MediaImageCache *cache)
{
    hooks.loadImage = cachedImageLoader(*cache);
    hooks.heldImage = [cache](const QString &url, QSize bounding) {
        return cache->held(url, bounding, MediaImageCache::Fit::within);
    };
}

} // namespace vesk
