#pragma once

#include "features/chat/presentation/cubit/message_list.h"

#include <QList>

namespace vesk {

// Where two states of a channel's messages differ. Lists that share a block hold the very same
// records, so a record at the same address in both is the same message and is passed without a look;
// only records of changed blocks are compared.
class MessageListDiff
{
public:
    // The first position where the lists hold different messages: the shorter size when one is the
    // start of the other, the size when they are equal.
    static qsizetype firstDifference(const MessageList &a, const MessageList &b);
    // Positions below both sizes where the messages differ, in order, at most `limit` of them.
    static QList<qsizetype> differingPositions(const MessageList &a, const MessageList &b, qsizetype limit);
};

} // namespace vesk
