#pragma once

#include <QColor>
#include <QIcon>
#include <QPen>
#include <QString>
#include <functional>

class QPainter;

namespace vesk {

// An icon painted by code into a side x side square, at 1x and 2x so it stays sharp on any screen.
QIcon tulvaneDrawnIcon(const std::function<void(QPainter &)> &paint, int side = 24);

// The icon kept under `key` (an icon's name and colour), drawn by `draw` the first time only. Views set
// their icons again on every state change and Qt's pixmap cache keeps a copy of each picture an icon
// shows at another size: a picture drawn anew every time would pile up there for the whole session.
QIcon tulvaneKeptIcon(const QString &key, const std::function<QIcon()> &draw);

// The key part naming a colour, for tulvaneKeptIcon.
QString tulvaneColourKey(const QColor &colour);

// The rounded stroke of the line icons.
QPen tulvaneIconPen(const QColor &colour, qreal width = 2);

} // namespace vesk
