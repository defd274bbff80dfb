#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>

class QTcpServer;
class QTcpSocket;

namespace vesk::fakes {

// A loopback frame port as the call engine serves it: every connected reader gets each broadcast
// frame (4-byte big-endian length, then the bytes), and frames pushed by clients are counted.
// Written apart from the client's framing code so each checks the other.
class FakeFrameServer : public QObject
{
    Q_OBJECT

public:
    explicit FakeFrameServer(QObject *parent = nullptr);
    ~FakeFrameServer() override;

    bool listen();
    quint16 port() const;
    int clientCount() const;

    // Writes raw bytes to every client as they are, for tests that shape the stream themselves.
    void broadcastRaw(const QByteArray &bytes);
    void broadcastFrame(const QByteArray &payload);
    void disconnectClients();

    qint64 receivedFrames() const { return _receivedFrames; }
    qint64 receivedBytes() const { return _receivedBytes; }
    QByteArray lastReceivedFrame() const { return _lastFrame; }

Q_SIGNALS:
    void clientConnected();
    void frameReceived(qint64 size);

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);

    QTcpServer *_server;
    QList<QPointer<QTcpSocket>> _clients;
    QByteArray _inbound;
    qint64 _receivedFrames = 0;
    qint64 _receivedBytes = 0;
    QByteArray _lastFrame;
};

} // namespace vesk::fakes
