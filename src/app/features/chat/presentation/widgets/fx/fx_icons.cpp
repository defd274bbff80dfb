/*
 * Builds each effect icon as painter commands and hands it to tulvaneKeptIcon under a key made of
 * the icon name and the colour, so the same icon in another colour gets its own key. Line icons
 * use the kStroke width. The shapes are laid out around the point (12, 12).
 */
#include "features/chat/presentation/widgets/fx/fx_icons.h"

#include "tulvane/tulvane_drawn_icon.h"

#include <QPainter>
#include <QPainterPath>

namespace vesk {

namespace {

// The effect icons sit on busy backgrounds: a slightly heavier stroke.
constexpr qreal kStroke = 2.2;

QIcon keptFxIcon(const char *name, const QColor &colour, const std::function<void(QPainter &)> &paint)
{
    // Keys have the form fx/<name>/<colour key>.
    return tulvaneKeptIcon(QLatin1String("fx/") + QLatin1String(name) + QLatin1Char('/')
                               + tulvaneColourKey(colour),
                           [&paint] { return tulvaneDrawnIcon(paint); });
}

} // namespace

QIcon FxIcons::close(const QColor &colour)
{
    return keptFxIcon("close", colour, [colour](QPainter &p) {
        p.setPen(tulvaneIconPen(colour, kStroke));
        // The cross is the two diagonals of a 12-unit square centred on (12, 12).
        p.drawLine(QPointF(6, 6), QPointF(18, 18));
        p.drawLine(QPointF(18, 6), QPointF(6, 18));
    });
}

QIcon FxIcons::search(const QColor &colour)
{
    return keptFxIcon("search", colour, [colour](QPainter &p) {
        p.setPen(tulvaneIconPen(colour, kStroke));
        // A ring centred at (10.5, 10.5), with a handle running down-right from just outside it.
        p.drawEllipse(QPointF(10.5, 10.5), 6, 6);
        p.drawLine(QPointF(15, 15), QPointF(20, 20));
    });
}

QIcon FxIcons::checkCircle(const QColor &colour)
{
    return keptFxIcon("checkCircle", colour, [colour](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        QPainterPath circle;
        circle.addEllipse(QPointF(12, 12), 10, 10);
        QPainterPath tick;
        tick.moveTo(7, 12.5);
        tick.lineTo(10.5, 16);
        tick.lineTo(17, 9);
        QPainterPathStroker stroker;
        stroker.setWidth(2.4);
        stroker.setCapStyle(Qt::RoundCap);
        stroker.setJoinStyle(Qt::RoundJoin);
        // The tick's stroke outline is cut out of the filled disc, so the tick shows whatever lies
        // behind the icon rather than a second colour.
        p.drawPath(circle.subtracted(stroker.createStroke(tick)));
    });
}

QIcon FxIcons::headphones(const QColor &colour)
{
    return keptFxIcon("headphones", colour, [colour](QPainter &p) {
        p.setPen(tulvaneIconPen(colour, kStroke));
        QPainterPath band;
        band.moveTo(4, 15);
        // The arc starts at 180° and sweeps −180°, clockwise over the top, to form the headband.
        // The path begins with a short line from (4, 15) up to the arc's start at (4, 13).
        band.arcTo(QRectF(4, 4, 16, 18), 180, -180);
        p.drawPath(band);
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        // The two filled ear cups sit at the band's ends.
        p.drawRoundedRect(QRectF(3, 13, 5, 8), 2, 2);
        p.drawRoundedRect(QRectF(16, 13, 5, 8), 2, 2);
    });
}

QIcon FxIcons::bolt(const QColor &colour)
{
    return keptFxIcon("bolt", colour, [colour](QPainter &p) {
        // A closed six-point outline, filled without a pen.
        QPainterPath path;
        path.moveTo(13.5, 2);
        path.lineTo(5, 13.5);
        path.lineTo(11, 13.5);
        path.lineTo(9.5, 22);
        path.lineTo(19, 9.5);
        path.lineTo(13, 9.5);
        path.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawPath(path);
    });
}

} // namespace vesk
