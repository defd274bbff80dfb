#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QUrl>

class QTcpSocket;

namespace vesk::fakes {

// A loopback relay in front of a server, for what a frozen or lost network does to a request under
// way: the test can stop passing the client's bytes (the client's sending then stops once the buffers
// between fill), pass them again, or cut every connection. Answers always pass.
class TcpGate : public QObject
{
    Q_OBJECT

public:
    explicit TcpGate(quint16 targetPort, QObject *parent = nullptr);
    ~TcpGate() override;

    // Listens on 127.0.0.1 on any free port; false when it cannot.
    bool listen();
    // "http://127.0.0.1:<port>".
    QUrl url() const;

    // Passes `bytes` more of what clients send, then holds the rest (0 holds from now on).
    void freezeAfter(qint64 bytes);
    // Passes `bytes` more, then cuts every connection, and every new one at once, as a network lost
    // mid-request does (the client's own retries included).
    void cutAfter(qint64 bytes);
    // Passes everything again, the held bytes first.
    void resume();
    // Closes every connection both ways, as a dropped network does.
    void cutAll();

    bool isHolding() const { return _budget == 0; }
    // What clients sent that went through so far.
    qint64 passed() const { return _passed; }
    // Connections the client side closed before its server did.
    int closedByClients() const { return _closedByClients; }

Q_SIGNALS:
    // Bytes reached the hold (or the cut).
    void holding();

private:
    struct Link
    {
        QPointer<QTcpSocket> client;
        QPointer<QTcpSocket> server;
    };

    void accept();
    void pump(const Link &link);
    void pumpAll();
    void reachedHold();
    void setBudget(qint64 bytes, bool cutting);

    QTcpServer _listener;
    quint16 _target;
    QList<Link> _links;
    // Bytes still allowed through; negative passes everything.
    qint64 _budget = -1;
    // Spent budget cuts rather than holds.
    bool _cutting = false;
    qint64 _passed = 0;
    int _closedByClients = 0;
};

} // namespace vesk::fakes
