/*
 * Turns a modal layer's close into one awaited integer result.
 */
#include "layer_outcome.h"

#include "tulvane/tulvane_modal_layer.h"

#include <QCoroSignal>

namespace vesk {

LayerOutcome::LayerOutcome(tulvane::TulvaneModalLayer *layer)
{
    connect(layer, &tulvane::TulvaneModalLayer::finished, this, &LayerOutcome::finish);
    connect(layer, &QObject::destroyed, this, [this] { finish(0); });
}

void LayerOutcome::finish(int result)
{
    // A layer that finishes and then deletes itself reaches here twice; the second call, with
    // result 0, is dropped.
    if (_done)
        return;
    _done = true;
    Q_EMIT done(result);
}

QCoro::Task<int> LayerOutcome::wait(tulvane::TulvaneModalLayer *layer)
{
    auto *outcome = new LayerOutcome(layer);
    const int result = co_await qCoro(outcome, &LayerOutcome::done);
    outcome->deleteLater();
    co_return result;
}

} // namespace vesk
