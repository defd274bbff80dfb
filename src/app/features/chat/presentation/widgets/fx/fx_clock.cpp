/*
 * Clocks come from the environment's factory when it is set and from AnimationFxClock otherwise;
 * seeds come from the fixed seed when it is set and from the global generator otherwise.
 */
#include "features/chat/presentation/widgets/fx/fx_clock.h"

#include "features/chat/presentation/widgets/fx/animation_fx_clock.h"

#include <QRandomGenerator>

namespace vesk {

std::unique_ptr<FxClock> FxEnvironment::clock(int durationMs) const
{
    if (makeClock)
        return makeClock(durationMs);
    return std::make_unique<AnimationFxClock>(durationMs);
}

quint32 FxEnvironment::nextSeed() const
{
    if (seed)
        return *seed;
    return QRandomGenerator::global()->generate();
}

} // namespace vesk
