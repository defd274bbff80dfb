#pragma once

#include <QString>

namespace vesk {

// Wire names ("kind"): text, image, file, video, audio_ptt, nudge, call_log, meeting_minutes.
enum class MessageType { text, image, file, video, audioPtt, nudge, system, meetingMinutes };

QString messageTypeWireName(MessageType type);

} // namespace vesk
