#pragma once

#include <QRectF>
#include <QString>

class QPainter;

namespace vesk {

// What stands in the own camera's place when there is no picture: a crossed-out camera, 35 % of the
// box's width, with `reason` (if any) centred under it, both centred in `box`. The ground is the
// caller's.
void paintCameraPlaceholder(QPainter &painter, const QRectF &box, const QString &reason);

} // namespace vesk
