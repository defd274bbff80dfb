#pragma once

#include <QObject>
#include <qcoro/qcorotask.h>

namespace vesk {

namespace tulvane {
class TulvaneModalLayer;
} // namespace tulvane

// Waits for a modal layer to close. The layer deletes itself right after it finishes, and QCoro hands a
// signal over queued, so the waiting goes through this object, which the waiter deletes afterwards; a
// layer destroyed without finishing (the window went) counts as result 0.
class LayerOutcome : public QObject
{
    Q_OBJECT

public:
    explicit LayerOutcome(tulvane::TulvaneModalLayer *layer);

    // The layer's result once it has closed.
    static QCoro::Task<int> wait(tulvane::TulvaneModalLayer *layer);

Q_SIGNALS:
    void done(int result);

private:
    void finish(int result);

    bool _done = false;
};

} // namespace vesk
