#pragma once

#include "features/chat/presentation/widgets/timeline/timeline_hooks.h"

namespace vesk {

class MediaImageCache;

// Sets the rows' picture hooks to the client's image cache: a picture loaded (fetched once when needed)
// and handed over from the next turn of the event loop, and one taken at once from what the cache holds.
void usePictureCache(TimelineHooks &hooks, MediaImageCache *cache);
// Message pictures from `cache`, decoded within the size asked (the rows' and the full view's loader).
ImageLoader cachedImageLoader(MediaImageCache &cache);

} // namespace vesk
