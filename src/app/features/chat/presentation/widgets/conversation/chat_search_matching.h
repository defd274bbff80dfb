#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace vesk {

class MessageList;

// The transcript the transcription service holds in memory for an audio address, if any.
using CachedTranscriptLookup = std::function<std::optional<QString>(const QString &audioUrl)>;

// Ids of the messages that hold the query (trimmed, any case) in their text, attachment name,
// transcript or memory-cached transcript, in list order; none for a blank query. A message deleted for
// everyone matches nothing.
QStringList searchMatches(const MessageList &messages, const QString &query,
                          const CachedTranscriptLookup &cachedTranscript);

// Where the current match stays when the matches become `count`: unchanged while it still fits, else
// the last one (0 without matches).
int settledMatchIndex(int index, int count);

} // namespace vesk
