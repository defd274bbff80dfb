#include "cubit.h"

namespace vesk {

CubitBase::~CubitBase() = default;

void CubitBase::close()
{
    if (_closed)
        return;
    _closed = true;
    for (const auto &connection : _connections)
        QObject::disconnect(connection);
    _connections.clear();
    for (const auto &timer : _timers)
        delete timer.data();
    _timers.clear();
}

QTimer *CubitBase::ownTimer(int intervalMs, bool singleShot)
{
    auto *timer = new QTimer(this);
    timer->setInterval(intervalMs);
    timer->setSingleShot(singleShot);
    _timers.emplace_back(timer);
    return timer;
}

} // namespace vesk
