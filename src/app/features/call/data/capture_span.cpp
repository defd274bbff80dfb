/*
 * Implements CaptureSpan around an optional CapturePacer that exists only while a span is open,
 * each method under the one mutex. Shared-clock times are made relative to the span's start before
 * they reach the pacer. add() gathers due pieces in _due and reports only the change from nothing
 * waiting to something waiting, so the owner is told once per take().
 */
#include "capture_span.h"

#include <utility>

namespace vesk {

void CaptureSpan::begin(quint64 firstStream, int sampleRate, qint64 pieceBytes, qint64 startNs)
{
    std::lock_guard lock(_lock);
    // Replaces any earlier pacer, dropping the audio it still held.
    _pacer.emplace(sampleRate);
    _firstStream = firstStream;
    _pieceBytes = pieceBytes;
    _startNs = startNs;
    _due.clear();
    _arrived = false;
}

bool CaptureSpan::add(quint64 stream, const QByteArray &data, qint64 atNs, qint64 deviceStartNs)
{
    std::lock_guard lock(_lock);
    // A stream of an earlier span, closed meanwhile: its audio is not of this one.
    if (!_pacer || stream < _firstStream)
        return false;
    // The owner was told already and has not taken yet.
    const bool told = _arrived || !_due.isEmpty();
    if (!data.isEmpty()) {
        // The device start is passed engaged every time, so the pacer may place a backlog by it
        // after a stall.
        _pacer->add(data, atNs - _startNs, deviceStartNs - _startNs);
        _arrived = true;
    }
    _due += _pacer->take(atNs - _startNs, _pieceBytes);
    // With nothing waiting, a read that gives data returns true; a second read before take() sees
    // told and returns false.
    return !told && (_arrived || !_due.isEmpty());
}

CaptureSpan::Taken CaptureSpan::take()
{
    std::lock_guard lock(_lock);
    return {std::exchange(_due, {}), std::exchange(_arrived, false)};
}

QByteArray CaptureSpan::catchUp(qint64 nowNs)
{
    std::lock_guard lock(_lock);
    if (!_pacer)
        return {};
    // Waiting pieces come first, then the pacer's catch-up audio and silence, keeping time order.
    return std::exchange(_due, {}) + _pacer->catchUp(nowNs - _startNs);
}

std::optional<QByteArray> CaptureSpan::end(qint64 nowNs)
{
    std::lock_guard lock(_lock);
    if (!_pacer)
        return std::nullopt;
    // Audio ahead of now is not of this span.
    const QByteArray rest
        = std::exchange(_due, {}) + _pacer->take(nowNs - _startNs) + _pacer->catchUp(nowNs - _startNs);
    // Added before the pacer is reset, so missingMs() keeps counting across spans.
    _missingBeforeMs += openMissingMs();
    _pacer.reset();
    _arrived = false;
    return rest;
}

bool CaptureSpan::isOpen() const
{
    std::lock_guard lock(_lock);
    return _pacer.has_value();
}

int CaptureSpan::sampleRate() const
{
    std::lock_guard lock(_lock);
    return _pacer ? _pacer->sampleRate() : 0;
}

qsizetype CaptureSpan::waitingBytes() const
{
    std::lock_guard lock(_lock);
    return _pacer ? _pacer->pendingBytes() : 0;
}

qint64 CaptureSpan::missingMs() const
{
    std::lock_guard lock(_lock);
    return _missingBeforeMs + openMissingMs();
}

qint64 CaptureSpan::openMissingMs() const
{
    // Two bytes a sample: 9600 missing bytes at 48000 Hz give 9600·1000/96000 = 100 ms.
    return _pacer ? _pacer->missingBytes() * 1000 / (2 * qint64(_pacer->sampleRate())) : 0;
}

} // namespace vesk
