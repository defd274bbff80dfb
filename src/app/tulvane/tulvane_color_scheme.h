#pragma once

#include <QColor>

namespace vesk::tulvane {

// The roles of one colour scheme of the theme. The outline is not set apart: it is the on-background
// colour.
struct TulvaneColorScheme
{
    bool isDark = false;
    QColor primary;
    QColor onPrimary;
    QColor secondary;
    QColor onSecondary;
    QColor error;
    QColor onError;
    QColor surface;
    QColor onSurface;
    QColor background;
    QColor onBackground;

    QColor outline() const { return onBackground; }
    bool operator==(const TulvaneColorScheme &) const = default;
};

} // namespace vesk::tulvane
