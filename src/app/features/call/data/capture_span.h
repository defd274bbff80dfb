#pragma once

#include "capture_pacer.h"

#include <QByteArray>
#include <mutex>
#include <optional>

namespace vesk {

// A capture's span, from a start to its stop, shared by the thread that reads the device and the
// owner's: the reader adds what each read gave and sets aside the whole pieces that have come due; the
// owner takes them, settles what a stalled device owes, and ends the span. Its lock is never held while
// a device is waited for, so neither side waits on the other for long.
class CaptureSpan
{
public:
    struct Taken
    {
        // Whole pieces due, in order.
        QByteArray audio;
        // The device handed over audio since the last take (it may still wait for its time).
        bool arrived = false;
    };

    // A span from `startNs` of the shared clock, for the streams from `firstStream` on; passed on in
    // pieces of `pieceBytes`. Whatever an earlier span left is dropped.
    void begin(quint64 firstStream, int sampleRate, qint64 pieceBytes, qint64 startNs);
    // What stream `stream` read at `atNs`, by the device's own count begun at `deviceStartNs` (maybe
    // nothing: the pieces due are set aside all the same); true when the owner has something new to take.
    bool add(quint64 stream, const QByteArray &data, qint64 atNs, qint64 deviceStartNs);
    Taken take();
    // For a stalled device: what waits, then silence up to `nowNs`. Nothing for a device that delivers.
    QByteArray catchUp(qint64 nowNs);
    // Ends the span: everything up to `nowNs`, silence for what the device still owes; nothing when no
    // span runs.
    std::optional<QByteArray> end(qint64 nowNs);

    bool isOpen() const;
    // Of the open span; 0 when none.
    int sampleRate() const;
    qsizetype waitingBytes() const;
    // Milliseconds of silence put where the device gave nothing, over every span so far.
    qint64 missingMs() const;

private:
    qint64 openMissingMs() const;

    mutable std::mutex _lock;
    std::optional<CapturePacer> _pacer;
    quint64 _firstStream = 0;
    qint64 _startNs = 0;
    qint64 _pieceBytes = 0;
    QByteArray _due;
    bool _arrived = false;
    qint64 _missingBeforeMs = 0;
};

} // namespace vesk
