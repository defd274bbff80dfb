#pragma once

#include <QColor>
#include <QIcon>
#include <QPen>
#include <functional>

class QPainter;

namespace vesk {

// An icon painted by code into a side x side square, at 1x and 2x so it stays sharp on any screen.
QIcon tulvaneDrawnIcon(const std::function<void(QPainter &)> &paint, int side = 24);

// The rounded stroke of the line icons.
QPen tulvaneIconPen(const QColor &colour, qreal width = 2);

} // namespace vesk
