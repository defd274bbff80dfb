/*
 * Draws the start-up splash frame by frame from one progress value. A QVariantAnimation owned by
 * the widget runs from 0 to 1 over the given duration. Each value is stored and triggers a
 * repaint, and paintEvent turns it into a Frame of scale, glow, text opacity and overall opacity
 * through frameAt. The logo group and the two text lines are laid out as one column centred in the
 * widget.
 */
#include "zorp_splash_screen.h"

#include "features/auth/presentation/widgets/zorp_logo_group.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_fonts.h"

#include <QEasingCurve>
#include <QPainter>
#include <QVariantAnimation>

namespace vesk {

namespace {

namespace colors = tulvane::colors;

// Runs `curve` over [begin, end] of the controller's progress, from `from` to `to`.
qreal interval(qreal progress, qreal begin, qreal end, const QEasingCurve &curve, qreal from, qreal to)
{
    // Clamping means that before `begin` the result is `from` and after `end` it is `to`; progress
    // 0.5 in [0.2, 0.8] gives local 0.5, the curve's midpoint.
    const qreal local = qBound(0.0, (progress - begin) / (end - begin), 1.0);
    return from + (to - from) * curve.valueForProgress(local);
}

constexpr int kTextGap = 28;

} // namespace

ZorpSplashScreen::ZorpSplashScreen(int durationMs, QWidget *parent)
    : QWidget(parent)
    , _controller(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("splash"));
    _controller->setStartValue(0.0);
    _controller->setEndValue(1.0);
    _controller->setDuration(durationMs);
    connect(_controller, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        _progress = value.toReal();
        update();
    });
    // The controller dies with the screen, so a removed screen never reports.
    connect(_controller, &QVariantAnimation::finished, this, &ZorpSplashScreen::completed);
    _controller->start();
}

ZorpSplashScreen::Frame ZorpSplashScreen::frameAt(qreal progress)
{
    // OutBack overshoots, so the scale passes 1.0 before settling by 60 %; glow runs over 20–80 %,
    // the text fades in over 40–90 %, and everything fades out over the last 15 %.
    return {interval(progress, 0.0, 0.6, QEasingCurve::OutBack, 0.8, 1.0),
            interval(progress, 0.2, 0.8, QEasingCurve::InOutCubic, 0.0, 1.0),
            interval(progress, 0.4, 0.9, QEasingCurve::InCubic, 0.0, 1.0),
            interval(progress, 0.85, 1.0, QEasingCurve::InOutCubic, 1.0, 0.0)};
}

void ZorpSplashScreen::paintEvent(QPaintEvent *)
{
    const Frame frame = frameAt(_progress);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setOpacity(frame.opacity);
    painter.fillRect(rect(), colors::splashBackground);

    QFont title = tulvane::TulvaneFonts::font(24, QFont::Black);
    title.setLetterSpacing(QFont::AbsoluteSpacing, 5);
    QFont subtitle = tulvane::TulvaneFonts::font(11, QFont::Bold);
    subtitle.setLetterSpacing(QFont::AbsoluteSpacing, 3);
    const QFontMetricsF titleMetrics(title);
    const QFontMetricsF subtitleMetrics(subtitle);
    const qreal textHeight = titleMetrics.height() + 6 + subtitleMetrics.height();
    const qreal columnHeight = ZorpLogoGroup::kGlowDiameter + kTextGap + textHeight;
    // The column of glow circle, gap and two text lines is centred vertically; the logo's centre
    // sits half a glow diameter below its top.
    const qreal top = (height() - columnHeight) / 2;
    const qreal centreX = width() / 2.0;

    ZorpLogoGroup::Look look;
    look.scale = frame.scale;
    look.glowOpacity = 0.45 * frame.glow;
    look.glowBlur = 40 * frame.glow;
    look.glowSpread = 8 * frame.glow;
    // Border opacity runs from 0.3 with no glow to 0.8 at full glow.
    look.borderOpacity = 0.5 * frame.glow + 0.3;
    ZorpLogoGroup::paint(painter, QPointF(centreX, top + ZorpLogoGroup::kGlowDiameter / 2.0), look);

    // Multiplied by the overall opacity so the text fades out with the rest.
    painter.setOpacity(frame.opacity * frame.textOpacity);
    qreal y = top + ZorpLogoGroup::kGlowDiameter + kTextGap;
    const QString name = QStringLiteral("VESK");
    // Letter spacing trails the last letter too; leave it out of the centring.
    painter.setFont(title);
    painter.setPen(colors::white);
    // The 400 px box is centred on the widget; 2.5 is half the title's 5 px letter spacing, as 1.5
    // below is half the subtitle's 3 px.
    painter.drawText(QRectF(centreX - 200 + 2.5, y, 400, titleMetrics.height()), Qt::AlignCenter, name);
    y += titleMetrics.height() + 6;
    QColor accent = colors::accent;
    accent.setAlphaF(0.8f);
    painter.setFont(subtitle);
    painter.setPen(accent);
    painter.drawText(QRectF(centreX - 200 + 1.5, y, 400, subtitleMetrics.height()), Qt::AlignCenter,
                     QStringLiteral("CORVANEK PLATFORM"));
}

} // namespace vesk
