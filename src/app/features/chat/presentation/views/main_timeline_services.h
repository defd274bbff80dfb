#pragma once

#include "features/chat/presentation/widgets/timeline/timeline_services.h"

namespace vesk {

class AppScope;
class MediaImageCache;

// What the main window's message lists share: the media and transcription services and image cache of
// the application root, and the forward dialog, the emoji and effects picker, the workspace's effects
// and the senders' avatars as the rows' hooks.
TimelineServices mainTimelineServices(AppScope &scope);

// Message pictures from `cache`, decoded within the size asked.
ImageLoader cachedImageLoader(MediaImageCache &cache);

} // namespace vesk
