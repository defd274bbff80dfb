#pragma once

#include "message_marks.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <optional>

namespace vesk {

// Where a message cut from a conversation stood, kept while its sender may still delete it for everyone:
// the history leaves such a message out, so its placeholder goes back here.
struct MessagePlace
{
    QDateTime timestamp;
    QString senderName;
    QString senderAvatar;
    bool isMine = false;

    bool operator==(const MessagePlace &) const = default;
};

// The socket came back after a drop: what was posted meanwhile was never received, so how far back the
// messages held before it lie in the server's history is unknown until the history arrives again.
struct ReconnectionGap
{
    // The newest message held when the socket came back; empty when none was.
    QString newestBefore;
    // Messages cut before the socket came back.
    qsizetype cutBefore = 0;

    bool operator==(const ReconnectionGap &) const = default;
};

// What happened to a conversation since its history last arrived: how many messages were cut, the marks
// of those that had any and the places of those that may still be deleted, by message id, and a
// reconnection that may have missed messages. Reactions, edits and deletions that arrive for a message cut
// from it change its marks.
struct TrimmedConversation
{
    qsizetype count = 0;
    QHash<QString, MessageMarks> marksById;
    QHash<QString, MessagePlace> placesById;
    std::optional<ReconnectionGap> gap;

    bool operator==(const TrimmedConversation &) const = default;
};

using TrimmedByConversation = QHash<QString, TrimmedConversation>;

} // namespace vesk
