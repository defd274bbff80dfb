/*
 * Draws each icon of the bar, cards and screen preview as vector strokes on a 24-unit grid, and
 * wraps the drawing into a QIcon through tulvaneDrawnIcon. One paint function picks the shape by
 * kind, with the colour's icon pen and no fill. A few shapes switch the brush on for solid parts.
 * The mic and screen outlines are shared helpers that the plain, off, share and stop variants draw
 * on top of; the plain and the off camera are drawn differently.
 */
#include "call_control_icons.h"

#include "features/call/presentation/widgets/call_icons.h"
#include "tulvane/tulvane_drawn_icon.h"

#include <QPainter>
#include <QPainterPath>

namespace vesk {

namespace {

using Kind = CallControlIcons::Kind;

// A rounded capsule forms the body, a cup curve from x 5.5 to 18.5 sits below it, and a stand line
// runs to the grid's bottom.
void paintMic(QPainter &p)
{
    p.drawRoundedRect(QRectF(9, 3, 6, 11), 3, 3);
    QPainterPath arc;
    arc.moveTo(5.5, 11);
    arc.cubicTo(5.5, 19, 18.5, 19, 18.5, 11);
    p.drawPath(arc);
    p.drawLine(QPointF(12, 17.5), QPointF(12, 21));
}

void paintScreen(QPainter &p)
{
    p.drawRoundedRect(QRectF(2.5, 4, 19, 13), 2, 2);
    p.drawLine(QPointF(8, 21), QPointF(16, 21));
    p.drawLine(QPointF(12, 17), QPointF(12, 21));
}

void paintCamera(QPainter &p)
{
    p.drawRoundedRect(QRectF(2, 7, 13, 10), 2, 2);
    QPainterPath lens;
    lens.moveTo(15, 10.5);
    lens.lineTo(21, 7.5);
    lens.lineTo(21, 16.5);
    lens.lineTo(15, 13.5);
    p.drawPath(lens);
}

void paint(Kind kind, const QColor &colour, QPainter &p)
{
    // The pen and the empty brush are set first, so each case draws outlines unless it sets its
    // own brush or pen.
    p.setPen(tulvaneIconPen(colour));
    p.setBrush(Qt::NoBrush);
    switch (kind) {
    case Kind::speaker: {
        QPainterPath body;
        body.moveTo(3, 9.5);
        body.lineTo(7, 9.5);
        body.lineTo(12, 5);
        body.lineTo(12, 19);
        body.lineTo(7, 14.5);
        body.lineTo(3, 14.5);
        body.closeSubpath();
        p.drawPath(body);
        // QPainter angles are in sixteenths of a degree: each arc starts at -60 degrees and sweeps
        // 120, giving right-facing waves, the second wider than the first.
        p.drawArc(QRectF(10, 8, 8, 8), -60 * 16, 120 * 16);
        p.drawArc(QRectF(8, 4.5, 14, 15), -60 * 16, 120 * 16);
        break;
    }
    case Kind::recordRing:
        p.drawEllipse(QRectF(3, 3, 18, 18));
        // The brush is set only after the ring is drawn, so only the inner dot is filled.
        p.setBrush(colour);
        p.drawEllipse(QRectF(7.5, 7.5, 9, 9));
        break;
    case Kind::recordOutline:
        p.drawEllipse(QRectF(6, 6, 12, 12));
        break;
    case Kind::mic:
        paintMic(p);
        break;
    case Kind::micOff:
        paintMic(p);
        // The off variant is the same mic crossed by a diagonal from corner to corner.
        p.drawLine(QPointF(3, 3), QPointF(21, 21));
        break;
    case Kind::screenShare:
        paintScreen(p);
        p.drawLine(QPointF(12, 14), QPointF(12, 7.5));
        p.drawPolyline(QPolygonF({QPointF(9, 10), QPointF(12, 7), QPointF(15, 10)}));
        break;
    case Kind::stopShare:
        paintScreen(p);
        p.drawLine(QPointF(9, 8), QPointF(15, 13));
        p.drawLine(QPointF(15, 8), QPointF(9, 13));
        break;
    case Kind::camera:
        paintCamera(p);
        break;
    case Kind::cameraOff:
        // This kind uses the call widgets' own video-off painting over the whole 24-unit square,
        // in the same colour.
        CallIcons::paintVideoOff(p, QRectF(0, 0, 24, 24), colour);
        break;
    case Kind::hangup: {
        QPainterPath handset;
        handset.moveTo(3, 14.5);
        handset.cubicTo(7, 8.5, 17, 8.5, 21, 14.5);
        handset.lineTo(18, 17);
        handset.lineTo(15.5, 14);
        handset.lineTo(15.5, 12);
        handset.cubicTo(13, 11, 11, 11, 8.5, 12);
        handset.lineTo(8.5, 14);
        handset.lineTo(6, 17);
        handset.closeSubpath();
        p.setBrush(colour);
        p.drawPath(handset);
        break;
    }
    case Kind::person:
        // The person is filled with no outline: a head circle, and the upper half of a circle
        // centred at y 21 for the shoulders.
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawEllipse(QRectF(8, 3, 8, 8));
        p.drawPie(QRectF(4, 13, 16, 16), 0, 180 * 16);
        break;
    case Kind::monitor:
        paintScreen(p);
        break;
    case Kind::window:
        p.drawRoundedRect(QRectF(3, 4, 18, 16), 2, 2);
        p.drawLine(QPointF(3, 8.5), QPointF(21, 8.5));
        break;
    case Kind::swap:
        p.drawLine(QPointF(4, 8), QPointF(19, 8));
        p.drawPolyline(QPolygonF({QPointF(15, 4), QPointF(19, 8), QPointF(15, 12)}));
        p.drawLine(QPointF(20, 16), QPointF(5, 16));
        p.drawPolyline(QPolygonF({QPointF(9, 12), QPointF(5, 16), QPointF(9, 20)}));
        break;
    case Kind::stop:
        p.setBrush(colour);
        p.drawRoundedRect(QRectF(6, 6, 12, 12), 2, 2);
        break;
    case Kind::expand:
        p.drawPolyline(QPolygonF({QPointF(14, 4), QPointF(20, 4), QPointF(20, 10)}));
        p.drawLine(QPointF(20, 4), QPointF(13.5, 10.5));
        p.drawPolyline(QPolygonF({QPointF(10, 20), QPointF(4, 20), QPointF(4, 14)}));
        p.drawLine(QPointF(4, 20), QPointF(10.5, 13.5));
        break;
    case Kind::pictureInPicture:
        p.drawRoundedRect(QRectF(2.5, 4.5, 19, 15), 2, 2);
        p.setBrush(colour);
        p.drawRoundedRect(QRectF(12, 11, 7, 6), 1, 1);
        break;
    case Kind::sidebar:
        p.drawRoundedRect(QRectF(2.5, 4.5, 19, 15), 2, 2);
        p.drawLine(QPointF(15, 4.5), QPointF(15, 19.5));
        break;
    }
}

} // namespace

QIcon CallControlIcons::icon(Kind kind, const QColor &colour)
{
    // Kind and colour are captured by value, so the painter callback holds no reference to the
    // caller's arguments.
    return tulvaneDrawnIcon([kind, colour](QPainter &painter) { paint(kind, colour, painter); });
}

} // namespace vesk
