#pragma once

#include "features/chat/presentation/widgets/timeline/timeline_hooks.h"

namespace vesk {

class MediaImageCache;

// Sets the rows' picture hook to the client's image cache: a picture loaded (fetched once when needed)
// and handed over from the next turn of the event loop.
void usePictureCache(TimelineHooks &hooks, MediaImageCache *cache);

} // namespace vesk
