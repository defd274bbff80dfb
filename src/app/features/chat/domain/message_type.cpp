/*
 * Maps each message type to the "kind" name the server uses.
 */
#include "message_type.h"

namespace vesk {

QString messageTypeWireName(MessageType type)
{
    switch (type) {
    case MessageType::image:
        return QStringLiteral("image");
    case MessageType::file:
        return QStringLiteral("file");
    case MessageType::video:
        return QStringLiteral("video");
    case MessageType::audioPtt:
        return QStringLiteral("audio_ptt");
    case MessageType::nudge:
        return QStringLiteral("nudge");
    // System messages go out as "call_log", the one kind that messageTypeOf reads back as system.
    case MessageType::system:
        return QStringLiteral("call_log");
    case MessageType::meetingMinutes:
        return QStringLiteral("meeting_minutes");
    case MessageType::text:
        // text falls through to the return after the switch.
        break;
    }
    return QStringLiteral("text");
}

} // namespace vesk
