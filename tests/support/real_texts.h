#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace vesk::testing {

// A message as people really write them, for every place that shows message text.
struct RealText
{
    // The row's name in a data-driven test.
    const char *name = "";
    QString text;
    // Lines as the writer typed them: one more than the line breaks, "\r\n" counted once.
    int writtenLines = 1;
    // Some written line is wider than a bubble: the layout adds lines of its own.
    bool wraps = false;
    // The emoji sequences in the text, each to be drawn as one emoji.
    QStringList emoji;
};

// Multi-line, pasted "\r\n", a lone "\r", a blank line, emoji sequences (joined, keycap, skin tone,
// flag), right-to-left beside Portuguese, a 4 000-character message of code, a long word and a long
// address.
const QList<RealText> &realTexts();

} // namespace vesk::testing
