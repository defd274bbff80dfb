#pragma once

#include <QFont>

namespace vesk {

// The timeline's fonts, all from the client's typeface; sizes given in pixels (halves allowed).
class TimelineFonts
{
public:
    static QFont font(qreal pixelSize, QFont::Weight weight = QFont::Normal, bool italic = false);
    static QFont mono(qreal pixelSize, QFont::Weight weight = QFont::Normal);
};

} // namespace vesk
