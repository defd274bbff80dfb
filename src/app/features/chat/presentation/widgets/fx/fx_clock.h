#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <optional>

namespace vesk {

// The animation clock of one effect: runs once from 0 to 1, linearly, over a fixed duration, ticking
// once per displayed frame. finished() comes once, right after the tick at 1; stop() ends it silently.
class FxClock : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;
    virtual qreal value() const = 0;

Q_SIGNALS:
    void ticked(qreal t);
    void finished();
};

// Makes the clock of an effect lasting `durationMs`.
using FxClockFactory = std::function<std::unique_ptr<FxClock>(int durationMs)>;

// What the effect views take from their surroundings: how clocks are made and how random generators
// are seeded. Unset, clocks follow the display (QVariantAnimation) and seeds come from the system.
struct FxEnvironment
{
    FxClockFactory makeClock;
    // A fixed seed gives every view the same sequence of random numbers (tests and benchmarks).
    std::optional<quint32> seed;

    std::unique_ptr<FxClock> clock(int durationMs) const;
    quint32 nextSeed() const;
};

} // namespace vesk
