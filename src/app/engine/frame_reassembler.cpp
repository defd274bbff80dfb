#include "frame_reassembler.h"

#include <QtEndian>
#include <cstring>

namespace vesk {

QByteArray FrameReassembler::header(quint32 length)
{
    QByteArray bytes(4, Qt::Uninitialized);
    qToBigEndian(length, bytes.data());
    return bytes;
}

bool FrameReassembler::append(const QByteArray &chunk, QList<QByteArray> &frames)
{
    if (_broken)
        return false;
    if (!chunk.isEmpty()) {
        _chunks.push_back(chunk);
        _buffered += chunk.size();
    }
    quint32 length = 0;
    while (peekLength(length)) {
        if (length > kMaxFrameBytes) {
            _broken = true;
            clear();
            return false;
        }
        if (_buffered < qint64(length) + 4)
            break;
        take(4);
        frames.append(take(length));
    }
    return true;
}

void FrameReassembler::clear()
{
    _chunks.clear();
    _frontOffset = 0;
    _buffered = 0;
}

bool FrameReassembler::peekLength(quint32 &length) const
{
    if (_buffered < 4)
        return false;
    uchar bytes[4];
    qint64 copied = 0;
    qint64 offset = _frontOffset;
    for (const QByteArray &chunk : _chunks) {
        const qint64 n = qMin<qint64>(4 - copied, chunk.size() - offset);
        std::memcpy(bytes + copied, chunk.constData() + offset, size_t(n));
        copied += n;
        offset = 0;
        if (copied == 4)
            break;
    }
    length = qFromBigEndian<quint32>(bytes);
    return true;
}

QByteArray FrameReassembler::take(qint64 count)
{
    if (count == 0)
        return QByteArray();
    _buffered -= count;
    QByteArray &front = _chunks.front();
    // The common case of one frame per chunk hands the chunk on without a copy.
    if (_frontOffset == 0 && front.size() == count) {
        QByteArray whole = std::move(front);
        _chunks.pop_front();
        return whole;
    }
    QByteArray out(count, Qt::Uninitialized);
    qint64 written = 0;
    while (written < count) {
        QByteArray &chunk = _chunks.front();
        const qint64 n = qMin(count - written, chunk.size() - _frontOffset);
        std::memcpy(out.data() + written, chunk.constData() + _frontOffset, size_t(n));
        written += n;
        _frontOffset += n;
        if (_frontOffset == chunk.size()) {
            _chunks.pop_front();
            _frontOffset = 0;
        }
    }
    return out;
}

} // namespace vesk
