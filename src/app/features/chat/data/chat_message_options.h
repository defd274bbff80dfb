#pragma once

#include <QString>
#include <optional>

namespace vesk {

// The named extras of a "chat_message": kind, voice-clip length, attachment and reply fields. Absent ones
// are left out of the payload.
struct ChatMessageOptions
{
    QString kind = QStringLiteral("text");
    std::optional<qint64> audioDuration;
    std::optional<QString> attachmentUrl;
    std::optional<QString> attachmentName;
    std::optional<qint64> attachmentSize;
    std::optional<QString> attachmentType;
    std::optional<QString> replyToId;
    std::optional<QString> replyToSender;
    std::optional<QString> replyToContent;
};

} // namespace vesk
