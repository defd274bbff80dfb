/*
 * Draws the call feature's icons on a 24-unit grid. paintOnGrid resets the pen to the icon pen
 * with no brush, then picks a shape helper by Kind; helpers for filled shapes set their own pen
 * and brush. icon() caches the drawing under a key built from the kind's number and the colour.
 * paint() scales the same drawing into any box the caller gives.
 */
#include "call_icons.h"

#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_drawn_icon.h"

#include <QPainter>
#include <QPainterPath>

namespace vesk {

namespace {

// This is the side of the grid: paint() divides the box size by it, so a 48 px box doubles every
// coordinate.
constexpr qreal kSide = 24;

// A handset from lower left to upper right: two ear pieces joined by a curved grip.
QPainterPath handset()
{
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
    path.cubicTo(10.4, 20.6, 3.4, 13.6, 3.0, 5.6);
    path.cubicTo(3.0, 4.7, 3.6, 4.0, 4.4, 3.8);
    path.closeSubpath();
    return path;
}

void paintMic(QPainter &p)
{
    // The capsule is 6 units wide with corner radius 3, half its width, so both ends are fully
    // round.
    p.drawRoundedRect(QRectF(9, 3, 6, 11), 3, 3);
    QPainterPath cup;
    cup.moveTo(5.5, 11);
    // The cup curves under the capsule from y=11 down to about y=16.6 at its midpoint, just above
    // the stand that starts at 17.5.
    cup.cubicTo(5.5, 18.5, 18.5, 18.5, 18.5, 11);
    p.drawPath(cup);
    p.drawLine(QPointF(12, 17.5), QPointF(12, 21));
    p.drawLine(QPointF(9, 21), QPointF(15, 21));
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
    lens.closeSubpath();
    p.drawPath(lens);
}

void paintHandset(QPainter &p, const QColor &colour)
{
    // The handset is fill only; with no pen, the stroke adds no width to its outline.
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPath(handset());
}

void paintSpeaker(QPainter &p, const QColor &colour)
{
    QPainterPath body;
    body.moveTo(3, 9);
    body.lineTo(7, 9);
    body.lineTo(12, 4.5);
    body.lineTo(12, 19.5);
    body.lineTo(7, 15);
    body.lineTo(3, 15);
    body.closeSubpath();
    // The body is stroked with a thinner 1.6 pen and filled; the sound waves that follow go back
    // to no brush and the default icon pen.
    p.setPen(tulvaneIconPen(colour, 1.6));
    p.setBrush(colour);
    p.drawPath(body);
    p.setBrush(Qt::NoBrush);
    p.setPen(tulvaneIconPen(colour));
    // Qt measures angles in sixteenths of a degree, so each arc runs from -60° to +60°, centred on
    // the right-hand side.
    p.drawArc(QRectF(10, 8, 8, 8), -60 * 16, 120 * 16);
    p.drawArc(QRectF(9, 4.5, 13, 15), -60 * 16, 120 * 16);
}

void paintPointer(QPainter &p, const QColor &colour)
{
    QPainterPath arrow;
    arrow.moveTo(5, 3);
    arrow.lineTo(19, 13);
    arrow.lineTo(12.5, 14);
    arrow.lineTo(16, 20.5);
    arrow.lineTo(13.5, 21.5);
    arrow.lineTo(10, 15);
    arrow.lineTo(5, 19);
    arrow.closeSubpath();
    p.setPen(tulvaneIconPen(colour, 1.6));
    p.setBrush(colour);
    p.drawPath(arrow);
}

void paintPen(QPainter &p)
{
    QPainterPath body;
    body.moveTo(16, 4);
    body.lineTo(20, 8);
    body.lineTo(9, 19);
    body.lineTo(4, 20);
    body.lineTo(5, 15);
    body.closeSubpath();
    p.drawPath(body);
    p.drawLine(QPointF(14, 6), QPointF(18, 10));
}

void paintBroom(QPainter &p)
{
    p.drawLine(QPointF(20, 3), QPointF(12, 11));
    QPainterPath head;
    head.moveTo(10, 9);
    head.lineTo(15, 14);
    head.lineTo(11, 21);
    head.lineTo(3, 13);
    head.closeSubpath();
    p.drawPath(head);
    p.drawLine(QPointF(7, 17), QPointF(9.5, 14.5));
}

void paintCheckCircle(QPainter &p, const QColor &colour)
{
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(QRectF(2, 2, 20, 20));
    // The tick is stroked in the page colour on top of the filled disc.
    p.setPen(tulvaneIconPen(tulvane::colors::page, 2.4));
    p.drawPolyline(QPolygonF({QPointF(7.5, 12.5), QPointF(10.5, 15.5), QPointF(16.5, 9)}));
}

// Draws on the 24-unit grid with the icon pen and no brush set; filled parts set their own.
void paintOnGrid(QPainter &p, CallIcons::Kind kind, const QColor &colour)
{
    using Kind = CallIcons::Kind;
    p.setPen(tulvaneIconPen(colour));
    p.setBrush(Qt::NoBrush);
    switch (kind) {
    case Kind::phone:
        paintHandset(p, colour);
        break;
    case Kind::hangUp:
        // The handset turned to lie flat, ear pieces down: the receiver put back.
        p.translate(12, 13);
        p.rotate(135);
        p.translate(-12, -12);
        paintHandset(p, colour);
        break;
    case Kind::speaker:
        paintSpeaker(p, colour);
        break;
    case Kind::recordRing:
        // This draws a ring with a filled dot of radius 5 inside; the pen is dropped so the dot
        // has no outline.
        p.drawEllipse(QRectF(3, 3, 18, 18));
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawEllipse(QPointF(12, 12), 5, 5);
        break;
    case Kind::recordOutline:
        p.drawEllipse(QRectF(6, 6, 12, 12));
        break;
    case Kind::mic:
        paintMic(p);
        break;
    case Kind::micOff:
        paintMic(p);
        // The slash runs corner to corner across the microphone; the camera-off icon uses the same
        // line.
        p.drawLine(QPointF(3, 3), QPointF(21, 21));
        break;
    case Kind::screenShare:
        paintScreen(p);
        p.drawLine(QPointF(12, 14), QPointF(12, 7.5));
        p.drawPolyline(QPolygonF({QPointF(9, 10), QPointF(12, 7), QPointF(15, 10)}));
        break;
    case Kind::stopShare:
        paintScreen(p);
        p.drawLine(QPointF(9, 7.5), QPointF(15, 13.5));
        p.drawLine(QPointF(15, 7.5), QPointF(9, 13.5));
        break;
    case Kind::camera:
        paintCamera(p);
        break;
    case Kind::cameraOff:
        paintCamera(p);
        p.drawLine(QPointF(3, 3), QPointF(21, 21));
        break;
    case Kind::dropDown:
        p.drawPolyline(QPolygonF({QPointF(7, 10), QPointF(12, 15), QPointF(17, 10)}));
        break;
    case Kind::person:
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawEllipse(QRectF(8, 3, 8, 8));
        // A pie starting at 0 with a 180° span draws the top half of a 16-unit circle centred at
        // y=21, so the shoulders fill y=13 to 21.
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
        // The pen stays set here, so the filled square is also stroked and looks slightly larger
        // than its 12 units.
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
        // The inner window is filled while the outer frame stays an outline.
        p.setBrush(colour);
        p.drawRoundedRect(QRectF(12, 11, 7, 6), 1, 1);
        break;
    case Kind::sidebar:
        p.drawRoundedRect(QRectF(2.5, 4.5, 19, 15), 2, 2);
        p.drawLine(QPointF(15, 4.5), QPointF(15, 19.5));
        break;
    case Kind::pointer:
        paintPointer(p, colour);
        break;
    case Kind::pen:
        paintPen(p);
        break;
    case Kind::broom:
        paintBroom(p);
        break;
    case Kind::checkCircle:
        paintCheckCircle(p, colour);
        break;
    case Kind::emptyCircle:
        p.drawEllipse(QRectF(3, 3, 18, 18));
        break;
    }
}

} // namespace

QIcon CallIcons::icon(Kind kind, const QColor &colour)
{
    // The key is the kind's enum value plus the colour key; for example, Kind::mic gives "call/5/"
    // followed by the colour's key. Reordering the enum therefore changes the keys.
    return tulvaneKeptIcon(QStringLiteral("call/%1/").arg(int(kind)) + tulvaneColourKey(colour), [&] {
        return tulvaneDrawnIcon([kind, colour](QPainter &painter) { paintOnGrid(painter, kind, colour); });
    });
}

void CallIcons::paint(QPainter &painter, Kind kind, const QRectF &box, const QColor &colour)
{
    // save and restore keep the caller's transform, pen and brush as they were, despite the
    // scaling and paintOnGrid's pen changes.
    painter.save();
    painter.translate(box.topLeft());
    // The x and y scales are separate, so a 48×24 box doubles x only and stretches the icon.
    painter.scale(box.width() / kSide, box.height() / kSide);
    paintOnGrid(painter, kind, colour);
    painter.restore();
}

} // namespace vesk
