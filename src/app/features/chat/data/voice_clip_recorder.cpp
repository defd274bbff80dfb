/*
 * Defines the base recorder's destructor out of line, in one place.
 */
#include "voice_clip_recorder.h"

namespace vesk {

VoiceClipRecorder::~VoiceClipRecorder() = default;

} // namespace vesk
