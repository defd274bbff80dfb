#include "audio_recorder.h"

#include "audio_capture_worker.h"

#include <QAudioFormat>
#include <QMediaDevices>
#include <QThread>
#include <QTimer>
#include <algorithm>

namespace vesk {

namespace {

// The audio server hands capture over in fragments of this length, and the recorder passes audio on at
// this pace. Left to the server, a fragment can be two seconds long: a short recording then gets nothing
// and every recording loses its last one. Each fragment wakes the client and becomes a chunk for the
// engine, which answers it: 40 ms keep a call's delay small at half the wake-ups of 20 ms.
constexpr int kFragmentMs = 40;

QList<int> sampleRatesOf(const QAudioDevice &device)
{
    QList<int> rates {device.preferredFormat().sampleRate()};
    for (int rate : {48000, 44100, 32000, 24000, 22050, 16000, 8000}) {
        if (rate >= device.minimumSampleRate() && rate <= device.maximumSampleRate() && !rates.contains(rate))
            rates.append(rate);
    }
    rates.removeAll(0);
    return rates;
}

} // namespace

AudioRecorder::AudioRecorder(QObject *parent)
    : QObject(parent)
    , _shared(std::make_shared<CaptureShared>())
    , _thread(new QThread)
    , _tick(new QTimer(this))
{
    _shared->clock.start();
    _worker = new AudioCaptureWorker(_shared, kFragmentMs / 2);
    _worker->moveToThread(_thread);
    connect(_worker, &AudioCaptureWorker::captured, this, &AudioRecorder::onCaptured);
    connect(_worker, &AudioCaptureWorker::openFailed, this,
            [this](quint64 generation, const QString &reason) {
                if (generation == _shared->latest)
                    Q_EMIT openFailed(reason);
            });
    connect(_worker, &AudioCaptureWorker::stateChanged, this,
            [this](quint64 generation, const QString &state) {
                if (generation == _shared->latest)
                    Q_EMIT recordStateChanged(state);
            });
    connect(_worker, &AudioCaptureWorker::interrupted, this,
            [this](quint64 generation, const QString &reason) {
                if (generation == _shared->latest && _pacer)
                    Q_EMIT interrupted(reason);
            });
    // The thread deletes itself once it ends: its worker may still be held in an open when this goes.
    connect(_thread, &QThread::finished, _thread, &QObject::deleteLater);
    _thread->start();
    _tick->setInterval(kFragmentMs);
    connect(_tick, &QTimer::timeout, this, &AudioRecorder::deliver);
}

AudioRecorder::~AudioRecorder()
{
    stop();
    _worker->disconnect(this);
    QMetaObject::invokeMethod(_worker, [worker = _worker, thread = _thread] {
        delete worker;
        thread->quit();
    });
    // A worker held by an audio server that does not answer is left to end on its own; otherwise the
    // device is closed before the recorder is gone.
    if (!_shared->opening)
        _thread->wait(QDeadlineTimer(2000));
}

QList<AudioInputDevice> AudioRecorder::listInputDevices() const
{
    QList<AudioInputDevice> devices;
    for (const QAudioDevice &device : QMediaDevices::audioInputs()) {
        const QString id = QString::fromUtf8(device.id());
        devices.append(
            {id, device.description(), id.startsWith(QLatin1String("bluez_")), sampleRatesOf(device)});
    }
    return devices;
}

bool AudioRecorder::start(const QString &deviceId, QString *error, int sampleRate)
{
    // A restart (a silent or interrupted device reopened) goes on with the same span: the time until
    // the device delivers again is silence in it, not lost.
    const bool restart = _pacer && _pacer->sampleRate() == sampleRate;
    if (restart)
        closeSource();
    else
        stop();
    QAudioDevice device = QMediaDevices::defaultAudioInput();
    for (const QAudioDevice &candidate : QMediaDevices::audioInputs()) {
        if (!deviceId.isEmpty() && QString::fromUtf8(candidate.id()) == deviceId)
            device = candidate;
    }
    if (device.isNull()) {
        *error = QStringLiteral("no audio input device");
        stop();
        return false;
    }
    QAudioFormat format;
    format.setSampleRate(sampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(format)) {
        *error = QStringLiteral("the device does not record 16-bit mono at %1 Hz").arg(sampleRate);
        stop();
        return false;
    }
    const quint64 generation = ++_shared->latest;
    // The span starts with the request: a device slow to open or to hand over its first audio gets
    // silence from here.
    if (!restart) {
        _spanFirst = generation;
        _pacer.emplace(sampleRate);
        _spanStartNs = _shared->clock.nsecsElapsed();
    }
    _activeDeviceId = QString::fromUtf8(device.id());
    const int bufferBytes = format.bytesForDuration(kFragmentMs * 1000);
    QMetaObject::invokeMethod(_worker, [worker = _worker, generation, device, format, bufferBytes] {
        worker->open(generation, device, format, bufferBytes);
    });
    _tick->start();
    return true;
}

bool AudioRecorder::ofThisSpan(quint64 generation) const
{
    return _pacer && generation >= _spanFirst;
}

void AudioRecorder::onCaptured(quint64 generation, const QByteArray &data, qint64 atNs, qint64 deviceStartNs)
{
    // A stream of an earlier span, closed meanwhile: its audio is not of this one.
    if (!ofThisSpan(generation))
        return;
    _pacer->add(data, sinceSpanStart(atNs), sinceSpanStart(deviceStartNs));
    Q_EMIT captureArrived();
}

void AudioRecorder::deliver()
{
    const QByteArray chunk
        = _pacer ? _pacer->take(sinceSpanStart(_shared->clock.nsecsElapsed())) : QByteArray();
    if (!chunk.isEmpty())
        Q_EMIT pcmChunk(chunk);
}

void AudioRecorder::catchUp()
{
    if (!_pacer)
        return;
    const QByteArray chunk = _pacer->catchUp(sinceSpanStart(_shared->clock.nsecsElapsed()));
    if (!chunk.isEmpty())
        Q_EMIT pcmChunk(chunk);
}

qint64 AudioRecorder::missingMs() const
{
    if (!_pacer)
        return _missingBeforeMs;
    return _missingBeforeMs + _pacer->missingBytes() * 1000 / (2 * qint64(_pacer->sampleRate()));
}

void AudioRecorder::closeSource()
{
    _tick->stop();
    _activeDeviceId.clear();
    // A stream still opening gives up; an open one is closed by the worker, its last audio kept.
    ++_shared->latest;
    QMetaObject::invokeMethod(_worker, [worker = _worker] { worker->close(); });
}

void AudioRecorder::stop()
{
    if (!_pacer)
        return;
    closeSource();
    // The span up to now is handed over whole once this recorder is stopped, so whoever takes it may
    // start it again; audio ahead of now is not of this span.
    const qint64 now = sinceSpanStart(_shared->clock.nsecsElapsed());
    const QByteArray rest = _pacer->take(now) + _pacer->catchUp(now);
    _missingBeforeMs = missingMs();
    _pacer.reset();
    if (!rest.isEmpty())
        Q_EMIT pcmChunk(rest);
    Q_EMIT recordStateChanged(QStringLiteral("stop"));
}

} // namespace vesk
