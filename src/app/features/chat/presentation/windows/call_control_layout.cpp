/*
 * Pure helpers that size the call-control window's cards and tiles and read its snapshot map; they
 * hold no state and take every input as an argument. The preview and group areas call the sizing
 * functions, and the bar content reads choosePreview and text. The badge and presenter functions
 * turn snapshot keys into the texts the window shows.
 */
#include "call_control_layout.h"

#include "features/call/domain/window_info.h"

#include <algorithm>

namespace vesk {

double CallControlLayout::cardSide(const QSizeF &inner, bool compact)
{
    const double width = inner.width();
    const double height = inner.height();
    double side = 0;
    if (compact)
        side = std::min(std::clamp(0.55 * height, 72.0, 160.0), std::max((width - 30) / 2, 40.0));
    else
        side = std::min(height - 24, std::max((width - 40) / 2, 40.0));
    // The full-size branch goes negative on a panel shorter than 24, so the result is floored at
    // zero.
    return std::max(0.0, side);
}

int CallControlLayout::groupColumns(int tiles)
{
    // Up to two tiles sit side by side, with zero tiles counted as one column; three or four tiles
    // make two columns, and more make three.
    if (tiles <= 2)
        return std::max(tiles, 1);
    if (tiles <= 4)
        return 2;
    return 3;
}

double CallControlLayout::groupTileSide(double innerWidth, int tiles)
{
    const int columns = groupColumns(tiles);
    // Each column gap is 12. For example, width 300 with 5 tiles gives (300 - 24) / 3 = 92. The
    // clamp keeps tiles between 64 and 110 even when they then overflow the width.
    return std::clamp((innerWidth - (columns - 1) * 12) / columns, 64.0, 110.0);
}

CallControlLayout::Preview CallControlLayout::choosePreview(const QVariantMap &snapshot, bool hasRemoteScreen)
{
    // Only the value's type is checked, so an empty list still selects the group view.
    if (snapshot.value(QStringLiteral("groupParticipants")).typeId() == QMetaType::QVariantList)
        return Preview::group;
    if (hasRemoteScreen)
        return Preview::cardsWithScreen;
    if (snapshot.value(QStringLiteral("isScreenSharing")).toBool())
        return Preview::cardsWithPresenterCard;
    return Preview::cardsCentred;
}

QString CallControlLayout::text(const QVariantMap &snapshot, const QString &key)
{
    const QVariant value = snapshot.value(key);
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

bool CallControlLayout::presenterTargetIsWindow(const QVariantMap &snapshot)
{
    return !text(snapshot, QStringLiteral("selectedWindowTitle")).isEmpty();
}

QString CallControlLayout::presenterTarget(const QVariantMap &snapshot)
{
    if (presenterTargetIsWindow(snapshot)) {
        return WindowInfo::nameOf(text(snapshot, QStringLiteral("selectedWindowOwner")),
                                  text(snapshot, QStringLiteral("selectedWindowTitle")));
    }
    const QVariant display = snapshot.value(QStringLiteral("selectedDisplayTitle"));
    // Without a text display title, the fixed default display name is shown.
    return display.typeId() == QMetaType::QString ? display.toString() : QStringLiteral("Monitor Principal");
}

QString CallControlLayout::recordingBadge(const QVariantMap &snapshot)
{
    if (!snapshot.value(QStringLiteral("isHuddleRecording")).toBool())
        return {};
    const QString by = text(snapshot, QStringLiteral("huddleRecordedBy"));
    // An empty or missing recorder name gives the generic label; otherwise the name follows the
    // marker.
    return by.isEmpty() ? QStringLiteral("🔴 Gravando") : QStringLiteral("🔴 ") + by;
}

} // namespace vesk
