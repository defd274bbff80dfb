#include "conversation_bound.h"

#include <algorithm>
#include <optional>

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

// The first held message a history answer surely brings back, nothing when none is known to come back.
// An answer brings at least the newest historyDepth messages, and those already cut lie newer than what
// is held before them. After a reconnection only what arrived since can be placed: what was held before
// lies behind messages never received.
std::optional<qsizetype> firstBroughtBack(const MessageList &held, const TrimmedConversation &trimmed,
                                          qsizetype historyDepth)
{
    qsizetype boundary = 0;
    qsizetype cut = trimmed.count;
    if (trimmed.gap) {
        if (!trimmed.gap->newestBefore.isEmpty()) {
            const qsizetype at = held.indexOf(trimmed.gap->newestBefore);
            if (at < 0)
                return std::nullopt;
            boundary = at + 1;
        }
        cut -= trimmed.gap->cutBefore;
    }
    return std::max(boundary, held.size() + cut - historyDepth);
}

// The newest time the server gave a kept message; own copies it has not confirmed and notices carry this
// machine's clock.
std::optional<QDateTime> newestServerTime(const QList<MessageEntity> &kept)
{
    for (auto it = kept.crbegin(); it != kept.crend(); ++it) {
        if (it->type != MessageType::nudge && !(it->isMine && !it->isRead))
            return it->timestamp;
    }
    return std::nullopt;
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
    const std::optional<qsizetype> from = firstBroughtBack(*held, trimmed, state.historyDepth);
    const qsizetype to = size - kNewestMessagesKept;
    if (!from || *from >= to)
        return;
    QList<MessageEntity> kept;
    kept.reserve(size - (to - *from));
    qsizetype cut = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const MessageEntity &message = held->at(i);
        if (i < *from || i >= to || staysHeld(message)) {
            kept.append(message);
            continue;
        }
        if (const std::optional<MessageMarks> marks = MessageMarks::of(message))
            trimmed.marksById.insert(message.id, *marks);
        trimmed.placesById.insert(
            message.id,
            MessagePlace {message.timestamp, message.senderName, message.senderAvatar, message.isMine});
        ++cut;
    }
    if (cut == 0)
        return;
    // A message sent longer ago than a deletion is taken can no longer leave a placeholder.
    if (const std::optional<QDateTime> newest = newestServerTime(kept)) {
        const QDateTime oldestDeletable = newest->addDuration(-kDeletableFor);
        trimmed.placesById.removeIf(
            [&oldestDeletable](const std::pair<const QString &, MessagePlace &> &place) {
                return place.second.timestamp < oldestDeletable;
            });
    }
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

void markReconnectionGaps(ChatState &state)
{
    for (const QString &channelId : state.messagesByChannel.keys()) {
        const MessageList held = state.messagesByChannel.value(channelId);
        if (held.isEmpty())
            continue;
        TrimmedConversation &trimmed = state.trimmedMessages[channelId];
        trimmed.gap = ReconnectionGap {held.last().id, trimmed.count};
    }
}

void restoreDeletedPlaceholder(ChatState &state, const QString &channelId, const QString &id,
                               const MessageMarks &marks)
{
    const auto trimmed = state.trimmedMessages.find(channelId);
    if (trimmed == state.trimmedMessages.end() || !trimmed->placesById.contains(id))
        return;
    const MessagePlace place = trimmed->placesById.take(id);
    trimmed->marksById.remove(id);
    MessageEntity placeholder;
    placeholder.id = id;
    placeholder.channelId = channelId;
    placeholder.senderName = place.senderName;
    placeholder.senderAvatar = place.senderAvatar;
    placeholder.timestamp = place.timestamp;
    placeholder.isMine = place.isMine;
    placeholder.isRead = true;
    placeholder = marks.laidOn(placeholder);
    // The count of messages cut stays: the placeholder held now is in no history either, so the two only
    // make the cut keep more.
    QList<MessageEntity> list = state.messagesByChannel.value(channelId).toList();
    const auto at = std::upper_bound(
        list.begin(), list.end(), placeholder.timestamp,
        [](const QDateTime &time, const MessageEntity &message) { return time < message.timestamp; });
    list.insert(at, placeholder);
    state.messagesByChannel.insert(channelId, MessageList(list));
}

} // namespace vesk
