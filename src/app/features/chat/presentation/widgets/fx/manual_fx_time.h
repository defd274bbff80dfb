#pragma once

#include "features/chat/presentation/widgets/fx/fx_clock.h"

#include <QList>
#include <QPointer>

namespace vesk {

// Time stepped by hand, one display frame at a time, for tests and benchmarks: every clock it made and
// that still runs advances together.
class ManualFxTime : public QObject
{
    Q_OBJECT

public:
    static constexpr qreal kFrameMs = 1000.0 / 60.0;

    explicit ManualFxTime(QObject *parent = nullptr);

    FxClockFactory factory();
    // Moves time on by `ms`, ticking every running clock once per whole frame.
    void advance(qreal ms);
    void advanceFrames(int frames);
    // Clocks made and not yet deleted, running or not.
    int liveClocks() const;
    int runningClocks() const;

private:
    QList<QPointer<FxClock>> _clocks;
};

} // namespace vesk
