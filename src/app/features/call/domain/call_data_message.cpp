/*
 * Reads one data-channel record. A missing label becomes "default" and a missing payload empty
 * text; a non-string in either field makes the whole record fail.
 */
#include "call_data_message.h"

#include "features/call/domain/json_read.h"

namespace vesk {

std::optional<CallDataMessage> CallDataMessage::fromJson(const QJsonObject &json)
{
    JsonRead read(json);
    CallDataMessage message {read.text(QStringLiteral("label"), QStringLiteral("default")),
                             read.text(QStringLiteral("payload"), QString())};
    if (!read.ok())
        return std::nullopt;
    return message;
}

} // namespace vesk
