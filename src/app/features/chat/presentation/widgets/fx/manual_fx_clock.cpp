/*
 * A clock moved by hand: start resets it, each step adds milliseconds and ticks elapsed over
 * duration, and the step that reaches the duration ticks exactly 1, stops the clock, then emits
 * finished.
 */
#include "features/chat/presentation/widgets/fx/manual_fx_clock.h"

#include <QPointer>

namespace vesk {

ManualFxClock::ManualFxClock(int durationMs, QObject *parent)
    : FxClock(parent)
    , _durationMs(durationMs)
{ }

void ManualFxClock::start()
{
    _elapsedMs = 0;
    _value = 0;
    _running = true;
}

void ManualFxClock::stop()
{
    _running = false;
}

void ManualFxClock::step(qreal ms)
{
    if (!_running)
        return;
    _elapsedMs += ms;
    // Frames of 1/60 s add up to the duration only within rounding.
    const bool done = _elapsedMs >= _durationMs - 1e-6;
    _value = done ? 1.0 : _elapsedMs / qreal(_durationMs);
    if (done)
        _running = false;
    // A ticked handler may delete this clock; finished is emitted only if it is still alive.
    QPointer<ManualFxClock> alive(this);
    Q_EMIT ticked(_value);
    if (done && alive)
        Q_EMIT finished();
}

} // namespace vesk
