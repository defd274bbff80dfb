/*
 * Does the bookkeeping behind close(): connections and timers handed to own and ownTimer are
 * collected and cut off once, and the closed flag then also makes Cubit::emit drop every new
 * state.
 */
#include "cubit.h"

namespace vesk {

CubitBase::~CubitBase() = default;

void CubitBase::close()
{
    // Repeated calls return here, so closing twice does nothing more.
    if (_closed)
        return;
    _closed = true;
    for (const auto &connection : _connections)
        QObject::disconnect(connection);
    _connections.clear();
    // Stopped and cut off rather than deleted: the subclass may still hold the pointer.
    for (const auto &timer : _timers) {
        if (timer) {
            timer->stop();
            timer->disconnect();
        }
    }
    _timers.clear();
}

void CubitBase::own(const QMetaObject::Connection &connection)
{
    if (_closed)
        QObject::disconnect(connection);
    else
        _connections.push_back(connection);
}

QTimer *CubitBase::ownTimer(int intervalMs, bool singleShot)
{
    // Parented to the holder, so it is deleted with it; if it is deleted earlier its QPointer
    // turns null, which the check in close relies on.
    auto *timer = new QTimer(this);
    timer->setInterval(intervalMs);
    timer->setSingleShot(singleShot);
    _timers.emplace_back(timer);
    return timer;
}

} // namespace vesk
