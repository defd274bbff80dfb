#pragma once

#include "chat_state.h"

#include <QString>
#include <optional>

namespace vesk {

// A conversation the user leaves keeps only its newest messages in memory, so a long day does not
// hold every message ever received. Opening it again joins it, and the server's history brings the
// older ones back.
inline constexpr qsizetype kMessagesKeptWhenLeft = 200;

// The messages with the open conversation trimmed, when `next` is another one and the open one holds
// more than kMessagesKeptWhenLeft; nothing otherwise. (Inline: a new file here would reshuffle the
// module's unity batches.)
inline std::optional<MessagesByChannel> trimmedOnLeaving(const ChatState &state, const QString &next)
{
    const QString &left = state.selectedChannelId;
    if (left == next)
        return std::nullopt;
    const MessageList *held = state.messagesByChannel.find(left);
    if (!held || held->size() <= kMessagesKeptWhenLeft)
        return std::nullopt;
    MessagesByChannel messages = state.messagesByChannel;
    messages.insert(left, MessageList(held->toList().mid(held->size() - kMessagesKeptWhenLeft)));
    return messages;
}

} // namespace vesk
