#pragma once

#include <QColor>

// The dark palette. The only colour literals of the client live in tulvane/.
namespace vesk::tulvane::colors {

inline const QColor page {0x0F, 0x17, 0x2A};
inline const QColor panel {0x1E, 0x29, 0x3B};
inline const QColor border {0x33, 0x41, 0x55};
inline const QColor rail {0x0B, 0x11, 0x20};
inline const QColor accent {0x5D, 0xAD, 0xE2};
inline const QColor onlineGreen {0x16, 0xA3, 0x4A};
inline const QColor badgeRed {0xEF, 0x44, 0x44};
inline const QColor dangerRed {0xDC, 0x26, 0x26};

} // namespace vesk::tulvane::colors
