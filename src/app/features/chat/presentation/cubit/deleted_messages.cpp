/*
 * Applies deletions for everyone to a chat state. settleDeletions records the ids per conversation
 * in deletedMessageIds, turns those messages into placeholders and marks replies quoting any
 * recorded deletion, across the full messages, the compact messages, the banner's message and the
 * reply being written. The markDeletedQuotes overloads do the quote part for a plain list or a
 * message list, and wasDeletedForEveryone searches every conversation's record.
 */
#include "deleted_messages.h"

#include <algorithm>

namespace vesk {

namespace {

bool quotesDeleted(const MessageEntity &message, const QSet<QString> &deletedIds)
{
    // A reply already marked does not count, so marking twice changes nothing and a list with no
    // such replies is not rewritten.
    return message.replyToId && !message.isReplyToDeleted && deletedIds.contains(*message.replyToId);
}

// What deleting `deleted` (among `all` deleted there) changes in a message: its row, its quote.
struct Settling
{
    // Only this call's ids become placeholders, while quotes are checked against every id recorded
    // for the conversation, so a reply loaded after its quoted message was deleted is still
    // marked.
    const QSet<QString> &deleted;
    const QSet<QString> &all;

    bool changes(const MessageEntity &message) const
    {
        return (!message.isDeletedForEveryone && deleted.contains(message.id)) || quotesDeleted(message, all);
    }
    MessageEntity settled(const MessageEntity &message) const
    {
        MessageEntity next = withDeletedQuote(message, all);
        if (deleted.contains(message.id))
            next = next.copyWith({.isDeletedForEveryone = true});
        return next;
    }
    void settle(std::optional<MessageEntity> &message) const
    {
        if (message && changes(*message))
            message = settled(*message);
    }
};

} // namespace

MessageEntity withDeletedQuote(const MessageEntity &message, const QSet<QString> &deletedIds)
{
    return quotesDeleted(message, deletedIds) ? message.quotingDeleted() : message;
}

void markDeletedQuotes(QList<MessageEntity> &messages, const QSet<QString> &deletedIds)
{
    if (deletedIds.isEmpty())
        return;
    for (MessageEntity &message : messages) {
        if (quotesDeleted(message, deletedIds))
            message = message.quotingDeleted();
    }
}

void markDeletedQuotes(MessageList &messages, const QSet<QString> &deletedIds)
{
    if (deletedIds.isEmpty())
        return;
    for (qsizetype i = 0; i < messages.size(); ++i) {
        if (quotesDeleted(messages.at(i), deletedIds))
            messages.replace(i, messages.at(i).quotingDeleted());
    }
}

void settleDeletions(ChatState &state, const QString &channelId, const QSet<QString> &deleted)
{
    if (channelId.isEmpty())
        return;
    // With `deleted` empty the call only re-applies what is recorded. With {a} recorded and
    // deleted = {b}, all becomes {a, b}: message b becomes a placeholder and replies quoting a or
    // b are marked.
    QSet<QString> all = state.deletedMessageIds.value(channelId);
    if (!deleted.isEmpty()) {
        all.unite(deleted);
        state.deletedMessageIds.insert(channelId, all);
    }
    if (all.isEmpty())
        return;
    const Settling settling {deleted, all};

    // The list is copied and stored back only when some row changed, so an untouched conversation
    // keeps its stored list.
    if (const MessageList *held = state.messagesByChannel.find(channelId)) {
        MessageList list = *held;
        bool changed = false;
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (settling.changes(list.at(i))) {
                list.replace(i, settling.settled(list.at(i)));
                changed = true;
            }
        }
        if (changed)
            state.messagesByChannel.insert(channelId, list);
    }
    // Compact replies are marked as they are expanded (conversation_bound.h); a compact message deleted
    // becomes its placeholder now.
    if (const auto compact = state.compactMessages.constFind(channelId);
        compact != state.compactMessages.cend()) {
        CompactMessages changed = *compact;
        bool any = false;
        // An id not held compact, or already a placeholder there, leaves the compact list as it
        // was.
        for (const QString &id : deleted) {
            const qsizetype index = changed.indexOf(id);
            if (index >= 0 && !changed.at(index).isDeletedForEveryone) {
                changed.replace(index, changed.at(index).copyWith({.isDeletedForEveryone = true}));
                any = true;
            }
        }
        if (any)
            state.compactMessages.insert(channelId, changed);
    }

    // The banner's message is settled only when the banner belongs to this conversation.
    if (state.incomingNotificationChannelId == channelId)
        settling.settle(state.incomingNotificationMessage);
    // The reply being written belongs to the open conversation unless it names its own.
    if (state.replyingToMessage
        && state.replyingToMessage->channelId.value_or(state.selectedChannelId) == channelId)
        settling.settle(state.replyingToMessage);
}

bool wasDeletedForEveryone(const ChatState &state, const QString &messageId)
{
    // Searches every conversation's recorded set, not only the open one, since a message id alone
    // does not say where it lived.
    return std::any_of(state.deletedMessageIds.cbegin(), state.deletedMessageIds.cend(),
                       [&messageId](const QSet<QString> &ids) { return ids.contains(messageId); });
}

} // namespace vesk
