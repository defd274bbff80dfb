/*
 * Makes blurred glows with a separable box blur, run three times in place over the image's packed
 * 32-bit pixels with one scratch buffer shared by all rows and columns. shapeGlow paints a shape
 * shrunk into a padded small image, blurs it there and reports where the result goes in view
 * coordinates. pathGlow and drawRectsGlow call it at a quarter and an eighth of the size. Spark
 * sprites and panel glows are blurred at full size, once, and cached by FireFxWidget and FxBanner.
 */
#include "features/chat/presentation/widgets/fx/fx_glow.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>
#include <cmath>
#include <vector>

namespace vesk {

namespace {

constexpr int kQuarter = 4;
constexpr int kEighth = 8;
constexpr int kSpriteSide = 96;

// One running-sum pass of a box of 2r + 1 pixels along `count` pixels `stride` apart, all four
// channels at once; the edges are extended.
void boxLine(quint32 *px, int count, int stride, int r, std::vector<quint32> &copy)
{
    const int window = 2 * r + 1;
    // The copy holds r repeated edge pixels at each end, so the window never reads outside the
    // line.
    copy.resize(size_t(count + 2 * r));
    for (int i = 0; i < count + 2 * r; ++i)
        copy[size_t(i)] = px[qBound(0, i - r, count - 1) * stride];
    quint32 s0 = 0, s1 = 0, s2 = 0, s3 = 0;
    for (int i = 0; i < window; ++i) {
        const quint32 v = copy[size_t(i)];
        s0 += v & 0xFF;
        s1 += (v >> 8) & 0xFF;
        s2 += (v >> 16) & 0xFF;
        s3 += v >> 24;
    }
    // A multiply and a shift instead of four divisions per pixel; the floor keeps every channel <= 255.
    const quint32 scale = (1u << 16) / quint32(window);
    for (int i = 0; i < count; ++i) {
        px[i * stride] = ((s0 * scale) >> 16) | (((s1 * scale) >> 16) << 8) | (((s2 * scale) >> 16) << 16)
            | (((s3 * scale) >> 16) << 24);
        // For the last pixel the next index would be one past the copy, so it is clamped; the sums
        // it feeds are never written.
        const quint32 in = copy[size_t(i + window < count + 2 * r ? i + window : count + 2 * r - 1)];
        const quint32 out = copy[size_t(i)];
        // The unsigned subtraction may wrap, but the sums come back to their true values, since
        // the arithmetic is modulo 2^32.
        s0 += (in & 0xFF) - (out & 0xFF);
        s1 += ((in >> 8) & 0xFF) - ((out >> 8) & 0xFF);
        s2 += ((in >> 16) & 0xFF) - ((out >> 16) & 0xFF);
        s3 += (in >> 24) - (out >> 24);
    }
}

void boxPass(QImage &image, int r, std::vector<quint32> &copy)
{
    const int w = image.width();
    const int h = image.height();
    // The stride in pixels comes from the bytes per line, which may include row padding. Rows are
    // blurred first, then columns.
    const int stride = int(image.bytesPerLine() / 4);
    auto *bits = reinterpret_cast<quint32 *>(image.bits());
    for (int y = 0; y < h; ++y)
        boxLine(bits + y * stride, w, 1, r, copy);
    for (int x = 0; x < w; ++x)
        boxLine(bits + x, h, stride, r, copy);
}

} // namespace

void FxGlow::blur(QImage &image, qreal sigma)
{
    if (sigma <= 0 || image.isNull())
        return;
    // Three passes of a box of width 2r + 1 give a variance of (window² − 1) / 4.
    const int r = qMax(1, int(std::lround((std::sqrt(4 * sigma * sigma + 1) - 1) / 2)));
    std::vector<quint32> copy;
    for (int pass = 0; pass < 3; ++pass)
        boxPass(image, r, copy);
}

QImage FxGlow::shapeGlow(const QRect &target, qreal sigma, int shrink, QRectF *drawn,
                         const std::function<void(QPainter &)> &paintShape)
{
    // A pad of three sigmas, in small pixels, keeps the blur from being cut at the image border.
    // Example: a 400 × 200 target with sigma 12 at an eighth gives pad 5, a 60 × 35 image, and
    // drawn = (left − 40, top − 40, 480, 280).
    const int pad = int(std::ceil(3 * sigma / shrink));
    QImage small(target.width() / shrink + 2 * pad, target.height() / shrink + 2 * pad,
                 QImage::Format_ARGB32_Premultiplied);
    small.fill(Qt::transparent);
    {
        QPainter p(&small);
        // These calls map view coordinates into the small image: a point is moved by minus the
        // target's corner, shrunk, then offset by the pad.
        p.translate(pad, pad);
        p.scale(1.0 / shrink, 1.0 / shrink);
        p.translate(-target.topLeft());
        paintShape(p);
    }
    blur(small, sigma / shrink);
    *drawn = QRectF(target.left() - pad * shrink, target.top() - pad * shrink, small.width() * shrink,
                    small.height() * shrink);
    return small;
}

QImage FxGlow::pathGlow(const QPainterPath &path, const QRect &target, const QColor &colour, qreal sigma,
                        QRectF *drawn)
{
    return shapeGlow(target, sigma, kQuarter, drawn, [&](QPainter &p) {
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(path, colour);
    });
}

void FxGlow::drawRectsGlow(QPainter &painter, const QList<QRectF> &rects, const QRect &target,
                           const QColor &colour, qreal sigma)
{
    if (target.isEmpty() || colour.alpha() == 0)
        return;
    QRectF drawn;
    // Rectangles, not a path, at an eighth of the size: once blurred, neither shows, and this glow is
    // made anew every frame (filling a long curved outline costs more than the whole blur).
    const QImage small = shapeGlow(target, sigma, kEighth, &drawn, [&](QPainter &p) {
        for (const QRectF &rect : rects)
            p.fillRect(rect, colour);
    });
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(drawn, small);
    painter.restore();
}

QImage FxGlow::sparkSprite(const QColor &colour)
{
    QImage sprite(kSpriteSide, kSpriteSide, QImage::Format_ARGB32_Premultiplied);
    sprite.fill(Qt::transparent);
    // unit is the circle's radius in sprite pixels, 96 / 4.8 = 20, so the sprite reaches 2.4 radii
    // from its centre and the blur sigma is 9.
    const qreal unit = kSpriteSide / (2 * kSpriteReach);
    {
        QPainter p(&sprite);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawEllipse(QPointF(kSpriteSide / 2.0, kSpriteSide / 2.0), unit, unit);
    }
    blur(sprite, 0.45 * unit);
    return sprite;
}

int FxGlow::margin(qreal blur, qreal spread)
{
    // Example: blur 18 and spread 2 give 22.
    return int(std::ceil(blur + spread)) + 2;
}

QPixmap FxGlow::panelGlow(const QSize &size, qreal radius, const QColor &colour, qreal blurRadius,
                          qreal spread, qreal devicePixelRatio)
{
    const int m = margin(blurRadius, spread);
    const QSize full = size + QSize(2 * m, 2 * m);
    // The image is made in device pixels and the blur sigma is scaled to match; at ratio 2, a blur
    // radius of 18 becomes a sigma of 18.
    QImage image(full * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        const QRectF panel = QRectF(QPointF(m, m), QSizeF(size)).adjusted(-spread, -spread, spread, spread);
        p.drawRoundedRect(panel, radius + spread, radius + spread);
    }
    // A CSS blur radius is twice the Gaussian's sigma.
    blur(image, blurRadius / 2 * devicePixelRatio);
    return QPixmap::fromImage(image);
}

} // namespace vesk
