#pragma once

#include <QByteArray>
#include <QList>
#include <deque>

namespace vesk {

// Cuts the frame-socket byte stream into payloads: each frame is a 4-byte big-endian length and that
// many bytes. Received chunks are kept as they are (shared, not copied) until a whole frame is there.
class FrameReassembler
{
public:
    // Larger frames are a broken or hostile peer; the socket is closed rather than buffering them.
    static constexpr quint32 kMaxFrameBytes = 64u * 1024u * 1024u;

    static QByteArray header(quint32 length);

    // Adds one chunk and appends every completed payload to `frames`, in order. Returns false once a
    // length above the maximum was read; the reassembler is then unusable.
    bool append(const QByteArray &chunk, QList<QByteArray> &frames);

    qint64 bufferedBytes() const { return _buffered; }
    void clear();

private:
    bool peekLength(quint32 &length) const;
    QByteArray take(qint64 count);

    std::deque<QByteArray> _chunks;
    qint64 _frontOffset = 0;
    qint64 _buffered = 0;
    bool _broken = false;
};

} // namespace vesk
