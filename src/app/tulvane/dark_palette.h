#pragma once

#include <QPalette>

namespace vesk::tulvane {

// The application palette of the one dark theme, applied over the Fusion style.
QPalette darkPalette();

} // namespace vesk::tulvane
