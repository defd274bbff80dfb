#pragma once

#include <QString>

namespace vesk::tulvane {

// Text as people write it ends its lines in "\n", "\r\n" (pasted) or a lone "\r". QTextLayout breaks
// a line only at U+2028, and drawn on one line a break is nothing, so words on either side of it meet.

// `text` with each of its line breaks as one U+2028, for a layout that keeps the writer's lines.
QString layoutLines(const QString &text);
// `text` with each of its line breaks as one space, for a place that shows one line.
QString oneLine(const QString &text);
// A layout's text (or a part of it) with its U+2028 back as "\n": what a copy gives the clipboard.
QString writtenLines(const QString &layoutText);

} // namespace vesk::tulvane
