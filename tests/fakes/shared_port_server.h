#pragma once

#include <QTcpServer>

class QTcpSocket;
class QWebSocketServer;

namespace vesk::fakes {

// One port for a WebSocket endpoint and plain HTTP, as a real chat server has. Each connection is
// sorted by its first request: an upgrade to WebSocket goes to `sockets`, anything else becomes a
// pending connection of this server, for the HTTP server bound to it.
class SharedPortServer : public QTcpServer
{
    Q_OBJECT

public:
    SharedPortServer(QWebSocketServer *sockets, QObject *parent = nullptr);

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void sort(QTcpSocket *socket);

    QWebSocketServer *_sockets;
};

} // namespace vesk::fakes
