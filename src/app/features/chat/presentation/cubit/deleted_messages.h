#pragma once

#include "chat_state.h"

#include <QList>
#include <QSet>
#include <QString>

namespace vesk {

// A message deleted for everyone leaves no word of itself on any screen: its row becomes the placeholder,
// and every quote of it (a reply's own copy of its text, in full or compact form, live or from a history,
// the reply being written, the banner) says it was deleted instead.

// The message with its quote of one of `deletedIds` marked as a quote of a deleted message.
MessageEntity withDeletedQuote(const MessageEntity &message, const QSet<QString> &deletedIds);
void markDeletedQuotes(QList<MessageEntity> &messages, const QSet<QString> &deletedIds);
void markDeletedQuotes(MessageList &messages, const QSet<QString> &deletedIds);

// Records `deleted` as deleted for everyone in conversation `channelId`, held there or not: the messages of
// those ids become placeholders, the replies it holds in full form quoting any message known deleted
// there quote it as deleted (compact ones as they are expanded), and so do the reply being written and
// the banner's message.
void settleDeletions(ChatState &state, const QString &channelId, const QSet<QString> &deleted = {});

// Whether a message with that id is known deleted for everyone, in any conversation.
bool wasDeletedForEveryone(const ChatState &state, const QString &messageId);

} // namespace vesk
