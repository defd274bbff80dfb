/*
 * Compares two message lists position by position up to the shorter size. Records at the same
 * address are skipped, and the rest are compared with operator==.
 */
#include "message_list_diff.h"

#include <algorithm>

namespace vesk {

qsizetype MessageListDiff::firstDifference(const MessageList &a, const MessageList &b)
{
    // For example, with sizes 5 and 7 and the first 5 records equal, no position differs, so the
    // result is 5.
    const QList<qsizetype> first = differingPositions(a, b, 1);
    if (!first.isEmpty())
        return first.constFirst();
    return std::min(a.size(), b.size());
}

QList<qsizetype> MessageListDiff::differingPositions(const MessageList &a, const MessageList &b,
                                                     qsizetype limit)
{
    QList<qsizetype> positions;
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common && positions.size() < limit; ++i) {
        const MessageEntity &mine = a.at(i);
        const MessageEntity &theirs = b.at(i);
        if (&mine != &theirs && !(mine == theirs))
            positions.append(i);
    }
    return positions;
}

} // namespace vesk
