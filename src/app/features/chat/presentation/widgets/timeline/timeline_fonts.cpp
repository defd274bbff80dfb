/*
 * Rounds the pixel size to the nearest whole pixel for the client's typeface, so 13.5 becomes 14;
 * mono() keeps that size and weight but switches to a monospace family with a colour emoji
 * fallback.
 */
#include "timeline_fonts.h"

#include "tulvane/tulvane_fonts.h"

#include <cmath>

namespace vesk {

QFont TimelineFonts::font(qreal pixelSize, QFont::Weight weight, bool italic)
{
    QFont result = tulvane::TulvaneFonts::font(int(std::lround(pixelSize)), weight);
    result.setItalic(italic);
    return result;
}

QFont TimelineFonts::mono(qreal pixelSize, QFont::Weight weight)
{
    QFont result = font(pixelSize, weight);
    result.setFamilies({QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Noto Color Emoji")});
    result.setStyleHint(QFont::Monospace);
    return result;
}

} // namespace vesk
