/*
 * Each factory returns a QIcon from tulvaneDrawnIcon with a lambda that draws the shape in the
 * colour it is given. The colour is captured by value, so the lambda still holds it whenever the
 * icon is drawn later. All the drawing uses one coordinate box centred on (12,12), with the shapes
 * between about 2 and 22. Strokes come from tulvaneIconPen, its width raised or lowered per icon,
 * while heart and emergency are filled with no pen. Qt arc angles are in sixteenths of a degree,
 * hence the "* 16" factors.
 */
#include "family_icons.h"

#include "tulvane/tulvane_drawn_icon.h"

#include <QPainter>
#include <QPainterPath>

namespace vesk {

namespace {

// The shield outline: apex (12,3), right shoulder (19.5,6), a curve down to the tip (12,21), then
// its mirror image back up to (4.5,6), closed onto the apex.
QPainterPath shieldPath()
{
    QPainterPath path;
    path.moveTo(12, 3);
    path.lineTo(19.5, 6);
    path.cubicTo(19.5, 13, 16.5, 18, 12, 21);
    path.cubicTo(7.5, 18, 4.5, 13, 4.5, 6);
    path.closeSubpath();
    return path;
}

// One QR finder mark: a 6×6 outline with (x,y) as its top-left corner and a 2×2 centre filled in
// the pen's colour. Placed at (3,3), (15,3) and (3,15), the three marks leave the block from 15 to
// 21 for the four 2.5-unit dots.
void finderSquare(QPainter &painter, qreal x, qreal y)
{
    painter.drawRect(QRectF(x, y, 6, 6));
    painter.fillRect(QRectF(x + 2, y + 2, 2, 2), painter.pen().color());
}

// A person bust centred on cx: a head of radius 3.5 at y 8 and a shoulder arc from cx−6.5 to
// cx+6.5 at y 20. With cx 9.5 the bust spans 3 to 16, which leaves room for the plus sign at 16 to
// 22 in personAdd.
void person(QPainter &painter, qreal cx)
{
    painter.drawEllipse(QPointF(cx, 8), 3.5, 3.5);
    QPainterPath body;
    body.moveTo(cx - 6.5, 20);
    body.cubicTo(cx - 6.5, 14.5, cx + 6.5, 14.5, cx + 6.5, 20);
    painter.drawPath(body);
}

} // namespace

QIcon FamilyIcons::back(const QColor &colour)
{
    return tulvaneDrawnIcon([colour](QPainter &p) {
        p.setPen(tulvaneIconPen(colour));
        p.drawLine(QPointF(19, 12), QPointF(5, 12));
        p.drawLine(QPointF(5, 12), QPointF(11, 6));
        p.drawLine(QPointF(5, 12), QPointF(11, 18));
    });
}

QIcon FamilyIcons::qrCode(const QColor &colour)
{
    return tulvaneDrawnIcon([colour](QPainter &p) {
        // A thinner 1.6 pen keeps the small finder squares from filling in.
        p.setPen(tulvaneIconPen(colour, 1.6));
        finderSquare(p, 3, 3);
        finderSquare(p, 15, 3);
        finderSquare(p, 3, 15);
        p.fillRect(QRectF(15, 15, 2.5, 2.5), colour);
        p.fillRect(QRectF(18.5, 18.5, 2.5, 2.5), colour);
        p.fillRect(QRectF(18.5, 15, 2.5, 2.5), colour);
        p.fillRect(QRectF(15, 18.5, 2.5, 2.5), colour);
    });
}

QIcon FamilyIcons::qrScanner(const QColor &colour)
{
    return tulvaneDrawnIcon([colour](QPainter &p) {
        p.setPen(tulvaneIconPen(colour));
        // Each corner gets an L-shaped bracket pointing inward: for (21,3), dx is −5 and dy is +5,
        // so the arms run to (16,3) and (21,8). The line at y 12 is the scan line.
        for (const QPointF corner : {QPointF(3, 3), QPointF(21, 3), QPointF(3, 21), QPointF(21, 21)}) {
            const qreal dx = corner.x() < 12 ? 5 : -5;
            const qreal dy = corner.y() < 12 ? 5 : -5;
            p.drawLine(corner, corner + QPointF(dx, 0));
            p.drawLine(corner, corner + QPointF(0, dy));
        }
        p.drawLine(QPointF(6, 12), QPointF(18, 12));
    });
}

QIcon FamilyIcons::personAdd(const QColor &colour)
{
    return tulvaneDrawnIcon([colour](QPainter &p) {
        p.setPen(tulvaneIconPen(colour));
        person(p, 9.5);
        p.drawLine(QPointF(19, 7), QPointF(19, 13));
        p.drawLine(QPointF(16, 10), QPointF(22, 10));
    });
}

QIcon FamilyIcons::shield(const QColor &colour)
{
    return tulvaneDrawnIcon([colour](QPainter &p) {
        p.setPen(tulvaneIconPen(colour));
        p.drawPath(shieldPath());
        p.drawLine(QPointF(9, 12), QPointF(11.3, 14.3));
        p.drawLine(QPointF(11.3, 14.3), QPointF(15.5, 9.8));
    });
}

QIcon FamilyIcons::warning(const QColor &colour)
{
    return tulvaneDrawnIcon([colour](QPainter &p) {
        p.setPen(tulvaneIconPen(colour));
        QPainterPath tri;
        tri.moveTo(12, 3.5);
        tri.lineTo(21, 20);
        tri.lineTo(3, 20);
        tri.closeSubpath();
        p.drawPath(tri);
        p.drawLine(QPointF(12, 9.5), QPointF(12, 14));
        p.drawPoint(QPointF(12, 17));
    });
}

QIcon FamilyIcons::check(const QColor &colour)
{
    return tulvaneDrawnIcon([colour](QPainter &p) {
        // The tick uses a heavier 2.4 pen than the default so it reads at small sizes on filled
        // buttons.
        p.setPen(tulvaneIconPen(colour, 2.4));
        p.drawLine(QPointF(5, 12.5), QPointF(10, 17.5));
        p.drawLine(QPointF(10, 17.5), QPointF(19.5, 7));
    });
}

QIcon FamilyIcons::checkCircle(const QColor &colour)
{
    return tulvaneDrawnIcon([colour](QPainter &p) {
        p.setPen(tulvaneIconPen(colour));
        // The same radius-9 ring, spanning 3 to 21, is shared by checkCircle, cancel, removeCircle
        // and info.
        p.drawEllipse(QPointF(12, 12), 9, 9);
        p.drawLine(QPointF(8, 12.5), QPointF(11, 15.5));
        p.drawLine(QPointF(11, 15.5), QPointF(16.5, 9));
    });
}

QIcon FamilyIcons::cancel(const QColor &colour)
{
    return tulvaneDrawnIcon([colour](QPainter &p) {
        p.setPen(tulvaneIconPen(colour));
        p.drawEllipse(QPointF(12, 12), 9, 9);
        p.drawLine(QPointF(8.8, 8.8), QPointF(15.2, 15.2));
        p.drawLine(QPointF(15.2, 8.8), QPointF(8.8, 15.2));
    });
}

QIcon FamilyIcons::close(const QColor &colour)
{
    return tulvaneDrawnIcon([colour](QPainter &p) {
        p.setPen(tulvaneIconPen(colour, 2.2));
        p.drawLine(QPointF(6, 6), QPointF(18, 18));
        p.drawLine(QPointF(18, 6), QPointF(6, 18));
    });
}

QIcon FamilyIcons::hourglass(const QColor &colour)
{
    return tulvaneDrawnIcon([colour](QPainter &p) {
        p.setPen(tulvaneIconPen(colour));
        p.drawLine(QPointF(6, 3.5), QPointF(18, 3.5));
        p.drawLine(QPointF(6, 20.5), QPointF(18, 20.5));
        QPainterPath glass;
        glass.moveTo(7.5, 3.5);
        // The two curves cross to form both bowls; the second moveTo starts a new subpath, so no
        // stroke joins the two sides.
        glass.cubicTo(7.5, 9, 16.5, 9, 16.5, 15);
        glass.lineTo(16.5, 20.5);
        glass.moveTo(16.5, 3.5);
        glass.cubicTo(16.5, 9, 7.5, 9, 7.5, 15);
        glass.lineTo(7.5, 20.5);
        p.drawPath(glass);
    });
}

QIcon FamilyIcons::sync(const QColor &colour)
{
    return tulvaneDrawnIcon([colour](QPainter &p) {
        p.setPen(tulvaneIconPen(colour));
        // Two 150° arcs, from 30° to 180° and from 210° to 360°, leave gaps at the right and at
        // the left. The arrowheads at (19,…) and (5,…) sit in those gaps.
        p.drawArc(QRectF(4, 4, 16, 16), 30 * 16, 150 * 16);
        p.drawArc(QRectF(4, 4, 16, 16), 210 * 16, 150 * 16);
        p.drawLine(QPointF(19, 6), QPointF(19, 10.5));
        p.drawLine(QPointF(19, 10.5), QPointF(14.8, 10.5));
        p.drawLine(QPointF(5, 18), QPointF(5, 13.5));
        p.drawLine(QPointF(5, 13.5), QPointF(9.2, 13.5));
    });
}

QIcon FamilyIcons::personHistory(const QColor &colour)
{
    return tulvaneDrawnIcon([colour](QPainter &p) {
        p.setPen(tulvaneIconPen(colour));
        p.drawRoundedRect(QRectF(3.5, 3.5, 17, 17), 4, 4);
        p.drawEllipse(QPointF(12, 10), 2.8, 2.8);
        p.drawLine(QPointF(7.5, 17), QPointF(16.5, 17));
    });
}

QIcon FamilyIcons::battery(const QColor &colour, bool alert)
{
    return tulvaneDrawnIcon([colour, alert](QPainter &p) {
        p.setPen(tulvaneIconPen(colour, 1.8));
        // The body starts at y 4.5, where the 4×2 cap ending at 4.5 meets it. With alert set, the
        // body shows an exclamation mark instead of the filled charge block.
        p.drawRoundedRect(QRectF(7, 4.5, 10, 17), 2, 2);
        p.fillRect(QRectF(10, 2.5, 4, 2), colour);
        if (alert) {
            p.drawLine(QPointF(12, 8.5), QPointF(12, 14));
            p.drawPoint(QPointF(12, 17.5));
        } else {
            p.fillRect(QRectF(9.5, 9, 5, 10), colour);
        }
    });
}

QIcon FamilyIcons::removeCircle(const QColor &colour)
{
    return tulvaneDrawnIcon([colour](QPainter &p) {
        p.setPen(tulvaneIconPen(colour));
        p.drawEllipse(QPointF(12, 12), 9, 9);
        p.drawLine(QPointF(7.5, 12), QPointF(16.5, 12));
    });
}

QIcon FamilyIcons::people(const QColor &colour)
{
    return tulvaneDrawnIcon([colour](QPainter &p) {
        p.setPen(tulvaneIconPen(colour, 1.8));
        // A full bust at cx 8.5, with a smaller head and a single shoulder curve behind it on the
        // right.
        person(p, 8.5);
        p.drawEllipse(QPointF(16.5, 9), 2.8, 2.8);
        QPainterPath body;
        body.moveTo(16, 14.2);
        body.cubicTo(19.5, 14, 21.5, 16.5, 21.5, 20);
        p.drawPath(body);
    });
}

QIcon FamilyIcons::chat(const QColor &colour)
{
    return tulvaneDrawnIcon([colour](QPainter &p) {
        p.setPen(tulvaneIconPen(colour));
        QPainterPath bubble;
        bubble.addRoundedRect(QRectF(3.5, 4, 17, 12.5), 3.5, 3.5);
        p.drawPath(bubble);
        p.drawLine(QPointF(8, 16.5), QPointF(6.5, 20.5));
        p.drawLine(QPointF(6.5, 20.5), QPointF(12, 16.5));
    });
}

QIcon FamilyIcons::phone(const QColor &colour)
{
    return tulvaneDrawnIcon([colour](QPainter &p) {
        p.setPen(tulvaneIconPen(colour));
        QPainterPath handset;
        handset.moveTo(6.5, 3.5);
        handset.lineTo(9.5, 3.5);
        handset.lineTo(11, 8);
        handset.lineTo(8.8, 9.8);
        handset.cubicTo(10, 12.5, 11.5, 14, 14.2, 15.2);
        handset.lineTo(16, 13);
        handset.lineTo(20.5, 14.5);
        handset.lineTo(20.5, 17.5);
        handset.cubicTo(20.5, 19.5, 19, 20.5, 17.5, 20.5);
        handset.cubicTo(10, 20, 4, 14, 3.5, 6.5);
        handset.cubicTo(3.5, 5, 4.5, 3.5, 6.5, 3.5);
        p.drawPath(handset);
    });
}

QIcon FamilyIcons::video(const QColor &colour)
{
    return tulvaneDrawnIcon([colour](QPainter &p) {
        p.setPen(tulvaneIconPen(colour));
        p.drawRoundedRect(QRectF(3, 6.5, 12.5, 11), 2.5, 2.5);
        QPainterPath lens;
        lens.moveTo(15.5, 10.5);
        lens.lineTo(21, 7.5);
        lens.lineTo(21, 16.5);
        lens.lineTo(15.5, 13.5);
        p.drawPath(lens);
    });
}

QIcon FamilyIcons::info(const QColor &colour)
{
    return tulvaneDrawnIcon([colour](QPainter &p) {
        p.setPen(tulvaneIconPen(colour));
        p.drawEllipse(QPointF(12, 12), 9, 9);
        p.drawLine(QPointF(12, 11), QPointF(12, 16.5));
        p.drawPoint(QPointF(12, 7.5));
    });
}

QIcon FamilyIcons::lock(const QColor &colour)
{
    return tulvaneDrawnIcon([colour](QPainter &p) {
        p.setPen(tulvaneIconPen(colour));
        p.drawRoundedRect(QRectF(5, 10.5, 14, 10), 2, 2);
        // The upper half of an 8×10 ellipse whose centre lies at y 8.5, so the arc ends exactly
        // where the two legs start; the legs run down to the body's top edge at 10.5.
        p.drawArc(QRectF(8, 3.5, 8, 10), 0, 180 * 16);
        p.drawLine(QPointF(8, 8.5), QPointF(8, 10.5));
        p.drawLine(QPointF(16, 8.5), QPointF(16, 10.5));
    });
}

QIcon FamilyIcons::locationPin(const QColor &colour)
{
    return tulvaneDrawnIcon([colour](QPainter &p) {
        p.setPen(tulvaneIconPen(colour));
        QPainterPath pin;
        pin.moveTo(12, 21);
        pin.cubicTo(6, 14.5, 5, 12, 5, 9.5);
        pin.cubicTo(5, 5.5, 8, 3, 12, 3);
        pin.cubicTo(16, 3, 19, 5.5, 19, 9.5);
        pin.cubicTo(19, 12, 18, 14.5, 12, 21);
        p.drawPath(pin);
        p.drawEllipse(QPointF(12, 9.5), 2.5, 2.5);
    });
}

QIcon FamilyIcons::refresh(const QColor &colour)
{
    return tulvaneDrawnIcon([colour](QPainter &p) {
        p.setPen(tulvaneIconPen(colour));
        // The arc starts at 60° and sweeps 300°, leaving the upper-right gap. At 60° the
        // radius-7.5 circle passes about (15.75, 5.5), which is where the arrowhead at x 16 sits.
        p.drawArc(QRectF(4.5, 4.5, 15, 15), 60 * 16, 300 * 16);
        p.drawLine(QPointF(16, 3), QPointF(16, 7.5));
        p.drawLine(QPointF(16, 7.5), QPointF(11.5, 7.5));
    });
}

QIcon FamilyIcons::at(const QColor &colour)
{
    return tulvaneDrawnIcon([colour](QPainter &p) {
        p.setPen(tulvaneIconPen(colour, 1.8));
        p.drawEllipse(QPointF(12, 12), 3.5, 3.5);
        // A negative sweep draws clockwise: from −20° through −340°, leaving a 40° gap centred on
        // the right side. The stem at x 15.5 is the inner ring's right edge, and the tail arc
        // below it ends at x 20.5, the outer ring's right edge.
        p.drawArc(QRectF(3.5, 3.5, 17, 17), -20 * 16, -320 * 16);
        p.drawLine(QPointF(15.5, 9), QPointF(15.5, 14));
        p.drawArc(QRectF(15.5, 10.5, 5, 6), 180 * 16, 180 * 16);
    });
}

QIcon FamilyIcons::copy(const QColor &colour)
{
    return tulvaneDrawnIcon([colour](QPainter &p) {
        p.setPen(tulvaneIconPen(colour, 1.8));
        p.drawRoundedRect(QRectF(8.5, 8.5, 12, 12), 2, 2);
        // The back sheet is only three edges with short stubs, stopping 3 units before the front
        // square at 8.5, so no line crosses the front sheet.
        p.drawLine(QPointF(5.5, 15.5), QPointF(3.5, 15.5));
        p.drawLine(QPointF(3.5, 15.5), QPointF(3.5, 3.5));
        p.drawLine(QPointF(3.5, 3.5), QPointF(15.5, 3.5));
        p.drawLine(QPointF(15.5, 3.5), QPointF(15.5, 5.5));
    });
}

QIcon FamilyIcons::camera(const QColor &colour)
{
    return tulvaneDrawnIcon([colour](QPainter &p) {
        p.setPen(tulvaneIconPen(colour));
        p.drawRoundedRect(QRectF(3, 7, 18, 13), 2.5, 2.5);
        p.drawLine(QPointF(8.5, 7), QPointF(10, 4.5));
        p.drawLine(QPointF(10, 4.5), QPointF(14, 4.5));
        p.drawLine(QPointF(14, 4.5), QPointF(15.5, 7));
        p.drawEllipse(QPointF(12, 13.5), 3.5, 3.5);
    });
}

QIcon FamilyIcons::send(const QColor &colour)
{
    return tulvaneDrawnIcon([colour](QPainter &p) {
        p.setPen(tulvaneIconPen(colour));
        QPainterPath plane;
        plane.moveTo(3.5, 4);
        plane.lineTo(21, 12);
        plane.lineTo(3.5, 20);
        plane.lineTo(6.5, 12);
        plane.closeSubpath();
        p.drawPath(plane);
        p.drawLine(QPointF(6.5, 12), QPointF(13, 12));
    });
}

QIcon FamilyIcons::heart(const QColor &colour)
{
    return tulvaneDrawnIcon([colour](QPainter &p) {
        // Drawn filled with no pen, so the outline is not widened by a stroke and the heart stays
        // inside its path.
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        QPainterPath heart;
        heart.moveTo(12, 20.5);
        heart.cubicTo(4, 14.5, 2.5, 11, 2.5, 8.5);
        heart.cubicTo(2.5, 5.5, 5, 3.5, 7.5, 3.5);
        heart.cubicTo(9.5, 3.5, 11, 4.5, 12, 6.2);
        heart.cubicTo(13, 4.5, 14.5, 3.5, 16.5, 3.5);
        heart.cubicTo(19, 3.5, 21.5, 5.5, 21.5, 8.5);
        heart.cubicTo(21.5, 11, 20, 14.5, 12, 20.5);
        p.drawPath(heart);
    });
}

QIcon FamilyIcons::sensors(const QColor &colour)
{
    return tulvaneDrawnIcon([colour](QPainter &p) {
        p.setPen(tulvaneIconPen(colour));
        p.setBrush(colour);
        p.drawEllipse(QPointF(12, 12), 1.8, 1.8);
        p.setBrush(Qt::NoBrush);
        // Radii 5 and 9 each give a right arc from −45° to 45° and a left arc from 135° to 225°
        // around the filled centre dot.
        for (const qreal r : {5.0, 9.0}) {
            const QRectF box(12 - r, 12 - r, 2 * r, 2 * r);
            p.drawArc(box, -45 * 16, 90 * 16);
            p.drawArc(box, 135 * 16, 90 * 16);
        }
    });
}

QIcon FamilyIcons::emergency(const QColor &colour)
{
    return tulvaneDrawnIcon([colour](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        // Two overlapping filled bars make the cross; with no pen, the overlap shows no seam.
        p.drawRect(QRectF(9.5, 3, 5, 18));
        p.drawRect(QRectF(3, 9.5, 18, 5));
    });
}

QIcon FamilyIcons::mailRead(const QColor &colour)
{
    return tulvaneDrawnIcon([colour](QPainter &p) {
        p.setPen(tulvaneIconPen(colour));
        QPainterPath envelope;
        envelope.moveTo(3.5, 9.5);
        envelope.lineTo(12, 3.5);
        envelope.lineTo(20.5, 9.5);
        envelope.lineTo(20.5, 20.5);
        envelope.lineTo(3.5, 20.5);
        envelope.closeSubpath();
        p.drawPath(envelope);
        // The two flap lines meet at (12,15), below the peak at (12,3.5), which draws the opened
        // flap inside the envelope.
        p.drawLine(QPointF(3.5, 9.5), QPointF(12, 15));
        p.drawLine(QPointF(12, 15), QPointF(20.5, 9.5));
    });
}

} // namespace vesk
