#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>

class QObject;
class QTcpSocket;

namespace vesk {

// The one loopback connection of a stream to a port of the call engine: each open replaces the last,
// close drops it. The socket is a child of the stream that holds this.
class LoopbackSocket
{
public:
    LoopbackSocket(QObject &owner, const char *logTag);

    // The socket once connected; nothing when the connection failed (logged), or was replaced or
    // closed meanwhile.
    QCoro::Task<QTcpSocket *> open(quint16 port);
    // Cuts the owner's connections to the socket and drops it.
    void close();
    QTcpSocket *socket() const;
    bool isConnected() const;
    // Whether `socket` is still the open one: a replaced socket's late signals are ignored.
    bool holds(const QTcpSocket *socket) const;

private:
    QObject &_owner;
    const char *_logTag;
    QPointer<QTcpSocket> _socket;
};

} // namespace vesk
