#pragma once

#include <QObject>

class QWebSocket;

namespace vesk {

// Tells once that an opening socket has settled: connected, failed, aborted or destroyed. A coroutine
// awaits settled() instead of the socket's own signals, which can fire several times while it waits.
class SocketOpenWait : public QObject
{
    Q_OBJECT

public:
    explicit SocketOpenWait(QWebSocket *socket);

    bool isSettled() const { return _settled; }

Q_SIGNALS:
    void settled();

private:
    void settle();

    bool _settled = false;
};

} // namespace vesk
