/*
 * Draws the call controls' icons as vector shapes in a caller-given colour, each through
 * tulvaneDrawnIcon, which hands a painter to the lambda. All coordinates fall between 2 and 22.
 * The phone and hang-up icons fill the same handset path. The microphone and monitor outlines are
 * painted by shared helpers: the muted microphone adds a slash over one, and the share and
 * stop-share icons add an arrow or a cross over the other. Outlined shapes take tulvaneIconPen
 * with no brush, and filled ones take a brush with no pen.
 */
#include "call_action_icons.h"

#include "tulvane/tulvane_drawn_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <functional>

namespace vesk {

namespace {

// A handset from lower left to upper right: two ear pieces joined by a curved grip.
QPainterPath handset()
{
    // One closed outline: the upper ear piece, the grip curving down to the lower ear piece, then
    // the long outer curve back to the start, so a single fill paints the whole handset.
    QPainterPath path;
    path.moveTo(6.6, 3.2);
    path.cubicTo(7.4, 3.0, 8.1, 3.4, 8.4, 4.1);
    path.lineTo(9.8, 7.4);
    path.cubicTo(10.1, 8.1, 9.9, 8.9, 9.3, 9.4);
    path.lineTo(7.9, 10.5);
    path.cubicTo(8.9, 12.8, 11.2, 15.1, 13.5, 16.1);
    path.lineTo(14.6, 14.7);
    path.cubicTo(15.1, 14.1, 15.9, 13.9, 16.6, 14.2);
    path.lineTo(19.9, 15.6);
    path.cubicTo(20.6, 15.9, 21.0, 16.6, 20.8, 17.4);
    path.lineTo(20.2, 19.6);
    path.cubicTo(20.0, 20.4, 19.3, 21.0, 18.4, 21.0);
    // The outer back of the grip, swept from the lower ear piece up to the upper one.
    path.cubicTo(10.4, 20.6, 3.4, 13.6, 3.0, 5.6);
    path.cubicTo(3.0, 4.7, 3.6, 4.0, 4.4, 3.8);
    path.closeSubpath();
    return path;
}

void paintMicrophone(QPainter &painter, const QColor &colour)
{
    painter.setPen(tulvaneIconPen(colour));
    painter.setBrush(Qt::NoBrush);
    // The capsule: a 6 by 11 rectangle whose corner radius of 3 rounds both short ends fully.
    painter.drawRoundedRect(QRectF(9, 3, 6, 11), 3, 3);
    QPainterPath cup;
    cup.moveTo(5.5, 11);
    // The cradle below the capsule, from (5.5, 11) to (18.5, 11) and dipping to about y 16.6.
    cup.cubicTo(5.5, 18.5, 18.5, 18.5, 18.5, 11);
    painter.drawPath(cup);
    // The stand from the cradle's bottom, then its foot.
    painter.drawLine(QPointF(12, 17.5), QPointF(12, 21));
    painter.drawLine(QPointF(9, 21), QPointF(15, 21));
}

void paintMonitor(QPainter &painter, const QColor &colour)
{
    painter.setPen(tulvaneIconPen(colour));
    painter.setBrush(Qt::NoBrush);
    // The screen, then its foot and stand below it.
    painter.drawRoundedRect(QRectF(2.5, 4, 19, 13), 2, 2);
    painter.drawLine(QPointF(8, 21), QPointF(16, 21));
    painter.drawLine(QPointF(12, 17), QPointF(12, 21));
}

} // namespace

QIcon CallActionIcons::phone(const QColor &colour)
{
    // Filled with no pen, so the handset's outline adds no width.
    return tulvaneDrawnIcon([colour](QPainter &painter) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawPath(handset());
    });
}

QIcon CallActionIcons::hangUp(const QColor &colour)
{
    return tulvaneDrawnIcon([colour](QPainter &painter) {
        // The handset turned to lie flat, ear pieces down: the receiver put back.
        painter.translate(12, 13);
        painter.rotate(135);
        painter.translate(-12, -12);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawPath(handset());
    });
}

QIcon CallActionIcons::video(const QColor &colour)
{
    return tulvaneDrawnIcon([colour](QPainter &painter) {
        painter.setPen(tulvaneIconPen(colour));
        painter.setBrush(Qt::NoBrush);
        // The camera body, with the lens cone to its right.
        painter.drawRoundedRect(QRectF(2, 7, 13, 10), 2, 2);
        QPainterPath lens;
        lens.moveTo(15, 10.5);
        lens.lineTo(21, 7.5);
        lens.lineTo(21, 16.5);
        lens.lineTo(15, 13.5);
        lens.closeSubpath();
        painter.drawPath(lens);
    });
}

QIcon CallActionIcons::microphone(const QColor &colour)
{
    return tulvaneDrawnIcon([colour](QPainter &painter) { paintMicrophone(painter, colour); });
}

QIcon CallActionIcons::microphoneOff(const QColor &colour)
{
    return tulvaneDrawnIcon([colour](QPainter &painter) {
        paintMicrophone(painter, colour);
        // Drawn with the pen that paintMicrophone left set, from top left to bottom right across
        // the whole microphone.
        painter.drawLine(QPointF(4, 3), QPointF(20, 21));
    });
}

QIcon CallActionIcons::record(const QColor &colour, bool filled)
{
    return tulvaneDrawnIcon([colour, filled](QPainter &painter) {
        painter.setPen(tulvaneIconPen(colour));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QRectF(3, 3, 18, 18));
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        // The same ring either way; filled only makes the inner dot larger, radius 6 instead of 4.
        const qreal radius = filled ? 6 : 4;
        painter.drawEllipse(QPointF(12, 12), radius, radius);
    });
}

QIcon CallActionIcons::shareScreen(const QColor &colour)
{
    return tulvaneDrawnIcon([colour](QPainter &painter) {
        paintMonitor(painter, colour);
        // An upward arrow inside the screen: the shaft, then its head.
        painter.drawLine(QPointF(12, 14), QPointF(12, 7.5));
        painter.drawPolyline(QPolygonF({QPointF(9, 10), QPointF(12, 7), QPointF(15, 10)}));
    });
}

QIcon CallActionIcons::stopShare(const QColor &colour)
{
    return tulvaneDrawnIcon([colour](QPainter &painter) {
        paintMonitor(painter, colour);
        // A cross inside the screen, its two strokes meeting at (12, 10.5).
        painter.drawLine(QPointF(9, 7.5), QPointF(15, 13.5));
        painter.drawLine(QPointF(15, 7.5), QPointF(9, 13.5));
    });
}

QIcon CallActionIcons::loudspeaker(const QColor &colour)
{
    return tulvaneDrawnIcon([colour](QPainter &painter) {
        QPainterPath body;
        body.moveTo(3, 9);
        body.lineTo(7, 9);
        body.lineTo(12, 4.5);
        body.lineTo(12, 19.5);
        body.lineTo(7, 15);
        body.lineTo(3, 15);
        body.closeSubpath();
        // The speaker body is filled and also outlined with a 1.6 pen so its corners match the
        // waves.
        painter.setPen(tulvaneIconPen(colour, 1.6));
        painter.setBrush(colour);
        painter.drawPath(body);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(tulvaneIconPen(colour));
        // Qt angles are in sixteenths of a degree counted from 3 o'clock: each wave spans -60 to
        // +60 degrees, facing right. The inner wave is centred on (14, 12) and the outer one on
        // (15.5, 12).
        painter.drawArc(QRectF(10, 8, 8, 8), -60 * 16, 120 * 16);
        painter.drawArc(QRectF(9, 4.5, 13, 15), -60 * 16, 120 * 16);
    });
}

QIcon CallActionIcons::dropDown(const QColor &colour)
{
    return tulvaneDrawnIcon([colour](QPainter &painter) {
        painter.setPen(tulvaneIconPen(colour));
        // A downward chevron with its point at (12, 15).
        painter.drawPolyline(QPolygonF({QPointF(7, 10), QPointF(12, 15), QPointF(17, 10)}));
    });
}

} // namespace vesk
