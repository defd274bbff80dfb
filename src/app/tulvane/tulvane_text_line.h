#pragma once

#include <QString>
#include <Qt>

class QFont;
class QPainter;
class QRectF;

namespace vesk::tulvane {

// One line of plain text drawn in `rect` with the painter's font and pen, where
// QPainter::drawText(rect, alignment | Qt::TextSingleLine, text) would put it, from a layout kept
// between paints: laying out a colour emoji decodes its glyph's picture every time, which made each
// repaint of the sidebar, rail and avatars pay for it again.
void drawTextLine(QPainter &painter, const QRectF &rect, Qt::Alignment alignment, const QString &text);

// Whether `text` has none of the characters drawText treats specially on one line (tabs, breaks).
bool isOneTextLine(const QString &text);

// The advance of `text` drawn by drawTextLine in `font`: an emoji sequence counts once, where
// QFontMetrics measures the pieces the font chain would cut it into.
qreal textLineWidth(const QString &text, const QFont &font);

// QFontMetrics(font).elidedText(text, Qt::ElideRight, width) of `text` on one line (its line breaks as
// spaces), kept between calls for the same reason, except that a text drawTextLine fits in `width`
// stays whole.
QString elidedTextLine(const QString &text, const QFont &font, int width);

} // namespace vesk::tulvane
