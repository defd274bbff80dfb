#pragma once

#include <QColor>
#include <QtGlobal>

namespace vesk::tulvane {

// The colour at an opacity from 0 to 1 (clamped).
inline QColor withAlpha(QColor colour, qreal opacity)
{
    colour.setAlphaF(float(qBound(0.0, opacity, 1.0)));
    return colour;
}

// The colour a share t (0 to 1) of the way from one colour to another, alpha included.
inline QColor mix(const QColor &from, const QColor &to, qreal t)
{
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * t),
                            float(from.greenF() + (to.greenF() - from.greenF()) * t),
                            float(from.blueF() + (to.blueF() - from.blueF()) * t),
                            float(from.alphaF() + (to.alphaF() - from.alphaF()) * t));
}

} // namespace vesk::tulvane
