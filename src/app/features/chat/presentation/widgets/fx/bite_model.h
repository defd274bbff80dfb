#pragma once

#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QPolygonF>
#include <QSizeF>

namespace vesk {

// The bite's motion as plain maths of the clock value t: three chomps, the jaws' shapes and the
// tremble of the layer while they are nearly shut.
class BiteModel
{
public:
    static constexpr int kDurationMs = 5000;
    static constexpr int kTeeth = 9;

    // How far the jaws have closed, 0 to 1.
    static qreal chompFactor(qreal t);
    // The offset of the whole effect layer, in pixels; zero unless the jaws are more than 0.6 closed.
    static QPointF impactShake(qreal t);
    static qreal darkeningOpacity(qreal chomp);
    static bool showsBadge(qreal chomp) { return chomp > 0.5; }
    static qreal badgeScale(qreal chomp) { return 1 + 0.5 * chomp; }
    static bool showsJaws(qreal chomp) { return chomp > 0.02; }

    // One jaw in a painting area of `area`; empty while the jaws do not show. Every height is
    // proportional to the factor: a jaw at c is the shut one squeezed to c towards its own edge.
    struct Jaw
    {
        QPainterPath gum;
        // One triangle per tooth, left to right.
        QList<QPolygonF> teeth;
        // Each tooth's tip, left to right.
        QList<QPointF> tips;
    };
    static Jaw jaw(const QSizeF &area, qreal chomp, bool upper);
};

} // namespace vesk
