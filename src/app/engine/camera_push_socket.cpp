/*
 * Writes length-prefixed frames over a loopback link and keeps, for each queued frame, the bytes
 * the socket has not yet reported written; pushFrame refuses frames once that queue is long, and
 * onBytesWritten drains it.
 */
#include "camera_push_socket.h"

#include "engine/frame_reassembler.h"

#include <QTcpSocket>

namespace vesk {

CameraPushSocket::CameraPushSocket(QObject *parent)
    : QObject(parent)
{ }

CameraPushSocket::~CameraPushSocket() = default;

QCoro::Task<bool> CameraPushSocket::connectToPort(quint16 port)
{
    // Counts left from an earlier link would otherwise hold back frames on the new one.
    _unsent.clear();
    QPointer<CameraPushSocket> self(this);
    QTcpSocket *socket = co_await _link.open(port);
    // The object may have been destroyed while the open was awaited, so it is checked before use.
    if (!self || !socket)
        co_return false;
    connect(socket, &QTcpSocket::bytesWritten, this, &CameraPushSocket::onBytesWritten);
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
        // A disconnect from a socket the link no longer holds must not close the current one.
        if (_link.holds(socket))
            close();
    });
    co_return true;
}

bool CameraPushSocket::pushFrame(const QByteArray &payload)
{
    if (!isConnected() || payload.size() > qint64(FrameReassembler::kMaxFrameBytes))
        return false;
    // The test is "above two", so a frame is refused only while three frames are still partly
    // unsent.
    if (int(_unsent.size()) > kMaxUnsentFrames)
        return false;
    _link.socket()->write(FrameReassembler::header(quint32(payload.size())));
    _link.socket()->write(payload);
    // The four added bytes count the length header written before the payload.
    _unsent.push_back(payload.size() + 4);
    return true;
}

void CameraPushSocket::close()
{
    _unsent.clear();
    _link.close();
}

void CameraPushSocket::onBytesWritten(qint64 bytes)
{
    // Written bytes are credited oldest frame first: 10 bytes against {6, 20} pops the first and
    // leaves {16}.
    while (bytes > 0 && !_unsent.empty()) {
        const qint64 taken = qMin(bytes, _unsent.front());
        _unsent.front() -= taken;
        bytes -= taken;
        if (_unsent.front() == 0)
            _unsent.pop_front();
    }
}

} // namespace vesk
