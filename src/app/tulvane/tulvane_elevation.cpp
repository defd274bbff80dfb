/*
 * Gives a widget a drop shadow whose blur and downward offset grow linearly with elevation. Any
 * elevation of 0 or less removes the graphics effect.
 */
#include "tulvane/tulvane_elevation.h"

#include "tulvane/tulvane_colors.h"

#include <QGraphicsDropShadowEffect>
#include <QWidget>

namespace vesk::tulvane {

namespace {

// Higher surfaces cast wider, lower-lying shadows.
qreal blurRadius(qreal elevation)
{
    // Elevation 2 gives a blur of 8 and an offset of 1.5 px.
    return 2 + elevation * 3;
}

qreal verticalOffset(qreal elevation)
{
    return elevation * 0.5 + 0.5;
}

} // namespace

void TulvaneElevation::apply(QWidget *widget, qreal elevation)
{
    if (elevation <= 0) {
        widget->setGraphicsEffect(nullptr);
        return;
    }
    // setGraphicsEffect deletes any effect the widget already had, so calling this again replaces
    // the shadow rather than stacking one.
    auto *shadow = new QGraphicsDropShadowEffect(widget);
    shadow->setColor(colors::shadow);
    shadow->setBlurRadius(blurRadius(elevation));
    shadow->setOffset(0, verticalOffset(elevation));
    widget->setGraphicsEffect(shadow);
}

} // namespace vesk::tulvane
