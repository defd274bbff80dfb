/*
 * The bite's timeline and shapes as stateless functions of the clock value t, from 0 to 1. The
 * first three quarters each hold one chomp; the last quarter eases from 0.3 down to 0. The tremble
 * and the jaw outlines are derived from the same factor.
 */
#include "features/chat/presentation/widgets/fx/bite_model.h"

#include <QtMath>
#include <cmath>

namespace vesk {

qreal BiteModel::chompFactor(qreal t)
{
    // Only 0.9π of the sine is used here, so this chomp ends at sin(0.9π), about 0.31, and the
    // next quarter restarts from 0.
    if (t < 0.25)
        return qBound(0.0, std::sin(t / 0.25 * M_PI * 0.9), 1.0);
    if (t < 0.5)
        return qBound(0.0, std::sin((t - 0.25) / 0.25 * M_PI), 1.0);
    if (t < 0.75)
        return qBound(0.0, std::sin((t - 0.5) / 0.25 * M_PI), 1.0);
    // A linear fade from 0.3 to 0; t = 0.875 gives 0.15. Beyond t = 1 it stays at 0.
    return qBound(0.0, 1 - (t - 0.75) / 0.25, 1.0) * 0.3;
}

QPointF BiteModel::impactShake(qreal t)
{
    const qreal c = chompFactor(t);
    if (c <= 0.6)
        return {};
    // The offset circles with a radius of 12c pixels, turning 60 radians per unit of t.
    return {std::cos(60 * t) * 12 * c, std::sin(60 * t) * 12 * c};
}

qreal BiteModel::darkeningOpacity(qreal chomp)
{
    return qBound(0.0, 0.7 * chomp, 0.7);
}

BiteModel::Jaw BiteModel::jaw(const QSizeF &area, qreal chomp, bool upper)
{
    Jaw jaw;
    if (!showsJaws(chomp))
        return jaw;
    const qreal w = area.width();
    const qreal h = area.height();
    // a is a tooth's full reach and b the gum's depth at the sides; k is the control point's
    // depth, sagging lower in the middle. For a 312 px area fully shut, a ≈ 287 and b ≈ 187.
    const qreal a = 0.92 * h * chomp;
    const qreal b = 0.65 * a;
    const qreal k = 0.85 * a;
    const qreal d = w / kTeeth;
    // The lower jaw is the upper one mirrored inside its area.
    const auto y = [upper, h](qreal value) { return upper ? value : h - value; };

    jaw.gum.moveTo(0, y(0));
    jaw.gum.lineTo(w, y(0));
    jaw.gum.lineTo(w, y(b));
    jaw.gum.quadTo(w / 2, y(k), 0, y(b));
    jaw.gum.closeSubpath();
    for (int i = 0; i < kTeeth; ++i) {
        // Teeth 2 and 6 are the fangs, reaching past a; the others stop at 0.88a.
        const qreal reach = (i == 2 || i == 6) ? 1.05 : 0.88;
        const QPointF tip((i + 0.5) * d, y(reach * a));
        jaw.teeth.append(QPolygonF({QPointF(i * d, y(b)), tip, QPointF((i + 1) * d, y(b))}));
        jaw.tips.append(tip);
    }
    return jaw;
}

} // namespace vesk
