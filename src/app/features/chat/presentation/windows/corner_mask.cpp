/*
 * Paints a frame over what lies below it: everything outside a rounded rectangle or an ellipse is
 * filled with the ground colour or cleared, then an optional glow and a border are stroked along
 * the same shape. Each setter stores its value and schedules a repaint.
 */
#include "corner_mask.h"

#include <QPainter>
#include <QPainterPath>

namespace vesk {

CornerMask::CornerMask(qreal radius, QColor ground, QWidget *parent)
    : QWidget(parent)
    , _radius(radius)
    , _ground(std::move(ground))
{
    // Clicks reach the widget below, and no background is painted, so the inside of the shape
    // shows what lies under the mask.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
}

void CornerMask::setBorder(const QColor &colour, qreal width)
{
    _border = colour;
    _borderWidth = width;
    update();
}

void CornerMask::setRound(bool round)
{
    _round = round;
    update();
}

void CornerMask::setClearCorners(bool clear)
{
    _clearCorners = clear;
    update();
}

void CornerMask::setGlow(const QColor &colour)
{
    _glow = colour;
    update();
}

void CornerMask::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The shape is inset by half the border, so the centred stroke stays inside the widget: a 3 px
    // border starts 1.5 px in.
    const qreal inset = _borderWidth / 2;
    const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    QPainterPath shape;
    if (_round)
        shape.addEllipse(box);
    else
        shape.addRoundedRect(box, _radius, _radius);
    QPainterPath outside;
    // Grown by 1 px on each side, so the antialiased pixels along the widget's own edge are
    // covered too.
    outside.addRect(QRectF(rect()).adjusted(-1, -1, 1, 1));
    if (_clearCorners) {
        // Clear erases the corners; SourceOver is restored so that the glow and border blend
        // normally.
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        painter.fillPath(outside.subtracted(shape), Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    } else {
        painter.fillPath(outside.subtracted(shape), _ground);
    }
    // Drawn before the border and 4 px wider, so a 3 px border gets a 7 px halo peeking out on
    // both sides.
    if (_glow.isValid() && _glow.alpha() > 0) {
        painter.setPen(QPen(_glow, _borderWidth + 4));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(shape);
    }
    if (_border.isValid() && _borderWidth > 0) {
        painter.setPen(QPen(_border, _borderWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(shape);
    }
}

} // namespace vesk
