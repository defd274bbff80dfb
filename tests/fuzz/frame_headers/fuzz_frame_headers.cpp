// libFuzzer target over the frame reassembler: the stream fed in arbitrary chunkings gives the same
// frames as fed whole, and never a frame above the maximum.

#include "engine/frame_reassembler.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    // The first byte picks the chunk sizes; the rest is the stream.
    const uint8_t pattern = data[0];
    const QByteArray stream(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    vesk::FrameReassembler whole;
    QList<QByteArray> expected;
    const bool wholeOk = whole.append(stream, expected);

    vesk::FrameReassembler pieces;
    QList<QByteArray> frames;
    bool ok = true;
    qsizetype at = 0;
    for (int step = 0; at < stream.size() && ok; ++step) {
        const qsizetype length = 1 + ((pattern >> (step % 8)) & 1 ? step % 7 : step % 3);
        ok = pieces.append(stream.mid(at, length), frames);
        at += length;
    }
    if (ok != wholeOk || (ok && frames != expected))
        std::abort();
    for (const QByteArray &frame : frames) {
        if (quint32(frame.size()) > vesk::FrameReassembler::kMaxFrameBytes)
            std::abort();
    }
    return 0;
}
