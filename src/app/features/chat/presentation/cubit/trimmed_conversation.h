#pragma once

#include "message_marks.h"

#include <QHash>
#include <QString>

namespace vesk {

// What was cut from a conversation that is not open since its history last arrived: how many messages,
// and the marks of those that had any, by message id. Reactions, edits and deletions that arrive for a
// message cut from it change its marks.
struct TrimmedConversation
{
    qsizetype count = 0;
    QHash<QString, MessageMarks> marksById;

    bool operator==(const TrimmedConversation &) const = default;
};

using TrimmedByConversation = QHash<QString, TrimmedConversation>;

} // namespace vesk
