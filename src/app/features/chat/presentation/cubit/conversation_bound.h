#pragma once

#include "chat_state.h"

#include <QString>

namespace vesk {

// A conversation that is not open keeps every message it received, but only its newest
// kNewestMessagesKept in full form: the older ones go into a compact form, expanded again when it is
// opened. The server's history cannot be relied on to bring them back: it may answer only its newest few.
inline constexpr qsizetype kNewestMessagesKept = 200;
// A conversation that is not open and keeps receiving is compacted again each time this many more
// arrived, so a busy one is not rebuilt for every message.
inline constexpr qsizetype kMessagesBetweenCuts = 64;

// Moves the older messages of conversation `channelId`, unless it is the open one, into
// `state.compactMessages`, so that it holds its newest kNewestMessagesKept in full form. Own copies the
// server has not confirmed and clips being transcribed stay in full form: they are still changing.
void compactToBound(ChatState &state, const QString &channelId);
// compactToBound for a conversation that has just received a message, once every kMessagesBetweenCuts
// messages over its bound.
void compactAfterNewMessage(ChatState &state, const QString &channelId);
// All the messages conversation `channelId` holds, in the order they came, its compact ones in full form
// again and no longer held compact. Both this and expandConversation mark the quotes of messages deleted
// there since they were compacted.
QList<MessageEntity> takeConversation(ChatState &state, const QString &channelId);
// Conversation `channelId` with its compact messages back in full form, in the order they came.
void expandConversation(ChatState &state, const QString &channelId);

} // namespace vesk
