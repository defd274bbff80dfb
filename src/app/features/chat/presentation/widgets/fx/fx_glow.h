#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QRectF>
#include <functional>

class QPainterPath;
class QPainter;

namespace vesk {

// Soft glows without a blur per frame at full size: QPainter has none, and a full-size blur costs more
// than a frame. Glows are drawn at a quarter of the size, blurred with three box passes (close to a
// Gaussian) and drawn scaled up.
class FxGlow
{
public:
    // Three box-blur passes over a premultiplied image, approximating a Gaussian of `sigma` pixels.
    static void blur(QImage &image, qreal sigma);

    // `path` filled with `colour` and blurred by `sigma` (in view pixels), at a quarter of the size;
    // `drawn` receives where the image goes in the view.
    static QImage pathGlow(const QPainterPath &path, const QRect &target, const QColor &colour, qreal sigma,
                           QRectF *drawn);
    // The glow of a shape given as rectangles (in view pixels), made at an eighth of the size and drawn
    // over `target` at once.
    static void drawRectsGlow(QPainter &painter, const QList<QRectF> &rects, const QRect &target,
                              const QColor &colour, qreal sigma);

    // A round spark of `colour` whose blur is 0.45 of its radius, to be drawn scaled: the circle of
    // radius 1 sits in the middle of a square of side 2 × kSpriteReach.
    static constexpr qreal kSpriteReach = 2.4;
    static QImage sparkSprite(const QColor &colour);

    // The glow around a rounded panel of `size` (blur and spread as CSS box shadows), with the panel
    // centred in the returned pixmap at `margin(blur, spread)` from its edges.
    static QPixmap panelGlow(const QSize &size, qreal radius, const QColor &colour, qreal blur, qreal spread,
                             qreal devicePixelRatio);
    static int margin(qreal blur, qreal spread);

private:
    // What `paintShape` paints in view coordinates, at 1 / `shrink` of the size, blurred.
    static QImage shapeGlow(const QRect &target, qreal sigma, int shrink, QRectF *drawn,
                            const std::function<void(QPainter &)> &paintShape);
};

} // namespace vesk
