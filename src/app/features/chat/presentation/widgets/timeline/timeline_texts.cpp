/*
 * Builds the timeline's Portuguese texts: day labels, emoji-only detection and its font size,
 * search highlight ranges, file sizes and download progress, call pill texts, clock times and
 * minute-second durations. Every function is free and stateless apart from the month names and the
 * emoji pattern, each built once.
 */
#include "timeline_texts.h"

#include <QRegularExpression>
#include <algorithm>

namespace vesk::timeline {

namespace {

const QStringList &monthNames()
{
    static const QStringList names {
        QStringLiteral("janeiro"), QStringLiteral("fevereiro"), QStringLiteral("março"),
        QStringLiteral("abril"),   QStringLiteral("maio"),      QStringLiteral("junho"),
        QStringLiteral("julho"),   QStringLiteral("agosto"),    QStringLiteral("setembro"),
        QStringLiteral("outubro"), QStringLiteral("novembro"),  QStringLiteral("dezembro")};
    return names;
}

} // namespace

QString dayLabel(const QDateTime &timestamp, const QDateTime &now)
{
    const QDate day = timestamp.toLocalTime().date();
    const QDate today = now.toLocalTime().date();
    if (day == today)
        return QStringLiteral("Hoje");
    // Yesterday is the local date 24 hours before now.
    if (day == now.toLocalTime().addSecs(-24 * 3600).date())
        return QStringLiteral("Ontem");
    // The day is not padded, the month name comes from its 1-based number and the year is padded
    // to four digits.
    return QStringLiteral("%1 de %2 de %3")
        .arg(day.day())
        .arg(monthNames().at(day.month() - 1))
        .arg(day.year(), 4, 10, QLatin1Char('0'));
}

bool isEmojiOnly(const QString &content)
{
    const QString trimmed = content.trimmed();
    if (trimmed.isEmpty())
        return false;
    // Qt's pattern works on code points, so the surrogate pairs are matched by the ranges they encode.
    static const QRegularExpression pattern(
        QStringLiteral("[\\x{00A9}\\x{00AE}\\x{2000}-\\x{3300}\\x{1F000}-\\x{1FBFF}]"));
    QString rest = trimmed;
    // What remains after removing the emoji ranges, the variation selector and the zero-width
    // joiner must be only whitespace: "👍 ❤️" passes, "ok 👍" does not, and blank content returns
    // false above.
    rest.remove(pattern);
    rest.remove(QChar(0xFE0F));
    rest.remove(QChar(0x200D));
    for (const QChar c : rest) {
        if (!c.isSpace())
            return false;
    }
    return true;
}

int emojiOnlyFontSize(const QString &content)
{
    // Counts code points, spaces included: "👍👍" is 2 and gets 40, "❤️" is also 2 (heart plus
    // selector), 3 or 4 get 32, 5 or 6 get 26, and 7 or more get 14.
    const qsizetype points = content.trimmed().toUcs4().size();
    if (points <= 2)
        return 40;
    if (points <= 4)
        return 32;
    if (points <= 6)
        return 26;
    return 14;
}

QList<std::pair<int, int>> highlightRanges(const QString &text, const QString &query)
{
    QList<std::pair<int, int>> ranges;
    const QString q = query.trimmed();
    if (q.isEmpty())
        return ranges;
    // Searched in the text as written: a lower-cased copy can change length ("İ") and move positions.
    for (qsizetype at = text.indexOf(q, 0, Qt::CaseInsensitive); at >= 0;
         at = text.indexOf(q, at + q.size(), Qt::CaseInsensitive))
        ranges.append({int(at), int(q.size())});
    return ranges;
}

QString formatFileSize(std::optional<qint64> bytes)
{
    // No size, zero or a negative one reads as the generic "Arquivo"; 1536 bytes gives "1.5 KB"
    // and 1048576 the first "1.0 MB".
    if (!bytes || *bytes <= 0)
        return QStringLiteral("Arquivo");
    if (*bytes < 1024)
        return QString::number(*bytes) + QStringLiteral(" B");
    if (*bytes < 1048576)
        return QString::number(double(*bytes) / 1024.0, 'f', 1) + QStringLiteral(" KB");
    return QString::number(double(*bytes) / 1048576.0, 'f', 1) + QStringLiteral(" MB");
}

QString downloadProgressText(qint64 received, qint64 total)
{
    if (received <= 0)
        return QStringLiteral("Baixando…");
    // With an unknown total, or more received than it, only the received size is shown.
    if (total <= 0 || received > total)
        return QStringLiteral("Baixando… ") + formatFileSize(received);
    return QStringLiteral("%1 de %2 (%3%)")
        .arg(formatFileSize(received), formatFileSize(total))
        .arg(received * 100 / total);
}

QString downloadProgressShortText(qint64 received, qint64 total)
{
    // The same unknown or inconsistent cases fall back to the long text.
    if (received <= 0 || total <= 0 || received > total)
        return downloadProgressText(received, total);
    return QStringLiteral("%1% de %2").arg(received * 100 / total).arg(formatFileSize(total));
}

bool callPillAnswered(const QString &content)
{
    // The status is whatever follows the content's first five characters.
    return content.mid(5) == QLatin1String("answered");
}

QString callPillText(const QString &content, std::optional<qint64> seconds)
{
    const QString status = content.mid(5);
    if (status == QLatin1String("answered"))
        return QStringLiteral("Chamada de voz • ") + minutesSeconds(seconds.value_or(0));
    if (status == QLatin1String("declined"))
        return QStringLiteral("Chamada recusada");
    // Any other status, empty included, reads as a missed call.
    return QStringLiteral("Chamada perdida");
}

QString clockText(const QDateTime &timestamp)
{
    return timestamp.toString(QStringLiteral("HH:mm"));
}

QString minutesSeconds(qint64 seconds)
{
    seconds = std::max<qint64>(0, seconds);
    // Negative durations show as "0:00"; minutes are not padded, so 75 gives "1:15".
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString twoDigitMinutesSeconds(qint64 seconds)
{
    seconds = std::max<qint64>(0, seconds);
    // Both parts padded to two digits: 75 gives "01:15", and minutes past 99 simply widen.
    return QStringLiteral("%1:%2")
        .arg(seconds / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString voicePositionText(qint64 positionMs, qint64 clipSeconds, bool playing)
{
    // Paused at the start shows "0:00"; otherwise whole seconds are truncated and clamped to the
    // clip length, so 5500 ms gives "00:05".
    if (!playing && positionMs <= 0)
        return QStringLiteral("0:00");
    return twoDigitMinutesSeconds(std::clamp<qint64>(positionMs / 1000, 0, clipSeconds));
}

} // namespace vesk::timeline
