#include "audio_clip_player.h"

// The interface carries the player signals; moc generates their bodies with this file.
