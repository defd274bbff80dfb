/*
 * Lists the ids of the messages that hold a search query, and keeps a match index in range when
 * the count changes. The query is trimmed and lowercased once, then each message's text,
 * attachment name and transcript are lowercased and searched for it, with the transcript lookup
 * asked last.
 */
#include "chat_search_matching.h"

#include "features/chat/presentation/cubit/message_list.h"

namespace vesk {

namespace {

bool holds(const std::optional<QString> &text, const QString &q)
{
    // Yields false for an absent value; the query arrives already lowercased.
    return text && text->toLower().contains(q);
}

bool matches(const MessageEntity &message, const QString &q, const CachedTranscriptLookup &cachedTranscript)
{
    // A message deleted for everyone still holds what it said; none of it may be found.
    if (message.isDeletedForEveryone)
        return false;
    if (message.content.toLower().contains(q) || holds(message.attachmentName, q)
        || holds(message.audioTranscript, q))
        return true;
    // The lookup runs only for a non-blank attachment address and only when a callback was given.
    if (!message.attachmentUrl || message.attachmentUrl->trimmed().isEmpty() || !cachedTranscript)
        return false;
    return holds(cachedTranscript(*message.attachmentUrl), q);
}

} // namespace

QStringList searchMatches(const MessageList &messages, const QString &query,
                          const CachedTranscriptLookup &cachedTranscript)
{
    QStringList ids;
    const QString q = query.trimmed().toLower();
    if (q.isEmpty())
        return ids;
    for (const MessageEntity &message : messages) {
        if (matches(message, q, cachedTranscript))
            ids.append(message.id);
    }
    return ids;
}

int settledMatchIndex(int index, int count)
{
    if (index < count)
        return index;
    // With index 6 and 4 matches the result is 3, the last; a count of 0 gives 0.
    return count > 0 ? count - 1 : 0;
}

} // namespace vesk
