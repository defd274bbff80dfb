/*
 * Adapts the media image cache to the timeline's picture hooks, and turns a null decoded picture
 * into an empty optional for the caller.
 */
#include "timeline_picture_hooks.h"

#include "core/services/media_image_cache.h"

namespace vesk {

ImageLoader cachedImageLoader(MediaImageCache &cache)
{
    // Only the cache's address is captured, so the cache must outlive every loader made here.
    return [cache = &cache](const QString &url, QSize bounding, QObject *receiver,
                            std::function<void(std::optional<QImage>)> done) {
        cache->load(url, bounding, MediaImageCache::Fit::within, receiver,
                    [done = std::move(done)](const QImage &picture) {
                        if (picture.isNull())
                            done(std::nullopt);
                        else
                            done(picture);
                    });
    };
}

// `cache` must not be null: it is dereferenced at once, and its pointer is kept by all three
// hooks.
void usePictureCache(TimelineHooks &hooks, MediaImageCache *cache)
{
    hooks.loadImage = cachedImageLoader(*cache);
    hooks.heldImage = [cache](const QString &url, QSize bounding) {
        return cache->held(url, bounding, MediaImageCache::Fit::within);
    };
    hooks.heldBytes = [cache](const QString &url) { return cache->heldBytes(url); };
}

} // namespace vesk
