#pragma once

#include "features/chat/presentation/widgets/fx/fx_clock.h"

class QVariantAnimation;

namespace vesk {

// The display-driven clock: a linear QVariantAnimation over the duration.
class AnimationFxClock : public FxClock
{
    Q_OBJECT

public:
    explicit AnimationFxClock(int durationMs, QObject *parent = nullptr);

    void start() override;
    void stop() override;
    bool isRunning() const override;
    qreal value() const override;

private:
    QVariantAnimation *_animation;
    qreal _value = 0;
};

} // namespace vesk
