/*
 * Picks phone-like numbers out of message text: runs of digits and separators, minus dates, each
 * kept once by its digits when it has 8 to 14.
 */
#include "number_sequences.h"

#include <QRegularExpression>
#include <QSet>

namespace vesk {

QList<NumberMatch> extractNumberSequences(const QString &text)
{
    // A run begins and ends with a digit, with five or more digits or separators between.
    static const QRegularExpression candidate(QStringLiteral("\\d[\\d.,\\-/() ]{5,}\\d"));
    static const QRegularExpression date(QStringLiteral("^\\d{2}[/.\\-]\\d{2}[/.\\-]\\d{2,4}$"));
    // A date and the hour of a time after it: the pattern stops at the time's colon.
    static const QRegularExpression dateAndHour(
        QStringLiteral("^\\d{2}[/.\\-]\\d{2}[/.\\-]\\d{2,4}\\s+\\d{1,2}$"));
    static const QRegularExpression nonDigit(QStringLiteral("\\D"));
    QList<NumberMatch> matches;
    QSet<QString> seen;
    for (auto it = candidate.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const QString written = match.captured().trimmed();
        if (date.match(written).hasMatch())
            continue;
        const qsizetype after = match.capturedEnd();
        if (after < text.size() && text.at(after) == QLatin1Char(':')
            && dateAndHour.match(written).hasMatch())
            continue;
        QString digits = written;
        digits.remove(nonDigit);
        // "(11) 98765-4321" is caught from "11", giving digits 11987654321, eleven of them, so it
        // is kept; a later "11 98765 4321" has the same digits and is skipped.
        if (digits.size() < 8 || digits.size() > 14 || seen.contains(digits))
            continue;
        seen.insert(digits);
        matches.append({written, digits});
    }
    return matches;
}

} // namespace vesk
