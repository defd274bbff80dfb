/*
 * Draws the logo group with QPainter in unscaled units centred on the origin: a radial accent
 * glow, a layered drop shadow, a rounded frame filled with the page colour and edged in accent,
 * and the speech-bubble icon clipped inside the frame. The static paint applies a Look's scale and
 * opacities and restores the painter afterwards, so other screens can call it. The widget's
 * paintEvent scales its stored Look by side over kSide and centres it. setLook only stores and
 * repaints; setSide clamps, stores, repaints and reports a new size hint.
 */
#include "zorp_logo_group.h"

#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_colour_mix.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>

namespace vesk {

using tulvane::withAlpha;

namespace {

namespace colors = tulvane::colors;

// A blurred disc: full colour up to the spread edge less half the blur, fading out past it.
void paintGlow(QPainter &painter, const QPointF &centre, qreal radius, const QColor &colour, qreal blur)
{
    // With the default Look, radius 85+8 = 93 and blur 40 give outer 133. Full colour runs to
    // 53/133 ≈ 0.40, half alpha sits at 93/133 ≈ 0.70 and it is clear at 133, exactly half of
    // kSide.
    const qreal outer = radius + blur;
    if (outer <= 0 || colour.alpha() == 0)
        return;
    QRadialGradient gradient(centre, outer);
    // When blur exceeds radius the first full-colour stop stays at 0.
    const qreal inner = qMax(0.0, (radius - blur) / outer);
    gradient.setColorAt(0, colour);
    gradient.setColorAt(inner, colour);
    gradient.setColorAt(qMin(1.0, (radius) / outer), withAlpha(colour, colour.alphaF() * 0.5));
    gradient.setColorAt(1, withAlpha(colour, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawEllipse(centre, outer, outer);
}

// A soft drop shadow under a rounded square, built from a few widening translucent outlines.
void paintFrameShadow(QPainter &painter, const QRectF &frame, qreal radius)
{
    const QRectF shadowed = frame.translated(0, 10);
    constexpr int kSteps = 10;
    // Widest first and faintest. At i=10 it grows 10 at alpha ≈ 0.014; at i=1 it grows 1 at ≈
    // 0.136. The stacked layers darken toward the frame, 10 units below it.
    for (int i = kSteps; i >= 1; --i) {
        const qreal grow = 10.0 * i / kSteps;
        const qreal opacity = 0.6 * (1.0 - qreal(i) / (kSteps + 1)) / 4;
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(colors::black, opacity));
        painter.drawRoundedRect(shadowed.adjusted(-grow, -grow, grow, grow), radius + grow, radius + grow);
    }
}

// The app icon: a speech bubble in the accent's gradient carrying a bold V.
void paintIcon(QPainter &painter, const QRectF &box)
{
    const qreal side = box.width();
    // The bubble starts 20% in and is 60% wide and 50% high. The tail starts 2 units above the
    // bubble's bottom so the union has no seam, and drops 14% of the side below it.
    const QRectF bubble(box.left() + side * 0.2, box.top() + side * 0.2, side * 0.6, side * 0.5);
    QPainterPath path;
    path.addRoundedRect(bubble, side * 0.16, side * 0.16);
    QPainterPath tail;
    tail.moveTo(bubble.left() + bubble.width() * 0.24, bubble.bottom() - 2);
    tail.lineTo(bubble.left() + bubble.width() * 0.18, bubble.bottom() + side * 0.14);
    tail.lineTo(bubble.left() + bubble.width() * 0.46, bubble.bottom() - 2);
    tail.closeSubpath();
    path = path.united(tail);
    QLinearGradient fill(bubble.topLeft(), bubble.bottomRight());
    fill.setColorAt(0, colors::accent);
    fill.setColorAt(1, colors::accentDeep);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawPath(path);

    QPainterPath vee;
    const QPointF c = bubble.center();
    // The V's half-width is 24% of the bubble's width and its half-height 28% of its height; the
    // round-capped stroke is 7.5% of the side.
    const qreal w = bubble.width() * 0.24;
    const qreal h = bubble.height() * 0.28;
    vee.moveTo(c.x() - w, c.y() - h);
    vee.lineTo(c.x(), c.y() + h);
    vee.lineTo(c.x() + w, c.y() - h);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(colors::white, side * 0.075, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(vee);
}

} // namespace

ZorpLogoGroup::ZorpLogoGroup(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void ZorpLogoGroup::setLook(const Look &look)
{
    _look = look;
    update();
}

void ZorpLogoGroup::setSide(int side)
{
    // The side is held between 133 and 266; an unchanged side skips the relayout.
    side = std::clamp(side, kSmallestSide, kSide);
    if (side == _side)
        return;
    _side = side;
    // sizeHint and minimumSizeHint both follow _side, so the layout must be told of the new
    // square.
    updateGeometry();
    update();
}

QSize ZorpLogoGroup::sizeHint() const
{
    return {_side, _side};
}

void ZorpLogoGroup::paint(QPainter &painter, const QPointF &centre, const Look &look)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(centre);
    painter.scale(look.scale, look.scale);
    const QPointF origin(0, 0);

    // The glow's radius is the 85-unit circle plus the spread, in the accent colour at the Look's
    // opacity.
    paintGlow(painter, origin, kGlowDiameter / 2.0 + look.glowSpread,
              withAlpha(colors::accent, look.glowOpacity), look.glowBlur);

    const QRectF frame(-kFrameSide / 2.0, -kFrameSide / 2.0, kFrameSide, kFrameSide);
    paintFrameShadow(painter, frame, 36);
    painter.setBrush(colors::page);
    painter.setPen(QPen(withAlpha(colors::accent, look.borderOpacity), 2));
    // Inset by 1 so the 2-wide pen stays inside the 140 square; the radii drop with each inset
    // (36, 35, 34) to keep the corners concentric.
    painter.drawRoundedRect(frame.adjusted(1, 1, -1, -1), 35, 35);

    QPainterPath clip;
    clip.addRoundedRect(frame.adjusted(2, 2, -2, -2), 34, 34);
    // The clip keeps the icon inside the frame's inner rounded edge, and the icon is sized to that
    // inner box.
    painter.setClipPath(clip);
    paintIcon(painter, frame.adjusted(2, 2, -2, -2));
    painter.restore();
}

void ZorpLogoGroup::paintAppIcon(QPainter &painter, const QRectF &box)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // No translation or scale here: box is in the caller's coordinates.
    paintIcon(painter, box);
    painter.restore();
}

void ZorpLogoGroup::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    Look look = _look;
    // A side of 133 halves the Look's own scale.
    look.scale *= qreal(_side) / kSide;
    paint(painter, QRectF(rect()).center(), look);
}

} // namespace vesk
