// The microphone side of CallCubit: single-flight start, stop, local mute, the silence watchdog and
// the choice of input device.
#include "call_cubit.h"
#include "core/log.h"
#include "core/preferences_store.h"
#include "features/call/data/audio_recorder.h"
#include "features/call/domain/call_repository.h"

#include <QCoroSignal>
#include <QCoroTimer>
#include <QPointer>
#include <QTimer>

namespace vesk {

namespace {

const char *const kMicDeviceLog = "CallCubit";
const QString kPreferredMicKey = QStringLiteral("preferred_microphone_id");

} // namespace

QCoro::Task<void> CallCubit::startMicStreaming()
{
    _micForCall = true;
    // A recording's capture already runs: the call takes its chunks from now on, without a restart.
    if (_micSubscribed)
        co_return;
    co_await startCapture();
}

QCoro::Task<void> CallCubit::stopMicStreaming()
{
    _micForCall = false;
    if (_micForRecording)
        co_return;
    co_await stopCapture();
}

QCoro::Task<bool> CallCubit::holdMicForRecording()
{
    QPointer<CallCubit> self(this);
    _micForRecording = true;
    // A start under way (the call's) opens the stream for both.
    while (_micStartInFlight) {
        co_await qCoro(this, &CallCubit::micStartSettled);
        if (!self)
            co_return false;
    }
    if (_micForRecording && !_micSubscribed) {
        co_await startCapture();
        if (!self)
            co_return false;
    } else if (_micForRecording) {
        // Joining a capture whose device is stalled: the silence it owes up to now is the call's, not
        // the recording's, which spans from here.
        _recorder->catchUp();
    }
    // Released meanwhile, or no microphone: the recording holds nothing.
    _micForRecording = _micForRecording && _micSubscribed;
    co_return _micForRecording;
}

QCoro::Task<void> CallCubit::releaseMicForRecording()
{
    if (!_micForRecording)
        co_return;
    // The recording gets its span up to now whole, silence where the device is late or stalled.
    if (_micSubscribed)
        _recorder->catchUp();
    _micForRecording = false;
    if (_micForCall)
        co_return;
    co_await stopCapture();
}

qint64 CallCubit::micMissingMs() const
{
    return _recorder->missingMs();
}

QCoro::Task<void> CallCubit::startCapture()
{
    if (_micStartInFlight) {
        logLine(
            kMicDeviceLog,
            QStringLiteral("_startMicStreaming: a restart is already in flight, skipping duplicate call"));
        co_return;
    }
    _micStartInFlight = true;
    QPointer<CallCubit> self(this);
    co_await startCaptureImpl();
    if (!self)
        co_return;
    _micStartInFlight = false;
    Q_EMIT micStartSettled();
}

QCoro::Task<void> CallCubit::startCaptureImpl()
{
    QPointer<CallCubit> self(this);
    const quint64 generation = _micGeneration;
    // Restarts are asked for from inside the recorder's own signals; the device is reopened only
    // after those have returned.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    if (!self || isClosed())
        co_return;
    if (generation != _micGeneration) {
        logLine(kMicDeviceLog,
                QStringLiteral("_startMicStreaming: stopped while starting, not opening the microphone"));
        co_return;
    }
    if (!_selectedMicDevice)
        _selectedMicDevice = loadPreferredMic();
    QString deviceId;
    QString deviceLabel = QStringLiteral("OS default");
    if (_selectedMicDevice) {
        deviceId = _selectedMicDevice->id;
        deviceLabel = _selectedMicDevice->label;
    }
    logLine(kMicDeviceLog,
            QStringLiteral("_startMicStreaming: device=") + deviceLabel
                + QStringLiteral(", starting stream"));
    _micSubscribed = false;
    QString error;
    if (!_recorder->start(deviceId, &error)) {
        logLine(kMicDeviceLog, QStringLiteral("failed to start mic stream: ") + error);
        _micFailure = error;
        co_return;
    }
    _micFailure.reset();
    logLine(kMicDeviceLog, QStringLiteral("_startMicStreaming: stream started, subscribing"));
    _micStreamWanted = true;
    _lastMicChunkAt.start();
    _micChunkCount = 0;
    _micSubscribed = true;
    if (!_micWatchdog) {
        _micWatchdog = ownTimer(_timings.watchdogIntervalMs, false);
        connect(_micWatchdog, &QTimer::timeout, this, &CallCubit::onWatchdogTick);
    }
    _micWatchdog->start();
    logLine(kMicDeviceLog, QStringLiteral("_startMicStreaming: subscribed"));
}

void CallCubit::onPcmChunk(const QByteArray &chunk)
{
    if (!_micSubscribed)
        return;
    ++_micChunkCount;
    if (_micChunkCount <= 3 || _micChunkCount % 50 == 0)
        logLine(kMicDeviceLog,
                QStringLiteral("mic chunk #%1 (%2 bytes)").arg(_micChunkCount).arg(chunk.size()));
    Q_EMIT onMicPcmChunk(chunk);
    // A recording made alone listens only: there is no call to push to. A call is real time: of what
    // comes at once after a stall only the newest piece is fresh, the rest is late and dropped.
    if (!_micMuted && _micForCall)
        _repository.pushPcmChunk(chunk.right(AudioRecorder::kCallPieceBytes));
}

void CallCubit::onRecorderStateChanged(const QString &recordState)
{
    logLine(kMicDeviceLog,
            QStringLiteral("mic record state changed: ") + recordState
                + QStringLiteral(" (chunks so far: %1, intended=%2)")
                      .arg(_micChunkCount)
                      .arg(_micStreamWanted ? QStringLiteral("true") : QStringLiteral("false")));
}

void CallCubit::onWatchdogTick()
{
    if (!_micStreamWanted || _micMuted)
        return;
    if (_lastMicChunkAt.isValid() && _lastMicChunkAt.elapsed() <= _timings.silenceLimitMs)
        return;
    logLine(kMicDeviceLog, QStringLiteral("mic watchdog: no chunk in 3s+ — forcing restart"));
    startCapture();
}

QCoro::Task<void> CallCubit::stopCapture()
{
    _micStreamWanted = false;
    _micFailure.reset();
    // A start still waiting sees the new generation and gives up: the stop wins.
    ++_micGeneration;
    if (_micWatchdog)
        _micWatchdog->stop();
    // Waited for, not abandoned: the in-flight mark must be gone before the start that follows a
    // stop (a device switch), or that start would be skipped as a duplicate and the call stay silent.
    if (_micStartInFlight) {
        QPointer<CallCubit> self(this);
        co_await qCoro(this, &CallCubit::micStartSettled);
        if (!self)
            co_return;
    }
    _micSubscribed = false;
    // Also after an interruption: the span a restart would have gone on with ends here.
    _recorder->stop();
}

void CallCubit::toggleMic()
{
    _micMuted = !_micMuted;
    updateSession([muted = _micMuted](CallSessionEntity &s) { s.isMicMuted = muted; });
}

QList<AudioInputDevice> CallCubit::listInputDevices() const
{
    return _recorder->listInputDevices();
}

std::optional<AudioInputDevice> CallCubit::loadPreferredMic() const
{
    const QString id = _preferences.stringValue(kPreferredMicKey);
    if (id.isEmpty())
        return std::nullopt;
    for (const AudioInputDevice &device : listInputDevices()) {
        if (device.id == id)
            return device;
    }
    return std::nullopt;
}

QCoro::Task<void> CallCubit::switchMicDevice(AudioInputDevice device)
{
    QPointer<CallCubit> self(this);
    _selectedMicDevice = device;
    if (!_preferences.setValue(kPreferredMicKey, device.id))
        logLine(kMicDeviceLog,
                QStringLiteral("could not store the microphone choice; using it for this run"));
    if (!_micSubscribed)
        co_return;
    co_await stopCapture();
    if (!self)
        co_return;
    co_await startCapture();
}

} // namespace vesk
