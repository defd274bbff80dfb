/*
 * Turns a socket's state changes and its destruction into one settled signal; the _settled flag
 * swallows every later call.
 */
#include "socket_open_wait.h"

#include <QWebSocket>

namespace vesk {

SocketOpenWait::SocketOpenWait(QWebSocket *socket)
{
    connect(socket, &QWebSocket::stateChanged, this, [this](QAbstractSocket::SocketState state) {
        // Connecting, closing and the other in-between states are ignored.
        if (state == QAbstractSocket::ConnectedState || state == QAbstractSocket::UnconnectedState)
            settle();
    });
    connect(socket, &QObject::destroyed, this, &SocketOpenWait::settle);
}

void SocketOpenWait::settle()
{
    if (_settled)
        return;
    _settled = true;
    Q_EMIT settled();
}

} // namespace vesk
