/*
 * Bounds the memory of conversations that are not selected. compactToBound moves messages older
 * than the newest kNewestMessagesKept into the channel's compact store, leaving any that are still
 * changing in full form. compactAfterNewMessage does this only at each kMessagesBetweenCuts-th
 * message over the bound. takeConversation and expandConversation merge the compact and full
 * messages back into one list in time order and mark quotes of deleted messages; the selected
 * channel is never compacted.
 */
#include "conversation_bound.h"

#include "core/process_setup.h"
#include "deleted_messages.h"

#include <algorithm>

namespace vesk {

namespace {

// The mine-and-unread and transcribing messages this picks stay in full form when older ones are
// compacted.
bool isStillChanging(const MessageEntity &message)
{
    return (message.isMine && !message.isRead) || message.isTranscribing;
}

} // namespace

void compactToBound(ChatState &state, const QString &channelId)
{
    if (channelId == state.selectedChannelId)
        return;
    const MessageList *held = state.messagesByChannel.find(channelId);
    if (!held || held->size() <= kNewestMessagesKept)
        return;
    // With kNewestMessagesKept + 5 held, indices 0 to 4 are candidates; any still changing among
    // them stay, so kept can exceed the bound.
    const qsizetype older = held->size() - kNewestMessagesKept;
    QList<MessageEntity> kept;
    // These point into the held list, so they are appended and cleared before the insert below
    // replaces that list.
    QList<const MessageEntity *> compacted;
    compacted.reserve(older);
    for (qsizetype i = 0; i < held->size(); ++i) {
        const MessageEntity &message = held->at(i);
        if (i < older && !isStillChanging(message))
            compacted.append(&message);
        else
            kept.append(message);
    }
    // When every candidate is still changing, nothing changes.
    if (compacted.isEmpty())
        return;
    // value() gives an empty store for a channel with none, so new messages join any compacted
    // earlier.
    CompactMessages compact = state.compactMessages.value(channelId);
    compact.append(compacted);
    compacted.clear();
    state.compactMessages.insert(channelId, compact);
    state.messagesByChannel.insert(channelId, MessageList(std::move(kept)));
    ProcessSetup::returnFreedMemorySoon();
}

void compactAfterNewMessage(ChatState &state, const QString &channelId)
{
    if (channelId == state.selectedChannelId)
        return;
    const MessageList *held = state.messagesByChannel.find(channelId);
    if (!held)
        return;
    // A cut runs at over = kMessagesBetweenCuts, 2 × kMessagesBetweenCuts and so on, not on every
    // message; after a cut, over falls back to near zero and the count starts again.
    const qsizetype over = held->size() - kNewestMessagesKept;
    if (over > 0 && over % kMessagesBetweenCuts == 0)
        compactToBound(state, channelId);
}

QList<MessageEntity> takeConversation(ChatState &state, const QString &channelId)
{
    const auto compact = state.compactMessages.constFind(channelId);
    // With no compact store the full list is returned as is and no deleted quotes are marked here.
    if (compact == state.compactMessages.cend())
        return state.messagesByChannel.value(channelId).toList();
    const MessageList newer = state.messagesByChannel.value(channelId);
    QList<MessageEntity> all = compact->expanded(newer.size());
    // The compact store is dropped from state here; the caller owns the whole list.
    state.compactMessages.remove(channelId);
    const auto byTime
        = [](const QDateTime &time, const MessageEntity &message) { return time < message.timestamp; };
    for (const MessageEntity &message : newer) {
        // Only what stayed in full form while still changing can be older than a compacted message: it
        // goes back where its time puts it, after the messages of its millisecond that came before.
        if (isStillChanging(message) && !all.isEmpty() && message.timestamp < all.last().timestamp)
            all.insert(std::upper_bound(all.begin(), all.end(), message.timestamp, byTime), message);
        else
            all.append(message);
    }
    // Quotes are marked against the channel's deleted ids once the list is complete.
    markDeletedQuotes(all, state.deletedMessageIds.value(channelId));
    return all;
}

void expandConversation(ChatState &state, const QString &channelId)
{
    const auto compact = state.compactMessages.constFind(channelId);
    if (compact == state.compactMessages.cend())
        return;
    const MessageList newer = state.messagesByChannel.value(channelId);
    // A compact store exists only after compactToBound appended at least one message, so the last
    // element is there.
    const QDateTime newestCompacted = compact->at(compact->size() - 1).timestamp;
    const bool allAfter = std::none_of(newer.begin(), newer.end(), [&](const MessageEntity &message) {
        return isStillChanging(message) && message.timestamp < newestCompacted;
    });
    // Expanded block by block when every full-form message goes after the compact ones, as they usually
    // all do: a list of them all would take as much memory again and be moved into blocks.
    MessageList all;
    // The fast path removes the compact store itself; the other path has takeConversation remove
    // it.
    if (allAfter) {
        all = compact->expandedList();
        all.append(newer.toList());
        state.compactMessages.remove(channelId);
    } else {
        all = MessageList(takeConversation(state, channelId));
    }
    markDeletedQuotes(all, state.deletedMessageIds.value(channelId));
    state.messagesByChannel.insert(channelId, all);
    // Memory freed by dropping the compact store is handed back soon.
    ProcessSetup::returnFreedMemorySoon();
}

} // namespace vesk
