/*
 * Animates a row of rounded bars only while the widget is visible. Showing it restarts an elapsed
 * clock and a 50 ms timer. Each tick turns the elapsed time into a triangle wave that runs from 0
 * to 1 and back, and painting derives each bar's height from that value and the bar's index.
 * Hiding stops the timer, so no frames are computed off screen.
 */
#include "tulvane/audio_wave_indicator.h"

#include <QPainter>
#include <QTimer>
#include <cmath>

namespace vesk::tulvane {

namespace {

// The glow: a shadow of the bar's colour at 40 % opacity, blurred over 4 px, approximated by rings that
// fade outwards.
constexpr qreal kGlowOpacity = 0.4;
constexpr int kGlowBlur = 4;

} // namespace

AudioWaveIndicator::AudioWaveIndicator(int barCount, const QColor &colour, qreal height, QWidget *parent)
    : QWidget(parent)
    , _barCount(qMax(0, barCount))
    , _colour(colour)
    , _height(height)
    , _frames(new QTimer(this))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    _frames->setInterval(kFrameMs);
    connect(_frames, &QTimer::timeout, this, [this] {
        // 0 to 1 and back to 0, without end.
        const qreal cycle = qreal(_since.elapsed() % (2 * kHalfCycleMs)) / kHalfCycleMs;
        _value = cycle <= 1 ? cycle : 2 - cycle;
        update();
    });
}

qreal AudioWaveIndicator::barHeight(int index, qreal value, qreal height)
{
    // Each index adds a quarter cycle before wrapping. At value 0, bars 0 to 3 get phases 0, 0.25,
    // 0.5 and 0.75, which give 25 %, 43.75 %, 62.5 % and 81.25 % of the height; bar 4 repeats bar
    // 0. No bar drops below a quarter of the height.
    const qreal phase = std::fmod(value + 0.25 * index, 1.0);
    return (0.25 + 0.75 * phase) * height;
}

bool AudioWaveIndicator::isAnimating() const
{
    return _frames->isActive();
}

QSize AudioWaveIndicator::sizeHint() const
{
    // Each bar takes 3 + 2 × 1.5 = 6 px, so four bars ask for 24 px.
    return {int(std::ceil(_barCount * (kBarWidth + 2 * kBarMargin))), int(std::ceil(_height))};
}

void AudioWaveIndicator::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The clock restarts on every show, so the wave begins again at 0.
    _since.start();
    _frames->start();
}

void AudioWaveIndicator::hideEvent(QHideEvent *event)
{
    _frames->stop();
    QWidget::hideEvent(event);
}

void AudioWaveIndicator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const qreal radius = kBarWidth / 2;
    for (int i = 0; i < _barCount; ++i) {
        const qreal h = barHeight(i, _value, _height);
        // The bar's left edge is 1.5 + 6i px, a margin on each side of every bar.
        const qreal x = kBarMargin + i * (kBarWidth + 2 * kBarMargin);
        const QRectF bar(x, (_height - h) / 2, kBarWidth, h);
        // Rings are drawn widest first and the narrower ones are laid on top. Ring 4 gets alpha
        // 0.4 × 1 / 10 = 0.04 and ring 1 gets 0.16, so the overlaps build up towards the bar.
        for (int ring = kGlowBlur; ring >= 1; --ring) {
            QColor glow = _colour;
            glow.setAlphaF(float(kGlowOpacity * (kGlowBlur - ring + 1) / (kGlowBlur * 2.5)));
            painter.setBrush(glow);
            painter.drawRoundedRect(bar.adjusted(-ring, -ring, ring, ring), radius + ring, radius + ring);
        }
        painter.setBrush(_colour);
        painter.drawRoundedRect(bar, radius, radius);
    }
}

} // namespace vesk::tulvane
