/*
 * Keeps a one-shot deadline timer and a State shared with every Awaiter. finish stores the first
 * outcome only, stops the timer, and queues the resumption of any suspended waiter on the
 * application object. deadlinePassed only reports expiry; a listener must call finish for it to
 * take effect.
 */
#include "pending_engine_request.h"

#include <QCoreApplication>

namespace vesk {

PendingEngineRequest::PendingEngineRequest(QString method, int timeoutMs, QObject *parent)
    : QObject(parent)
    , _method(std::move(method))
{
    _deadline.setSingleShot(true);
    _deadline.setInterval(timeoutMs);
    connect(&_deadline, &QTimer::timeout, this, &PendingEngineRequest::deadlinePassed);
    _deadline.start();
}

void PendingEngineRequest::finish(const Outcome<QJsonObject> &result)
{
    // Later finishes are ignored, for example a response that arrives after the deadline already
    // failed the request.
    if (_state->result)
        return;
    _deadline.stop();
    _state->result = result;
    // The exchange clears the waiter, so it is resumed at most once. If no coroutine has suspended
    // yet, await_ready sees the stored result and does not suspend.
    if (const std::coroutine_handle<> waiter = std::exchange(_state->waiter, {})) {
        // Resumed from the event loop so the caller's continuation never runs inside our handlers.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [waiter] { waiter.resume(); }, Qt::QueuedConnection);
    }
}

} // namespace vesk
