/*
 * Measures text contrast from the relative luminance of two colours, compositing translucent
 * colours first. It then picks a text colour that reaches a minimum ratio on a surface, falling
 * back through fixed palette colours.
 */
#include "tulvane/tulvane_contrast.h"

#include "tulvane/tulvane_colors.h"

#include <cmath>

namespace vesk::tulvane {

namespace {

qreal channel(qreal value)
{
    // Converts a 0–1 sRGB channel to linear light before weighting.
    return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

qreal luminance(const QColor &colour)
{
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF())
        + 0.0722 * channel(colour.blueF());
}

QColor over(const QColor &top, const QColor &bottom)
{
    const qreal a = top.alphaF();
    return QColor::fromRgbF(float(top.redF() * a + bottom.redF() * (1 - a)),
                            float(top.greenF() * a + bottom.greenF() * (1 - a)),
                            float(top.blueF() * a + bottom.blueF() * (1 - a)));
}

} // namespace

qreal contrastRatio(const QColor &foreground, const QColor &background)
{
    // A translucent background is first laid over black; the foreground is then laid over that
    // ground. White on black gives (1 + 0.05) / (0 + 0.05) = 21.
    const QColor ground = background.alpha() == 255 ? background : over(background, colors::black);
    const qreal a = luminance(over(foreground, ground));
    const qreal b = luminance(ground);
    return (qMax(a, b) + 0.05) / (qMin(a, b) + 0.05);
}

QColor readableOn(const QColor &preferred, const QColor &surface, qreal minimum)
{
    if (contrastRatio(preferred, surface) >= minimum)
        return preferred;
    // If neither candidate reaches the minimum, near-white is returned anyway.
    for (const QColor &candidate : {colors::accent, colors::nearWhite}) {
        if (contrastRatio(candidate, surface) >= minimum)
            return candidate;
    }
    return colors::nearWhite;
}

} // namespace vesk::tulvane
