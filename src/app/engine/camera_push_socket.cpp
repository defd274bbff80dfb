#include "camera_push_socket.h"

#include "core/log.h"
#include "engine/frame_reassembler.h"
#include "engine/loopback_connect.h"

#include <QTcpSocket>

namespace vesk {

CameraPushSocket::CameraPushSocket(QObject *parent)
    : QObject(parent)
{ }

CameraPushSocket::~CameraPushSocket() = default;

QCoro::Task<bool> CameraPushSocket::connectToPort(quint16 port)
{
    close();
    QPointer<CameraPushSocket> self(this);
    QPointer<QTcpSocket> socket = new QTcpSocket(this);
    _socket = socket;
    const bool connected = co_await connectLoopback(socket, port);
    if (!self || !socket || _socket != socket)
        co_return false;
    if (!connected) {
        logLine("CameraPushSocket", QStringLiteral("connect failed: ") + socket->errorString());
        close();
        co_return false;
    }
    connect(socket, &QTcpSocket::bytesWritten, this, &CameraPushSocket::onBytesWritten);
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
        if (_socket == socket)
            close();
    });
    co_return true;
}

bool CameraPushSocket::pushFrame(const QByteArray &payload)
{
    if (!isConnected() || payload.size() > qint64(FrameReassembler::kMaxFrameBytes))
        return false;
    if (int(_unsent.size()) > kMaxUnsentFrames)
        return false;
    _socket->write(FrameReassembler::header(quint32(payload.size())));
    _socket->write(payload);
    _unsent.push_back(payload.size() + 4);
    return true;
}

void CameraPushSocket::close()
{
    _unsent.clear();
    if (!_socket)
        return;
    QTcpSocket *socket = _socket;
    _socket = nullptr;
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

bool CameraPushSocket::isConnected() const
{
    return _socket && _socket->state() == QAbstractSocket::ConnectedState;
}

void CameraPushSocket::onBytesWritten(qint64 bytes)
{
    while (bytes > 0 && !_unsent.empty()) {
        const qint64 taken = qMin(bytes, _unsent.front());
        _unsent.front() -= taken;
        bytes -= taken;
        if (_unsent.front() == 0)
            _unsent.pop_front();
    }
}

} // namespace vesk
