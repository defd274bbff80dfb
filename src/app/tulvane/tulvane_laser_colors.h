#pragma once

#include <QColor>
#include <QList>

// Colours of laser annotation: the strokes' palette and the floating toolbar's pill.
namespace vesk::tulvane::laser {

inline const QColor cyan {0x00, 0xE5, 0xFF};
inline const QColor yellow {0xFF, 0xD6, 0x00};
inline const QColor red {0xFF, 0x52, 0x52};
inline const QColor green {0x00, 0xE6, 0x76};
inline const QColor violet {0xA7, 0x8B, 0xFA};

// The palette in the order the toolbar shows it.
inline const QList<QColor> palette {cyan, yellow, red, green, violet};

// The toolbar: pill fill (88 %), its border (70 %), the unhighlighted icon grey, the badge box.
inline const QColor pillFill {0x0F, 0x17, 0x2A, 224};
inline const QColor pillBorder {0x33, 0x41, 0x55, 179};
inline const QColor iconIdle {0x94, 0xA3, 0xB8};
inline const QColor badgeFill {0x0F, 0x17, 0x2A};
inline const QColor highlight {0xFF, 0xFF, 0xFF};

} // namespace vesk::tulvane::laser
