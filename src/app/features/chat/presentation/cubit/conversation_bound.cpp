#include "conversation_bound.h"

#include <algorithm>

namespace vesk {

namespace {

// Held even where the history reaches: a message deleted for everyone is left out of the history, the
// client's own notices and copies the server has not confirmed are not in it, and a clip's transcript is
// on its way into the held copy.
bool staysHeld(const MessageEntity &message)
{
    return message.isDeletedForEveryone || message.type == MessageType::nudge
        || (message.isMine && !message.isRead) || message.isTranscribing;
}

} // namespace

void cutToBound(ChatState &state, const QString &channelId)
{
    if (channelId == state.selectedChannelId)
        return;
    const MessageList *held = state.messagesByChannel.find(channelId);
    if (!held || held->size() <= kNewestMessagesKept)
        return;
    TrimmedConversation trimmed = state.trimmedMessages.value(channelId);
    const qsizetype size = held->size();
    // A history answer brings at least the newest historyDepth messages; counting those already cut (all
    // newer than what is held before them), a message further back may not come back.
    const qsizetype from = std::max<qsizetype>(0, size + trimmed.count - state.historyDepth);
    const qsizetype to = size - kNewestMessagesKept;
    if (from >= to)
        return;
    QList<MessageEntity> kept;
    kept.reserve(size - (to - from));
    qsizetype cut = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const MessageEntity &message = held->at(i);
        if (i < from || i >= to || staysHeld(message)) {
            kept.append(message);
            continue;
        }
        if (const std::optional<MessageMarks> marks = MessageMarks::of(message))
            trimmed.marksById.insert(message.id, *marks);
        ++cut;
    }
    if (cut == 0)
        return;
    trimmed.count += cut;
    state.messagesByChannel.insert(channelId, MessageList(kept));
    state.trimmedMessages.insert(channelId, trimmed);
}

void cutAfterNewMessage(ChatState &state, const QString &channelId)
{
    if (channelId == state.selectedChannelId)
        return;
    const MessageList *held = state.messagesByChannel.find(channelId);
    if (!held)
        return;
    const qsizetype over = held->size() - kNewestMessagesKept;
    if (over > 0 && over % kMessagesBetweenCuts == 0)
        cutToBound(state, channelId);
}

} // namespace vesk
