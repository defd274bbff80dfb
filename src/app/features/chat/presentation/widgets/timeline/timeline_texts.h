#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>
#include <utility>

namespace vesk::timeline {

// The day divider's text for a message time, seen at `now`: "Hoje", "Ontem" or "5 de março de 2025".
QString dayLabel(const QDateTime &timestamp, const QDateTime &now);

// A text of emoji only (with their joiners and variation selectors, and blanks between them).
bool isEmojiOnly(const QString &content);
// Pixel size of an emoji-only text by its code points: 40, 32, 26, then 14.
int emojiOnlyFontSize(const QString &content);

// Start and length of each occurrence of the trimmed query in the text, ignoring case; none for a
// blank query. Positions are those of the text as written.
QList<std::pair<int, int>> highlightRanges(const QString &text, const QString &query);

// "Arquivo", "1023 B", "1.0 KB", "1.0 MB".
QString formatFileSize(std::optional<qint64> bytes);
// A download under way: "Baixando…", "Baixando… 3.2 MB" without a declared size, else
// "3.2 MB de 100.0 MB (3%)".
QString downloadProgressText(qint64 received, qint64 total);
// The same for a card too narrow for it: "3% de 100.0 MB".
QString downloadProgressShortText(qint64 received, qint64 total);

// The call-log pill's text for a "call:<status>" content and the call's length in seconds.
QString callPillText(const QString &content, std::optional<qint64> seconds);
bool callPillAnswered(const QString &content);

// "09:05" (24-hour clock, the time's own offset).
QString clockText(const QDateTime &timestamp);
// "0:07" for 7 s: minutes without a leading zero.
QString minutesSeconds(qint64 seconds);
// "00:07" for 7 s: both parts on two digits.
QString twoDigitMinutesSeconds(qint64 seconds);
// A voice clip's time under its waveform: where the knob is, played or not, within the clip's
// `clipSeconds`; "0:00" for a clip at its start that does not play.
QString voicePositionText(qint64 positionMs, qint64 clipSeconds, bool playing);

} // namespace vesk::timeline
