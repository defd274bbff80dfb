/*
 * Drives the microphone test. The recorder's PCM chunks keep the loudest peak, and a 150 ms timer
 * turns that peak into a level and resets it. Losing the stream, or failing to open it, stops the
 * meter and reports the reason.
 */
#include "mic_level_meter.h"

#include "device_settings_rules.h"
#include "features/call/data/audio_recorder.h"

#include <QTimer>

namespace vesk {

MicLevelMeter::MicLevelMeter(QObject *parent)
    : QObject(parent)
    , _recorder(new AudioRecorder(this))
    , _timer(new QTimer(this))
{
    _timer->setInterval(kTickMs);
    connect(_timer, &QTimer::timeout, this, &MicLevelMeter::tick);
    connect(_recorder, &AudioRecorder::pcmChunk, this, [this](const QByteArray &chunk) {
        // Silent chunks give no value, so they cannot raise the peak.
        if (const auto dbfs = device_settings::peakDbfs(chunk); dbfs && *dbfs > _loudestDbfs)
            _loudestDbfs = *dbfs;
    });
    const auto onLost = [this](const QString &reason) {
        // A loss reported after stop is ignored, so interrupted is not emitted for a test that has
        // already ended.
        if (!_running)
            return;
        stop();
        Q_EMIT interrupted(reason);
    };
    connect(_recorder, &AudioRecorder::interrupted, this, onLost);
    connect(_recorder, &AudioRecorder::openFailed, this, onLost);
}

MicLevelMeter::~MicLevelMeter()
{
    stop();
}

bool MicLevelMeter::start(const QString &deviceId, int sampleRate, QString *error)
{
    stop();
    if (!_recorder->start(deviceId, error, sampleRate))
        return false;
    _deviceId = deviceId;
    _running = true;
    // -1000 dBFS is far below -60, so a tick with no chunk maps to an empty bar.
    _loudestDbfs = -1000;
    _timer->start();
    return true;
}

void MicLevelMeter::stop()
{
    _timer->stop();
    _recorder->stop();
    _deviceId.clear();
    const bool wasShowing = _level != 0;
    _running = false;
    _level = 0;
    if (wasShowing)
        Q_EMIT levelChanged(0);
}

void MicLevelMeter::tick()
{
    // No chunk since the last tick is silence: the bar empties.
    _level = device_settings::levelFromDbfs(_loudestDbfs);
    _loudestDbfs = -1000;
    Q_EMIT levelChanged(_level);
}

} // namespace vesk
