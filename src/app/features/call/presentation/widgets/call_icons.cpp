#include "call_icons.h"

#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_drawn_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <functional>

namespace vesk {

namespace {

constexpr int kSide = 24;

} // namespace

void CallIcons::paintVideoOff(QPainter &painter, const QRectF &box, const QColor &colour)
{
    painter.save();
    painter.translate(box.topLeft());
    painter.scale(box.width() / kSide, box.height() / kSide);
    painter.setPen(tulvaneIconPen(colour));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(2, 7, 13, 10), 2, 2);
    QPainterPath lens;
    lens.moveTo(15, 10.5);
    lens.lineTo(21, 7.5);
    lens.lineTo(21, 16.5);
    lens.lineTo(15, 13.5);
    painter.drawPath(lens);
    painter.drawLine(QPointF(3, 3), QPointF(21, 21));
    painter.restore();
}

QIcon CallIcons::videoOff(const QColor &colour)
{
    return tulvaneDrawnIcon(
        [colour](QPainter &painter) { paintVideoOff(painter, QRectF(0, 0, kSide, kSide), colour); });
}

QIcon CallIcons::pointer(const QColor &colour)
{
    return tulvaneDrawnIcon([colour](QPainter &painter) {
        QPainterPath arrow;
        arrow.moveTo(5, 3);
        arrow.lineTo(19, 13);
        arrow.lineTo(12.5, 14);
        arrow.lineTo(16, 20.5);
        arrow.lineTo(13.5, 21.5);
        arrow.lineTo(10, 15);
        arrow.lineTo(5, 19);
        arrow.closeSubpath();
        painter.setPen(tulvaneIconPen(colour, 1.6));
        painter.setBrush(colour);
        painter.drawPath(arrow);
    });
}

QIcon CallIcons::pen(const QColor &colour)
{
    return tulvaneDrawnIcon([colour](QPainter &painter) {
        painter.setPen(tulvaneIconPen(colour));
        QPainterPath body;
        body.moveTo(16, 4);
        body.lineTo(20, 8);
        body.lineTo(9, 19);
        body.lineTo(4, 20);
        body.lineTo(5, 15);
        body.closeSubpath();
        painter.drawPath(body);
        painter.drawLine(QPointF(14, 6), QPointF(18, 10));
    });
}

QIcon CallIcons::broom(const QColor &colour)
{
    return tulvaneDrawnIcon([colour](QPainter &painter) {
        painter.setPen(tulvaneIconPen(colour));
        painter.drawLine(QPointF(20, 3), QPointF(12, 11));
        QPainterPath head;
        head.moveTo(10, 9);
        head.lineTo(15, 14);
        head.lineTo(11, 21);
        head.lineTo(3, 13);
        head.closeSubpath();
        painter.drawPath(head);
        painter.drawLine(QPointF(7, 17), QPointF(9.5, 14.5));
    });
}

QIcon CallIcons::checkCircle(const QColor &colour)
{
    return tulvaneDrawnIcon([colour](QPainter &painter) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawEllipse(QRectF(2, 2, 20, 20));
        painter.setPen(tulvaneIconPen(tulvane::colors::page, 2.4));
        painter.drawPolyline(QPolygonF({QPointF(7.5, 12.5), QPointF(10.5, 15.5), QPointF(16.5, 9)}));
    });
}

QIcon CallIcons::emptyCircle(const QColor &colour)
{
    return tulvaneDrawnIcon([colour](QPainter &painter) {
        painter.setPen(tulvaneIconPen(colour));
        painter.drawEllipse(QRectF(3, 3, 18, 18));
    });
}

} // namespace vesk
