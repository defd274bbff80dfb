#pragma once

#include <QString>
#include <Qt>

class QColor;
class QFont;
class QPainter;
class QRect;

namespace vesk::tulvane {

// Names other people choose (people, channels, files) put in a line or a sentence: without the
// invisible characters that only reorder text (embeddings, overrides, isolates and marks), between
// U+2068 and U+2069. A name can then neither close its isolate itself nor reorder what follows it, and a
// file's name ends in its real extension: "fatura_\u202Efdp.exe" reads "fatura_fdp.exe".
// Cut short by QFontMetrics::elidedText, the line keeps both marks: Qt keeps every direction control of
// the part it leaves out.
QString isolatedName(const QString &name);

// `name` isolated, on one line in `rect`, cut to fit.
void drawNameLine(QPainter &painter, const QRect &rect, const QString &name, const QFont &font,
                  const QColor &colour, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);

} // namespace vesk::tulvane
