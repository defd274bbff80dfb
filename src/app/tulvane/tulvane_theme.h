#pragma once

#include "tulvane/tulvane_color_scheme.h"

#include <QPalette>
#include <QString>

namespace vesk::tulvane {

// The application theme: a colour scheme, the palette made from it, and one application stylesheet with
// the component styles. The component styles are always made from the light scheme's values, so the
// dark form keeps them (buttons keep white text on the navy primary).
class TulvaneTheme
{
public:
    // The base theme (light scheme).
    static TulvaneTheme build();
    // The base theme with the dark scheme; every component style stays as built.
    static TulvaneTheme buildDark();

    // Installs the dark form process-wide: Fusion style, fonts, palette and stylesheet. Only the first
    // call per application does anything; every window shares the result.
    static void install();
    static bool isInstalled();

    const TulvaneColorScheme &colorScheme() const { return _scheme; }
    QPalette palette() const;
    QString styleSheet() const;

private:
    static TulvaneColorScheme buildColorScheme(bool isDark = false);

    TulvaneColorScheme _scheme;
    TulvaneColorScheme _componentScheme;
};

} // namespace vesk::tulvane
