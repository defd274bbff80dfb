#pragma once

#include <QColor>
#include <QString>

// Colours of the call cards, the call-control window, the remote-screen viewer and the presenter
// overlay.
namespace vesk::tulvane::call {

// The full-window call and huddle-invite cards: deep navy, about 80 % opaque.
inline const QColor cardLayer {0x0B, 0x13, 0x2B, 0xCC};

// Controls by state: active light blue, idle light grey, alarm red, sharing amber.
inline const QColor controlActive {0x5D, 0xAD, 0xE2};
inline const QColor controlIdle {0xCB, 0xD5, 0xE1};
inline const QColor controlAlarm {0xF8, 0x71, 0x71};
inline const QColor controlSharing {0xF5, 0x9E, 0x0B};
inline const QColor controlHover {0x33, 0x41, 0x55};
inline const QColor controlFocus {0x5D, 0xAD, 0xE2};
inline const QColor speakerBadge {0x16, 0x65, 0x34};
inline const QColor speakerIcon {0x86, 0xEF, 0xAC};

// Bar and panels.
inline const QColor barBackground {0x0B, 0x11, 0x20};
inline const QColor panel {0x0F, 0x17, 0x2A};
inline const QColor title {0xF8, 0xFA, 0xFC};
inline const QColor secondaryText {0x94, 0xA3, 0xB8};
inline const QColor recordingBadge {0x7F, 0x1D, 0x1D};
inline const QColor recordingText {0xFE, 0xE2, 0xE2};

// Cards and tiles: grey ground, slate border, live cyan border (60 %), speaking green.
inline const QColor cardGround {0x1E, 0x29, 0x3B};
inline const QColor cardBorder {0x47, 0x55, 0x69};
inline const QColor liveBorder {0x00, 0xE5, 0xFF, 153};
inline const QColor cyan {0x00, 0xE5, 0xFF};
inline const QColor cyanGlow {0x00, 0xE5, 0xFF, 90};
inline const QColor speaking {0x22, 0xC5, 0x5E};
inline const QColor speakingGlow {0x22, 0xC5, 0x5E, 120};
inline const QColor personIcon {0x94, 0xA3, 0xB8};
inline const QColor liveDot {0x22, 0xC5, 0x5E};
inline const QColor roundButton {0x0F, 0x17, 0x2A, 210};
inline const QColor roundButtonIcon {0xFF, 0xFF, 0xFF};
inline const QColor stopFill {0xDC, 0x26, 0x26};
inline const QColor onStop {0xFF, 0xFF, 0xFF};

// The statistics overlay: 85 % opaque panel, slate border, rows light grey, errors red.
inline const QColor statsPanel {0x0F, 0x17, 0x2A, 217};
inline const QColor statsBorder {0x47, 0x55, 0x69};
inline const QColor statsText {0xCB, 0xD5, 0xE1};
inline const QColor statsError {0xF8, 0x71, 0x71};

// The viewer's ground.
inline const QColor viewerGround {0x00, 0x00, 0x00};

// A colour as a style-sheet value.
inline QString css(const QColor &colour)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue())
        .arg(colour.alphaF(), 0, 'f', 2);
}

} // namespace vesk::tulvane::call
