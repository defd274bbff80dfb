/*
 * Splits a byte stream into length-prefixed frames with a small state machine. target() says where
 * the next bytes go: the 4-byte header, or the space left in the current frame. advance() records
 * how many bytes arrived, opens a frame once the header is whole, and hands the frame on when it
 * is full. append and readFrom are two feeders over the same loop. Once an oversized length is
 * seen, _broken stops both for good, because clear() does not reset it.
 */
#include "frame_reassembler.h"

#include <QIODevice>
#include <QtEndian>
#include <cstring>

namespace vesk {

QByteArray FrameReassembler::header(quint32 length)
{
    QByteArray bytes(4, Qt::Uninitialized);
    // For example, 300 is written as the bytes 00 00 01 2C.
    qToBigEndian(length, bytes.data());
    return bytes;
}

bool FrameReassembler::append(const QByteArray &chunk, QList<QByteArray> &frames)
{
    qint64 offset = 0;
    while (!_broken && offset < chunk.size()) {
        qint64 wanted = 0;
        char *to = target(wanted);
        // Copy no more than the header or frame still wants. A chunk that holds the tail of one
        // frame and the start of the next is therefore split across passes of the loop.
        const qint64 n = qMin(wanted, chunk.size() - offset);
        std::memcpy(to, chunk.constData() + offset, size_t(n));
        offset += n;
        if (!advance(n, frames))
            return false;
    }
    return !_broken;
}

bool FrameReassembler::readFrom(QIODevice &device, QList<QByteArray> &frames)
{
    while (!_broken && device.bytesAvailable() > 0) {
        qint64 wanted = 0;
        char *to = target(wanted);
        // Reading at most `wanted` bytes leaves the next header's bytes in the device for the
        // following pass. A result of zero or less (nothing read, or an error) ends the loop.
        const qint64 n = device.read(to, wanted);
        if (n <= 0)
            break;
        if (!advance(n, frames))
            return false;
    }
    return !_broken;
}

void FrameReassembler::clear()
{
    _headerFilled = 0;
    _inFrame = false;
    _frame = QByteArray();
    _spare = QByteArray();
    _frameFilled = 0;
}

char *FrameReassembler::target(qint64 &wanted)
{
    if (!_inFrame) {
        wanted = 4 - _headerFilled;
        return _header + _headerFilled;
    }
    wanted = _frame.size() - _frameFilled;
    return _frame.data() + _frameFilled;
}

bool FrameReassembler::advance(qint64 count, QList<QByteArray> &frames)
{
    if (_inFrame) {
        _frameFilled += count;
    } else {
        _headerFilled += int(count);
        if (_headerFilled < 4)
            return true;
        // Big-endian, so the bytes 00 00 01 00 give a length of 256.
        const quint32 length = qFromBigEndian<quint32>(_header);
        _headerFilled = 0;
        if (length > kMaxFrameBytes) {
            // Partial state is dropped before the reassembler is marked broken.
            clear();
            _broken = true;
            return false;
        }
        // The spare buffer is reused only when it has exactly this length and no receiver still
        // shares it. Otherwise a new buffer of the final size is allocated.
        if (_spare.size() == qsizetype(length) && _spare.isDetached())
            _frame = std::exchange(_spare, QByteArray());
        else
            _frame = QByteArray(qsizetype(length), Qt::Uninitialized);
        _frameFilled = 0;
        _inFrame = true;
    }
    // A zero-length frame completes here at once, as an empty payload, without waiting for more
    // bytes.
    if (_frameFilled == _frame.size()) {
        // This keeps a second reference to the frame. When every receiver has let go of theirs,
        // the spare becomes unshared and can be refilled.
        _spare = _frame;
        frames.append(std::exchange(_frame, QByteArray()));
        _frameFilled = 0;
        _inFrame = false;
    }
    return true;
}

} // namespace vesk
