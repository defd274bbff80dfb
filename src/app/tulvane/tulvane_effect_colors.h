/*
 * Holds the colours of the full-screen effects and the picker. Most are raw QRgb values in
 * 0xAARRGGBB order; rgba() and css() turn one into a QColor or a style-sheet string at a further
 * opacity.
 */
#pragma once

#include <QColor>
#include <QString>
#include <array>

// Colours of the full-screen effects and of the emoji and effects picker.
namespace vesk::tulvane::colors::fx {

inline QColor rgba(QRgb argb, qreal alpha = 1.0)
{
    // fromRgba reads the alpha from the top byte, and setAlphaF then multiplies it by `alpha`.
    // Passing pickerBarrier with 0.5 gives about 22.5 % instead of 45 %.
    QColor c = QColor::fromRgba(argb);
    c.setAlphaF(float(alpha * c.alphaF()));
    return c;
}

// The colour as a style-sheet value (#AARRGGBB).
inline QString css(QRgb argb, qreal alpha = 1.0)
{
    // The alpha goes through QColor's 8-bit channel, so an opacity rounds to a multiple of 1/255.
    return rgba(argb, alpha).name(QColor::HexArgb);
}

// The effect catalogue's accents.
inline const QColor shakeAccent = QColor::fromRgba(0xFFD97706);
// These accents are QColor objects built at static initialisation. The values below are constexpr
// QRgb integers that are turned into colours through rgba() or css().
inline const QColor meltAccent = QColor::fromRgba(0xFF5DADE2);
inline const QColor bugsAccent = QColor::fromRgba(0xFFF59E0B);
inline const QColor wolfAccent = QColor::fromRgba(0xFFEF4444);
inline const QColor biteAccent = QColor::fromRgba(0xFFA855F7);

// Bite: darkening, jaws and the badge.
inline constexpr QRgb biteDarkMid = 0xFF3B0764;
// Every value in this group has a full top byte; any transparency has to come from the `alpha`
// argument.
inline constexpr QRgb biteDarkEdge = 0xFF1E0538;
inline constexpr QRgb biteGlow = 0xFFA855F7;
inline constexpr QRgb biteGum = 0xFF4C1D95;
inline constexpr QRgb biteTooth = 0xFFFAF5FF;
inline constexpr QRgb biteToothOutline = 0xFFC084FC;
inline constexpr QRgb biteBadge = 0xFF581C87;
inline constexpr QRgb biteBadgeBorder = 0xFFD8B4FE;
inline constexpr QRgb biteBadgeText = 0xFFF3E8FF;
inline constexpr QRgb biteBannerPanel = 0xFF1C0A35;
inline constexpr QRgb biteBannerTitle = 0xFFE9D5FF;
inline constexpr QRgb biteButton = 0xFF9333EA;

// Bug swarm.
inline constexpr QRgb bugsBannerPanel = 0xFF1F1200;
// The bug swarm's values are all opaque, like the bite group.
inline constexpr QRgb bugsBannerBorder = 0xFFF59E0B;
inline constexpr QRgb bugsBannerTitle = 0xFFFBBF24;
inline constexpr QRgb bugsButton = 0xFFD97706;

// Fire: the sparks' palette, the bottom glow and the banner.
inline constexpr std::array<QRgb, 5> fireSparks {0xFFFFCC00, 0xFFFF6600, 0xFFFF0033, 0xFFFF3300, 0xFFFFFF99};
// The five spark colours are one std::array, indexed from 0 to 4.
inline constexpr QRgb fireGlowLow = 0xFFFF3300;
inline constexpr QRgb fireGlowHigh = 0xFFFF9900;
inline constexpr QRgb fireBannerPanel = 0xFF1E0A00;
inline constexpr QRgb fireBannerBorder = 0xFFFF6600;
inline constexpr QRgb fireBannerGlow = 0xFFFF4400;
inline constexpr QRgb fireBannerTitle = 0xFFFFCC00;
inline constexpr QRgb fireButton = 0xFFFF4400;

// Melt: drops, curtain, darkening, puddle and the banner.
inline constexpr std::array<QRgb, 5> meltDrops {0xFF00F0FF, 0xFF10B981, 0xFF06B6D4, 0xFF34D399, 0xFF67E8F9};
// meltCyan and meltGreen hold the same values as the first two meltDrops entries, and
// meltPuddleHigh the third.
inline constexpr QRgb meltCyan = 0xFF00F0FF;
inline constexpr QRgb meltGreen = 0xFF10B981;
inline constexpr QRgb meltDeepGreen = 0xFF047857;
inline constexpr QRgb meltDarkTop = 0xFF022C22;
inline constexpr QRgb meltDarkMid = 0xFF083344;
inline constexpr QRgb meltDarkBottom = 0xFF0F172A;
inline constexpr QRgb meltPuddleHigh = 0xFF06B6D4;
inline constexpr QRgb meltBannerTitle = 0xFF5EEAD4;
inline constexpr QRgb meltButton = 0xFF0D9488;

// Wolf pack.
inline constexpr QRgb wolfFrame = 0xFFDC2626;
// The wolf pack's values are all opaque too.
inline constexpr QRgb wolfBannerPanel = 0xFF1E0A0A;
inline constexpr QRgb wolfBannerBorder = 0xFFEF4444;
inline constexpr QRgb wolfBannerTitle = 0xFFF87171;
inline constexpr QRgb wolfCallLine = 0xFFCBD5E1;
inline constexpr QRgb wolfButton = 0xFFDC2626;

// The picker.
inline constexpr QRgb pickerPanel = 0xFF0F172A;
inline constexpr QRgb pickerField = 0xFF1E293B;
inline constexpr QRgb pickerBorder = 0xFF334155;
inline constexpr QRgb pickerAccent = 0xFF5DADE2;
inline constexpr QRgb pickerMuted = 0xFF94A3B8;
inline constexpr QRgb pickerHint = 0xFF64748B;
// pickerBarrier is the only value here whose top byte is below full.
inline constexpr QRgb pickerBarrier = 0x73000000; // black at 45 %
// Inside this namespace, `white` and `black` find these QRgb values and hide the QColor
// `colors::white` and `colors::black` of the enclosing namespace.
inline constexpr QRgb white = 0xFFFFFFFF;
inline constexpr QRgb black = 0xFF000000;

} // namespace vesk::tulvane::colors::fx
