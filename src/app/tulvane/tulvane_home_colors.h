#pragma once

#include <QColor>

// The gradients of the welcome card and the vault's home page.
namespace vesk::tulvane::homeColors {

inline const QColor indigo {0x63, 0x66, 0xF1};
inline const QColor violetDeep {0x8B, 0x5C, 0xF6};
inline const QColor sky {0x0E, 0xA5, 0xE9};
inline const QColor blue {0x3B, 0x82, 0xF6};
inline const QColor green {0x22, 0xC5, 0x5E};
inline const QColor greenDeep {0x15, 0x80, 0x3D};
inline const QColor onlineText {0x4A, 0xDE, 0x80};

} // namespace vesk::tulvane::homeColors
