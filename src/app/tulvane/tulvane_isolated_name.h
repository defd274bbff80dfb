#pragma once

#include <QString>
#include <Qt>

class QColor;
class QFont;
class QPainter;
class QRect;

namespace vesk::tulvane {

// Names other people choose (files, senders, channels) are shown as bidirectional isolates, between
// U+2068 and U+2069: direction controls inside a name cannot reorder the text drawn after it.
QString isolatedName(const QString &name);

// `text`, cut short, with every isolate the cut left open closed again: a name cut short stays isolated.
QString closeOpenIsolates(const QString &text);

// `text` cut to `width` in `font` as elidedTextLine cuts it, its isolates closed.
QString elidedKeepingIsolates(const QString &text, const QFont &font, int width);

// `name` isolated, on one line in `rect`, cut to fit.
void drawNameLine(QPainter &painter, const QRect &rect, const QString &name, const QFont &font,
                  const QColor &colour, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);

// A file's name without the invisible characters that only reorder text (embeddings, overrides,
// isolates and marks), so that it ends in its real extension: "fatura_\u202Efdp.exe" reads
// "fatura_fdp.exe", not "fatura_exe.pdf".
QString plainFileName(const QString &name);

} // namespace vesk::tulvane
