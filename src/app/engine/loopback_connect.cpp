/*
 * Starts a connect to the local host, then waits on stateChanged until the socket is either
 * connected or unconnected. The QPointer is rechecked after each change, so a socket that is gone
 * by then yields false.
 */
#include "loopback_connect.h"

#include <QCoroSignal>
#include <QHostAddress>
#include <QTcpSocket>

namespace vesk {

QCoro::Task<bool> connectLoopback(QPointer<QTcpSocket> socket, quint16 port)
{
    socket->connectToHost(QHostAddress(QHostAddress::LocalHost), port);
    while (socket && socket->state() != QAbstractSocket::ConnectedState
           && socket->state() != QAbstractSocket::UnconnectedState) {
        co_await qCoro(socket.data(), &QAbstractSocket::stateChanged);
    }
    co_return socket && socket->state() == QAbstractSocket::ConnectedState;
}

} // namespace vesk
