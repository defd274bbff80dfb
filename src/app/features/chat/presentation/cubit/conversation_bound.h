#pragma once

#include "chat_state.h"

#include <QString>

namespace vesk {

// A conversation that is not open keeps its newest messages in memory, so a long day does not hold every
// message ever received. The rest is cut only where the server's history brings it back on reopening.
inline constexpr qsizetype kNewestMessagesKept = 200;
// A conversation that is not open and keeps receiving is cut again each time this many more arrived, so
// a busy one is not rebuilt for every message.
inline constexpr qsizetype kMessagesBetweenCuts = 64;

// Cuts conversation `channelId` of `state`, unless it is the open one, to its newest kNewestMessagesKept
// messages and those its history may not bring back: messages further back than the longest history
// answered this run, and those a history copy would not show as they are (see staysHeld). The marks of
// the messages cut are kept in `state.trimmedMessages` until their history arrives.
void cutToBound(ChatState &state, const QString &channelId);
// cutToBound for a conversation that has just received a message, once every kMessagesBetweenCuts
// messages over its bound.
void cutAfterNewMessage(ChatState &state, const QString &channelId);

} // namespace vesk
