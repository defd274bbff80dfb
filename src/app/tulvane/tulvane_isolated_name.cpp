/*
 * Strips the characters that only reorder text from a name, wraps the rest in U+2068 and U+2069,
 * and draws the result on one elided line.
 */
#include "tulvane_isolated_name.h"

#include "tulvane_text_line.h"

#include <QPainter>

namespace vesk::tulvane {

namespace {

constexpr QChar kFirstStrongIsolate(0x2068);
constexpr QChar kPopDirectionalIsolate(0x2069);

bool reordersOnly(QChar c)
{
    const char16_t u = c.unicode();
    return u == 0x200E || u == 0x200F || u == 0x061C || (u >= 0x202A && u <= 0x202E)
        || (u >= 0x2066 && u <= 0x2069);
}

} // namespace

QString isolatedName(const QString &name)
{
    QString plain = name;
    // Every match goes, wherever it sits; a name made only of such marks becomes an empty isolate
    // pair.
    plain.removeIf(reordersOnly);
    return kFirstStrongIsolate + plain + kPopDirectionalIsolate;
}

void drawNameLine(QPainter &painter, const QRect &rect, const QString &name, const QFont &font,
                  const QColor &colour, Qt::Alignment alignment)
{
    painter.setFont(font);
    painter.setPen(colour);
    drawTextLine(painter, rect, alignment, elidedTextLine(isolatedName(name), font, rect.width()));
}

} // namespace vesk::tulvane
