/*
 * Named QColor constants for the message timeline, each built once from red, green and blue bytes;
 * the few given a fourth byte take it as alpha and let what lies beneath show through.
 */
#pragma once

#include <QColor>

// Colours of the message timeline: bubbles, chips, the nudge banner, call pills and the waveform.
namespace vesk::tulvane::messageColors {

inline const QColor ownBubbleStart {0x1D, 0x4E, 0xD8};
inline const QColor ownBubbleEnd {0x1E, 0x40, 0xAF};
inline const QColor incomingBubble {0x1E, 0x29, 0x3B};
inline const QColor highlightedBubble {0x0C, 0x2A, 0x4D};
inline const QColor ownTimeText {0xBF, 0xDB, 0xFE};
inline const QColor greyText {0x94, 0xA3, 0xB8};
inline const QColor bodyText {0xF8, 0xFA, 0xFC};
inline const QColor darkFill {0x0B, 0x12, 0x20};
// Alpha is out of 255: 0x47 is 71, so this black covers about 28 % of what lies under it.
inline const QColor quoteFill {0x00, 0x00, 0x00, 0x47};
inline const QColor amber {0xF5, 0x9E, 0x0B};
inline const QColor callGreen {0x22, 0xC5, 0x5E};
inline const QColor waveUnplayed {0x47, 0x55, 0x69};
inline const QColor waveMiddle {0x81, 0x8C, 0xF8};
inline const QColor waveEnd {0xA7, 0x8B, 0xFA};
inline const QColor transcriptHighlight {0x22, 0xD3, 0xEE, 0x40};
inline const QColor dividerRule {0x33, 0x41, 0x55};
// 0xF2 is 242, about 95 % opaque.
inline const QColor hoverBar {0x0F, 0x17, 0x2A, 0xF2};
inline const QColor videoTile {0x05, 0x07, 0x0C};
inline const QColor playButtonFill {0x00, 0x00, 0x00, 0x8C};
inline const QColor decisionGreen {0x4A, 0xDE, 0x80};

} // namespace vesk::tulvane::messageColors
