#pragma once

#include "features/chat/domain/message_entity.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace vesk {

// What a message gained after it was sent and a history entry leaves out: its reactions, its edit (time
// and text), a transcript, the deletion for everyone. A held message lays them on the history's copy of it.
struct MessageMarks
{
    ReactionCounts reactions;
    std::optional<QDateTime> editedAt;
    std::optional<QString> editedContent;
    std::optional<QString> audioTranscript;
    std::optional<QString> audioSummary;
    bool isDeletedForEveryone = false;

    // Nothing when the message has none of them.
    static std::optional<MessageMarks> of(const MessageEntity &message);
    // The history's copy of the message as the user saw it.
    MessageEntity laidOn(const MessageEntity &message) const;

    bool operator==(const MessageMarks &) const = default;
};

} // namespace vesk
