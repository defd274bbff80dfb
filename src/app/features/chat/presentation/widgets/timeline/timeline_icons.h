#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

namespace vesk {

// Small icons of the timeline's menus and buttons, drawn from a symbol of the client's typeface.
class TimelineIcons
{
public:
    static QIcon glyph(const QString &symbol, const QColor &colour, int size = 18);
};

} // namespace vesk
