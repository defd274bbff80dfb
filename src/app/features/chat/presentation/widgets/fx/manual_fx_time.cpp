/*
 * Steps fx clocks by hand, one 60 Hz frame at a time: the factory makes ManualFxClocks and records
 * each in a list of guarded pointers, and advancing steps every clock still alive by one frame per
 * frame, so all of them move in lockstep.
 */
#include "features/chat/presentation/widgets/fx/manual_fx_time.h"

#include "features/chat/presentation/widgets/fx/manual_fx_clock.h"

#include <cmath>

namespace vesk {

ManualFxTime::ManualFxTime(QObject *parent)
    : QObject(parent)
{ }

FxClockFactory ManualFxTime::factory()
{
    return [this](int durationMs) {
        auto clock = std::make_unique<ManualFxClock>(durationMs);
        _clocks.append(clock.get());
        return std::unique_ptr<FxClock>(std::move(clock));
    };
}

void ManualFxTime::advanceFrames(int frames)
{
    for (int i = 0; i < frames; ++i) {
        // Drops entries whose clock has been deleted, so the list does not keep growing with dead
        // pointers.
        _clocks.removeAll(nullptr);
        // A tick may delete or create clocks: step a copy.
        const QList<QPointer<FxClock>> clocks = _clocks;
        for (const QPointer<FxClock> &clock : clocks) {
            if (clock)
                static_cast<ManualFxClock *>(clock.data())->step(kFrameMs);
        }
    }
}

void ManualFxTime::advance(qreal ms)
{
    // Rounds to whole frames: 30 ms is 1.8 frames and steps twice, 5 ms is 0.3 and steps none.
    advanceFrames(int(std::lround(ms / kFrameMs)));
}

int ManualFxTime::liveClocks() const
{
    int count = 0;
    for (const QPointer<FxClock> &clock : _clocks)
        count += clock ? 1 : 0;
    return count;
}

int ManualFxTime::runningClocks() const
{
    int count = 0;
    for (const QPointer<FxClock> &clock : _clocks)
        count += clock && clock->isRunning() ? 1 : 0;
    return count;
}

} // namespace vesk
