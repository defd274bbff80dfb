#pragma once

#include <QColor>

// The family screens' colours; the only colour literals of the client live in tulvane/.
namespace vesk::tulvane::colors {

// Family screens: the SOS reds (banner, countdown, raised alert, send-now), the acknowledged green, the
// action blues, greens and violet, the sheets' grounds, and the heart's rose.
inline const QColor sosDarkRed {0x7F, 0x1D, 0x1D};
inline const QColor sosRaisedRed {0x99, 0x1B, 0x1B};
inline const QColor sosSendRed {0xB9, 0x1C, 0x1C};
inline const QColor sosAcknowledged {0x06, 0x5F, 0x46};
inline const QColor familyBlue {0x25, 0x63, 0xEB};
inline const QColor chatBlue {0x3B, 0x82, 0xF6};
inline const QColor familyGreen {0x05, 0x96, 0x69};
inline const QColor videoViolet {0x8B, 0x5C, 0xF6};
inline const QColor privacySheetBackground {0x13, 0x17, 0x22};
inline const QColor addMemberSheetBackground {0x1E, 0x22, 0x2B};
inline const QColor qrSheetBackground {0x16, 0x19, 0x22};
inline const QColor rose {0xFB, 0x71, 0x85};

} // namespace vesk::tulvane::colors
