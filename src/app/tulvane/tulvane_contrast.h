#pragma once

#include <QColor>

namespace vesk::tulvane {

// Text contrast as the accessibility guidelines measure it: relative luminance of both colours,
// (lighter + 0.05) / (darker + 0.05), from 1 (same) to 21 (black on white). Translucent colours are
// taken as laid over `background`.
qreal contrastRatio(const QColor &foreground, const QColor &background);

// `preferred` when it reaches `minimum` on `surface`; otherwise the first palette colour that does (the
// accent, then near-white), so a role's text never disappears into the surface it sits on.
QColor readableOn(const QColor &preferred, const QColor &surface, qreal minimum = 4.5);

} // namespace vesk::tulvane
