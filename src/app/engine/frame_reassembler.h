#pragma once

#include <QByteArray>
#include <QList>

class QIODevice;

namespace vesk {

// Cuts the frame-socket byte stream into payloads: each frame is a 4-byte big-endian length and that
// many bytes. Once a length is known the payload is read straight into a buffer of its final size,
// so every byte is copied once, from the socket into the frame that is handed on.
class FrameReassembler
{
public:
    // Larger frames are a broken or hostile peer; the socket is closed rather than buffering them.
    static constexpr quint32 kMaxFrameBytes = 64u * 1024u * 1024u;

    static QByteArray header(quint32 length);

    // Each adds what it is given and appends every completed payload to `frames`, in order. They
    // return false once a length above the maximum was read; the reassembler is then unusable.
    bool append(const QByteArray &chunk, QList<QByteArray> &frames);
    bool readFrom(QIODevice &device, QList<QByteArray> &frames);

    // Bytes taken in that belong to a frame not yet complete.
    qint64 bufferedBytes() const { return _headerFilled + _frameFilled; }
    void clear();

private:
    // Where the next bytes go and how many are still wanted there.
    char *target(qint64 &wanted);
    // Accounts for `count` bytes written at target(); false on an oversize length.
    bool advance(qint64 count, QList<QByteArray> &frames);

    char _header[4] = {};
    int _headerFilled = 0;
    bool _inFrame = false;
    QByteArray _frame;
    qint64 _frameFilled = 0;
    // The last frame handed on; once its receivers let go it is filled again, which spares a fresh
    // multi-megabyte allocation (and its page faults) per frame of a steady stream.
    QByteArray _spare;
    bool _broken = false;
};

} // namespace vesk
