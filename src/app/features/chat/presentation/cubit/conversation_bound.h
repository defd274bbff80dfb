#pragma once

#include "chat_state.h"

#include <QString>
#include <chrono>

namespace vesk {

// A conversation that is not open keeps its newest messages in memory, so a long day does not hold every
// message ever received. The rest is cut only where the server's history brings it back on reopening.
inline constexpr qsizetype kNewestMessagesKept = 200;
// A conversation that is not open and keeps receiving is cut again each time this many more arrived, so
// a busy one is not rebuilt for every message.
inline constexpr qsizetype kMessagesBetweenCuts = 64;
// The server takes a deletion for everyone up to an hour after the message was sent; a few minutes more
// cover one on its way.
inline constexpr std::chrono::minutes kDeletableFor {65};

// Cuts conversation `channelId` of `state`, unless it is the open one, to its newest kNewestMessagesKept
// messages and those its history may not bring back: messages further back than the longest history
// answered this run, those held before a reconnection whose gap its history has not filled yet, and
// those a history copy would not show as they are (see staysHeld). The marks of the messages cut, and the
// places of those that may still be deleted, are kept in `state.trimmedMessages` until their history
// arrives.
void cutToBound(ChatState &state, const QString &channelId);
// cutToBound for a conversation that has just received a message, once every kMessagesBetweenCuts
// messages over its bound.
void cutAfterNewMessage(ChatState &state, const QString &channelId);
// The socket came back: every conversation held may miss what was posted meanwhile, until its history
// arrives again.
void markReconnectionGaps(ChatState &state);
// A message cut from conversation `channelId` was deleted for everyone: its placeholder, carrying
// `marks`, goes back where the message stood, when that place is known.
void restoreDeletedPlaceholder(ChatState &state, const QString &channelId, const QString &id,
                               const MessageMarks &marks);

} // namespace vesk
