#pragma once

#include <QColor>

namespace vesk::tulvane::callColors {

// The full-window call and huddle-invite cards: deep navy, about 80 % opaque.
inline const QColor cardLayer {0x0B, 0x13, 0x2B, 0xCC};

} // namespace vesk::tulvane::callColors
