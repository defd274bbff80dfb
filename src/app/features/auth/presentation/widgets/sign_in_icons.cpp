/*
 * Each icon is a painting callback handed to tulvaneDrawnIcon, stroked with tulvaneIconPen on
 * coordinates centred on 12,12 that keep within 3 to 21.
 */
#include "sign_in_icons.h"

#include "tulvane/tulvane_drawn_icon.h"

#include <QPainter>
#include <QPainterPath>

namespace vesk {

namespace {

QIcon arrow(const QColor &colour, bool back)
{
    return tulvaneDrawnIcon([colour, back](QPainter &painter) {
        painter.setPen(tulvaneIconPen(colour));
        // dir mirrors the arrow. Forward runs from x 5 to a tip at 19; back runs from 19 to a tip
        // at 5. Both barbs reach 6 units back toward the tail, to y 6 and 18.
        const qreal dir = back ? -1 : 1;
        const QPointF tip(12 + dir * 7, 12);
        painter.drawLine(QPointF(12 - dir * 7, 12), tip);
        painter.drawLine(tip, QPointF(tip.x() - dir * 6, 6));
        painter.drawLine(tip, QPointF(tip.x() - dir * 6, 18));
    });
}

} // namespace

QIcon SignInIcons::backArrow(const QColor &colour)
{
    return arrow(colour, true);
}

QIcon SignInIcons::forwardArrow(const QColor &colour)
{
    return arrow(colour, false);
}

QIcon SignInIcons::eye(const QColor &colour, bool crossed)
{
    return tulvaneDrawnIcon([colour, crossed](QPainter &painter) {
        painter.setPen(tulvaneIconPen(colour));
        QPainterPath lid;
        // Two quadratic curves from 3,12 to 21,12 bow up through 12,3 and down through 12,21,
        // forming the almond; the pupil has radius 3.
        lid.moveTo(3, 12);
        lid.quadTo(12, 3, 21, 12);
        lid.quadTo(12, 21, 3, 12);
        painter.drawPath(lid);
        painter.drawEllipse(QPointF(12, 12), 3, 3);
        if (crossed)
            painter.drawLine(QPointF(4, 20), QPointF(20, 4));
    });
}

QIcon SignInIcons::error(const QColor &colour)
{
    return tulvaneDrawnIcon([colour](QPainter &painter) {
        painter.setPen(tulvaneIconPen(colour));
        painter.drawEllipse(QPointF(12, 12), 9, 9);
        painter.drawLine(QPointF(12, 7.5), QPointF(12, 13));
        // The dot is filled with no pen, so it keeps its 1.3 radius instead of growing by the
        // stroke.
        painter.setBrush(colour);
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPointF(12, 16.5), 1.3, 1.3);
    });
}

} // namespace vesk
