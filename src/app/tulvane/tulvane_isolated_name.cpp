#include "tulvane_isolated_name.h"

#include "tulvane_text_line.h"

#include <QPainter>

namespace vesk::tulvane {

namespace {

constexpr QChar kFirstStrongIsolate(0x2068);
constexpr QChar kPopDirectionalIsolate(0x2069);

bool opensIsolate(char16_t u)
{
    return u >= 0x2066 && u <= 0x2068;
}

bool reordersOnly(QChar c)
{
    const char16_t u = c.unicode();
    return u == 0x200E || u == 0x200F || u == 0x061C || (u >= 0x202A && u <= 0x202E)
        || (u >= 0x2066 && u <= 0x2069);
}

} // namespace

QString isolatedName(const QString &name)
{
    return kFirstStrongIsolate + name + kPopDirectionalIsolate;
}

QString closeOpenIsolates(const QString &text)
{
    QString line = text;
    int open = 0;
    for (const QChar c : std::as_const(line)) {
        if (opensIsolate(c.unicode()))
            ++open;
        else if (c == kPopDirectionalIsolate && open > 0)
            --open;
    }
    // A closing mark also ends every embedding and override opened inside its isolate.
    line.append(QString(open, kPopDirectionalIsolate));
    return line;
}

QString elidedKeepingIsolates(const QString &text, const QFont &font, int width)
{
    return closeOpenIsolates(elidedTextLine(text, font, width));
}

void drawNameLine(QPainter &painter, const QRect &rect, const QString &name, const QFont &font,
                  const QColor &colour, Qt::Alignment alignment)
{
    painter.setFont(font);
    painter.setPen(colour);
    drawTextLine(painter, rect, alignment, elidedKeepingIsolates(isolatedName(name), font, rect.width()));
}

QString plainFileName(const QString &name)
{
    QString plain = name;
    plain.removeIf(reordersOnly);
    return plain;
}

} // namespace vesk::tulvane
