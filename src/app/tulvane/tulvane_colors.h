#pragma once

#include <QColor>

// The only colour literals of the client live in tulvane/.
namespace vesk::tulvane::colors {

// The dark palette the screens paint with.
inline const QColor page {0x0F, 0x17, 0x2A};
inline const QColor panel {0x1E, 0x29, 0x3B};
inline const QColor border {0x33, 0x41, 0x55};
inline const QColor rail {0x0B, 0x11, 0x20};
inline const QColor accent {0x5D, 0xAD, 0xE2};
inline const QColor onlineGreen {0x16, 0xA3, 0x4A};
inline const QColor badgeRed {0xEF, 0x44, 0x44};
inline const QColor dangerRed {0xDC, 0x26, 0x26};
// Pending and private marks, and the creator's crown.
inline const QColor amber {0xF5, 0x9E, 0x0B};

// The theme's colour schemes.
inline const QColor navyPrimary {0x16, 0x20, 0x33};
inline const QColor schemeError {0xEF, 0x44, 0x44};
inline const QColor slateSurface {0x1E, 0x29, 0x3B};
inline const QColor nearWhite {0xF8, 0xFA, 0xFC};
inline const QColor darkBackground {0x12, 0x12, 0x12};
inline const QColor white {0xFF, 0xFF, 0xFF};
inline const QColor black {0x00, 0x00, 0x00};

// Sign-in screens: the splash's near-black, the sign-in pages' ground, the icon's deeper blue, quiet
// grey text, and the failure box's light red.
inline const QColor splashBackground {0x07, 0x09, 0x0E};
inline const QColor signInBackground {0x08, 0x0C, 0x14};
inline const QColor accentDeep {0x2E, 0x86, 0xC1};
inline const QColor mutedText {0x94, 0xA3, 0xB8};
inline const QColor failureText {0xFC, 0xA5, 0xA5};

// Good news: a green surface with a light green text on it, and the gradient of the update badge.
inline const QColor successSurface {0x14, 0x53, 0x2D};
inline const QColor successText {0x86, 0xEF, 0xAC};
inline const QColor updateGradientEnd {0x7C, 0x3A, 0xED};

// Layers: the dimming behind modal dialogs and sheets, the neutral notice and the elevation shadow.
inline const QColor barrier {0x00, 0x00, 0x00, 0x8A};
inline const QColor noticeNeutral {0x33, 0x41, 0x55};
inline const QColor shadow {0x00, 0x00, 0x00, 0x99};
inline const QColor transparent {0x00, 0x00, 0x00, 0x00};

// Composer and camera: the attachment sources' colours, the lock notice's amber, the recording red and
// the composer frame's idle grey.
inline const QColor violet {0xA7, 0x8B, 0xFA};
inline const QColor skyBlue {0x38, 0xBD, 0xF8};
inline const QColor emerald {0x10, 0xB9, 0x81};
inline const QColor amberLight {0xFB, 0xBF, 0x24};
inline const QColor mint {0x34, 0xD3, 0x99};
inline const QColor recordingRed {0xF8, 0x71, 0x71};
inline const QColor idleBorder {0x47, 0x55, 0x69};
inline const QColor greyIcon {0x64, 0x74, 0x8B};
inline const QColor sheetBackground {0x11, 0x18, 0x27};
inline const QColor previewBlack {0x00, 0x00, 0x00};
inline const QColor veil {0x00, 0x00, 0x00, 0x99};

} // namespace vesk::tulvane::colors
