#pragma once

#include <QByteArray>
#include <deque>
#include <optional>

namespace vesk {

// Passes captured audio on at the pace of the system clock, counted from the moment capture was asked
// for. A source may hand audio over ahead of its time (seconds at once): it waits here until its time
// comes, so a recording holds as much audio as it lasted. A source that opens late or stalls and comes
// back owes the time it was missing: silence goes there, before what it hands over next. A
// microphone's own clock also runs a little fast or slow; where the source stays ahead of the system
// clock (or behind it) for a whole window, longer than any burst, the pacer follows it: the oldest
// audio waiting is dropped (or silence fills the gap), so no backlog and no delay grow over a call, and
// a recording's length stays its time.
class CapturePacer
{
public:
    // The window over which the source must stay ahead or behind before the pacer follows it.
    static constexpr qint64 kWindowNs = 5'000'000'000;
    // How far ahead or behind the source may run before that.
    static constexpr qint64 kSlackNs = 50'000'000;
    // Longer than a device waits between its fragments: nothing handed over for this long is a stall.
    static constexpr qint64 kStallNs = 100'000'000;

    // 16-bit mono at `sampleRate`.
    explicit CapturePacer(int sampleRate);

    int sampleRate() const { return _sampleRate; }
    // Audio read from the device `elapsedNs` after the start; by the device's own count it began at
    // `deviceStartNs`, when known.
    void add(const QByteArray &fresh, qint64 elapsedNs, std::optional<qint64> deviceStartNs = std::nullopt);
    // The audio whose time has come `elapsedNs` after the start; in whole pieces of `pieceBytes` when
    // given, the rest waiting for the next.
    QByteArray take(qint64 elapsedNs, qint64 pieceBytes = 0);
    // For a source stalled at `elapsedNs`: what take() gives, then silence for the time it still owes,
    // so a recording that ends there holds its span whole. Nothing for a source that delivers.
    QByteArray catchUp(qint64 elapsedNs);
    // Audio waiting for its time.
    qsizetype pendingBytes() const { return _pending.size(); }
    // Audio dropped, and silence added, to follow the source so far.
    qint64 droppedBytes() const { return _dropped; }
    qint64 filledBytes() const { return _filled; }
    // The part of that silence put where the source gave nothing for a while.
    qint64 missingBytes() const { return _missing; }

private:
    struct Lead
    {
        qint64 atNs;
        qint64 bytes;
    };
    qint64 bytesFor(qint64 ns) const;
    qint64 durationNs(qint64 bytes) const;
    // Follows a source that stayed ahead or behind for the whole window.
    void follow(qint64 elapsedNs, qint64 dueBytes);
    // Silence up to `startNs` when the source's position is behind it.
    void fillUpTo(qint64 startNs);
    // Moves the source's position by `bytes`: the oldest audio waiting dropped when negative, silence
    // after it when positive.
    void shift(qint64 bytes);

    int _sampleRate;
    QByteArray _pending;
    // The source's position: what it handed over, less what was dropped, plus the silence added.
    qint64 _arrived = 0;
    qint64 _delivered = 0;
    qint64 _dropped = 0;
    qint64 _filled = 0;
    qint64 _missing = 0;
    qint64 _lastArrivalNs = 0;
    // The block after one placed by the device's clock is placed by its arrival.
    bool _byArrival = false;
    // How far the source was ahead of the system clock (negative: behind), over the window.
    std::deque<Lead> _leads;
};

} // namespace vesk
