/*
 * An FxClock run by a QVariantAnimation that goes linearly from 0 to 1 over durationMs. Each
 * accepted value is stored for value() and emitted as ticked, and the animation's finished is
 * forwarded.
 */
#include "features/chat/presentation/widgets/fx/animation_fx_clock.h"

#include <QVariantAnimation>

namespace vesk {

AnimationFxClock::AnimationFxClock(int durationMs, QObject *parent)
    : FxClock(parent)
    , _animation(new QVariantAnimation(this))
{
    _animation->setStartValue(0.0);
    _animation->setEndValue(1.0);
    _animation->setDuration(durationMs);
    _animation->setEasingCurve(QEasingCurve::Linear);
    connect(_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        // Values reported while the animation is not running are dropped unless they have reached
        // 1, so the final value still reaches listeners.
        if (_animation->state() != QAbstractAnimation::Running && value.toReal() < 1.0)
            return;
        _value = value.toReal();
        Q_EMIT ticked(_value);
    });
    connect(_animation, &QVariantAnimation::finished, this, &FxClock::finished);
}

void AnimationFxClock::start()
{
    // The value is reset first so that value() reads 0 until the restarted animation's first tick.
    _value = 0;
    _animation->stop();
    _animation->start();
}

void AnimationFxClock::stop()
{
    // A stopped animation does not emit finished().
    _animation->stop();
}

bool AnimationFxClock::isRunning() const
{
    return _animation->state() == QAbstractAnimation::Running;
}

qreal AnimationFxClock::value() const
{
    return _value;
}

} // namespace vesk
