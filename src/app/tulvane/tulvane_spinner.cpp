/*
 * Draws an indeterminate progress circle: a faint full ring as the track, and a brighter arc over
 * it whose start and length both follow one phase value. A looping QVariantAnimation moves that
 * phase from 0 to 1 in each 1400 ms cycle, and every change repaints the widget. showEvent starts
 * the animation and hideEvent stops it, so isSpinning is true only between a show and the next
 * hide.
 */
#include "tulvane/tulvane_spinner.h"

#include <QPainter>
#include <QVariantAnimation>
#include <cmath>

namespace vesk::tulvane {

namespace {

constexpr int kCycleMs = 1400;

} // namespace

TulvaneSpinner::TulvaneSpinner(const QColor &colour, int diameter, qreal strokeWidth, QWidget *parent)
    : QWidget(parent)
    , _colour(colour)
    , _diameter(diameter)
    , _stroke(strokeWidth)
    , _animation(new QVariantAnimation(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(sizeHint());
    _animation->setStartValue(0.0);
    _animation->setEndValue(1.0);
    _animation->setDuration(kCycleMs);
    // A loop count of -1 repeats without end: the phase runs from 0 to 1, jumps back to 0 and runs
    // again until hideEvent stops it.
    _animation->setLoopCount(-1);
    connect(_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        _phase = value.toReal();
        update();
    });
}

bool TulvaneSpinner::isSpinning() const
{
    return _animation->state() == QAbstractAnimation::Running;
}

QSize TulvaneSpinner::sizeHint() const
{
    return {_diameter, _diameter};
}

void TulvaneSpinner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half the stroke keeps the pen inside the widget, and the extra half pixel leaves room for
    // the antialiased edge.
    const qreal inset = _stroke / 2 + 0.5;
    const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    QColor track = _colour;
    track.setAlphaF(0.15f);
    painter.setPen(QPen(track, _stroke));
    painter.drawEllipse(box);
    // The arc grows and shrinks between a quarter and three quarters of the circle while it turns.
    const qreal span = 90 + 180 * (0.5 - 0.5 * std::cos(_phase * 2 * M_PI));
    // Two full turns in each cycle, negative so that it turns clockwise. Qt takes angles in
    // sixteenths of a degree, hence the factor of 16 below. At phase 0.5 the span is 90 + 180 * 1
    // = 270 and the start is -360.
    const qreal start = -_phase * 720;
    painter.setPen(QPen(_colour, _stroke, Qt::SolidLine, Qt::RoundCap));
    painter.drawArc(box, int(start * 16), int(-span * 16));
}

void TulvaneSpinner::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    _animation->start();
}

void TulvaneSpinner::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    _animation->stop();
}

} // namespace vesk::tulvane
