#pragma once

#include <QColor>

// Colours of the settings and profile dialogs beyond the palette: the label of a selected tab, the
// lighter slate texts and the crop outline.
namespace vesk::tulvane::settingsColors {

inline const QColor selectedTabText {0x16, 0x20, 0x33};
inline const QColor rowText {0xE2, 0xE8, 0xF0};
inline const QColor cardHeading {0xCB, 0xD5, 0xE1};
// Subtitles in 0x64748B fall under 4.5:1 on the panel; this slate is the lightest that keeps the look.
inline const QColor subtitle {0x94, 0xA3, 0xB8};
inline const QColor cropOutline {0xFF, 0xFF, 0xFF, 0xCC};

} // namespace vesk::tulvane::settingsColors
