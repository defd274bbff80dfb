#pragma once

#include <QtGlobal>

class QWidget;

namespace vesk::tulvane {

// Elevation drawn as a soft drop shadow below the widget.
class TulvaneElevation
{
public:
    // Gives `widget` the shadow of `elevation` logical pixels; 0 removes it.
    static void apply(QWidget *widget, qreal elevation);
};

} // namespace vesk::tulvane
