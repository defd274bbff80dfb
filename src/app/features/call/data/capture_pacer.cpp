#include "capture_pacer.h"

#include <algorithm>
#include <utility>

namespace vesk {

namespace {

constexpr qint64 kBytesPerFrame = 2;

} // namespace

CapturePacer::CapturePacer(int sampleRate)
    : _sampleRate(sampleRate)
{ }

qint64 CapturePacer::bytesFor(qint64 ns) const
{
    return ns / 1000 * _sampleRate / 1'000'000 * kBytesPerFrame;
}

void CapturePacer::add(const QByteArray &fresh, qint64 elapsedNs, std::optional<qint64> deviceStartNs)
{
    if (fresh.isEmpty())
        return;
    // Back from a stall, or a capture that opened late: the time it was missing is silence, there,
    // not later in its speech. A steady source a little slow is left to follow().
    const bool stalled = elapsedNs - std::exchange(_lastArrivalNs, elapsedNs) > kStallNs;
    const qint64 endedBy = elapsedNs - durationNs(fresh.size());
    if (stalled && deviceStartNs) {
        // A backlog the device hands over at once after a stall was captured where its own count puts
        // it (after what it gave before, or at its opening); the time it lost comes before the audio
        // that follows.
        fillUpTo(*deviceStartNs);
        _byArrival = true;
    } else if (stalled || std::exchange(_byArrival, false)) {
        fillUpTo(endedBy);
    }
    _pending += fresh;
    _arrived += fresh.size();
    // A source far ahead for longer than any burst is not kept waiting: memory stays bounded.
    const qint64 ahead = _arrived - bytesFor(elapsedNs);
    const qint64 most = bytesFor(kWindowNs);
    if (ahead > most)
        shift(most - ahead);
}

QByteArray CapturePacer::take(qint64 elapsedNs, qint64 pieceBytes)
{
    const qint64 dueBytes = bytesFor(elapsedNs);
    follow(elapsedNs, dueBytes);
    qint64 due = std::min<qint64>(_pending.size(), dueBytes - _delivered);
    if (pieceBytes > 0)
        due -= due % pieceBytes;
    if (due <= 0)
        return {};
    const QByteArray chunk = _pending.left(due);
    _pending.remove(0, due);
    _delivered += due;
    return chunk;
}

QByteArray CapturePacer::catchUp(qint64 elapsedNs)
{
    // A source that delivers is caught up with at its next fragment.
    if (elapsedNs - _lastArrivalNs <= kStallNs)
        return {};
    QByteArray chunk = take(elapsedNs);
    const qint64 owed = bytesFor(elapsedNs) - _delivered;
    if (owed > 0) {
        shift(owed);
        _missing += owed - owed % kBytesPerFrame;
        chunk += take(elapsedNs);
    }
    return chunk;
}

void CapturePacer::fillUpTo(qint64 startNs)
{
    const qint64 owed = bytesFor(startNs) - _arrived;
    if (owed <= bytesFor(kSlackNs))
        return;
    shift(owed);
    _missing += owed - owed % kBytesPerFrame;
}

qint64 CapturePacer::durationNs(qint64 bytes) const
{
    return bytes / kBytesPerFrame * 1'000'000'000 / _sampleRate;
}

void CapturePacer::follow(qint64 elapsedNs, qint64 dueBytes)
{
    _leads.push_back({elapsedNs, _arrived - dueBytes});
    while (_leads.size() > 1 && _leads[1].atNs <= elapsedNs - kWindowNs)
        _leads.pop_front();
    if (_leads.front().atNs > elapsedNs - kWindowNs)
        return;
    const auto [least, most] = std::minmax_element(
        _leads.cbegin(), _leads.cend(), [](const Lead &a, const Lead &b) { return a.bytes < b.bytes; });
    const qint64 slack = bytesFor(kSlackNs);
    // A stalled source is not slow: the time it misses is placed when it comes back, or at the end.
    const bool stalled = elapsedNs - _lastArrivalNs > kStallNs;
    if (least->bytes > slack)
        shift(-least->bytes);
    else if (most->bytes < -slack && !stalled)
        shift(-most->bytes);
}

void CapturePacer::shift(qint64 bytes)
{
    bytes -= bytes % kBytesPerFrame;
    if (bytes < 0) {
        const qint64 dropped = std::min<qint64>(-bytes, _pending.size());
        _pending.remove(0, dropped);
        _dropped += dropped;
        bytes = -dropped;
    } else if (bytes > 0) {
        _pending += QByteArray(bytes, '\0');
        _filled += bytes;
    }
    _arrived += bytes;
    for (Lead &lead : _leads)
        lead.bytes += bytes;
}

} // namespace vesk
