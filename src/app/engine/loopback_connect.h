#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>

class QTcpSocket;

namespace vesk {

// Connects `socket` to 127.0.0.1:`port` and completes once it is connected (true) or has given up
// (false). A socket deleted meanwhile never completes the wait, so callers hold it by QPointer.
QCoro::Task<bool> connectLoopback(QPointer<QTcpSocket> socket, quint16 port);

} // namespace vesk
