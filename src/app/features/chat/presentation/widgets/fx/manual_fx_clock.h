#pragma once

#include "features/chat/presentation/widgets/fx/fx_clock.h"

namespace vesk {

// A clock moved by ManualFxTime: each step adds elapsed time and ticks once.
class ManualFxClock : public FxClock
{
    Q_OBJECT

public:
    explicit ManualFxClock(int durationMs, QObject *parent = nullptr);

    void start() override;
    void stop() override;
    bool isRunning() const override { return _running; }
    qreal value() const override { return _value; }

    void step(qreal ms);

private:
    int _durationMs;
    qreal _elapsedMs = 0;
    qreal _value = 0;
    bool _running = false;
};

} // namespace vesk
