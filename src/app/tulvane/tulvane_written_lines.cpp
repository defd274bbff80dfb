/*
 * Turns each line break into one chosen character: withBreaksAs scans the text once, and the
 * public functions pick U+2028, a space, or turn U+2028 back into "\n".
 */
#include "tulvane_written_lines.h"

#include <algorithm>

namespace vesk::tulvane {

namespace {

bool isBreak(QChar c)
{
    return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::LineSeparator
        || c == QChar::ParagraphSeparator;
}

// `text` with every line break, "\r\n" counted once, as `mark`; the text itself when it has none.
QString withBreaksAs(const QString &text, QChar mark)
{
    // Text with no break at all is returned as it is, without building a new string.
    if (std::none_of(text.cbegin(), text.cend(), isBreak))
        return text;
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (!isBreak(c)) {
            result.append(c);
            continue;
        }
        // "a\r\nb" gives "a", mark, "b": the "\n" is skipped so the pair counts as one break,
        // while "\r\r" gives two marks.
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        result.append(mark);
    }
    return result;
}

} // namespace

QString layoutLines(const QString &text)
{
    return withBreaksAs(text, QChar::LineSeparator);
}

QString oneLine(const QString &text)
{
    return withBreaksAs(text, QLatin1Char(' '));
}

QString writtenLines(const QString &layoutText)
{
    QString result = layoutText;
    result.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return result;
}

} // namespace vesk::tulvane
