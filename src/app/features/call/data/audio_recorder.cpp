#include "audio_recorder.h"

#include "audio_capture_worker.h"

#include <QAudioFormat>
#include <QMediaDevices>
#include <QThread>

namespace vesk {

namespace {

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
{
    _shared->clock.start();
    // Named so a profile shows what it costs.
    _thread->setObjectName(QString::fromLatin1(kCaptureThreadName));
    _worker = new AudioCaptureWorker(_shared, kPieceMs);
    _worker->moveToThread(_thread);
    connect(_worker, &AudioCaptureWorker::spanReady, this, &AudioRecorder::deliver);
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
                if (generation == _shared->latest && isRecording())
                    Q_EMIT interrupted(reason);
            });
    // The thread deletes itself once it ends: its worker may still be held in an open when this goes.
    connect(_thread, &QThread::finished, _thread, &QObject::deleteLater);
    _thread->start();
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
    AudioCaptureWorker::guardExit();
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
    const bool restart = _shared->span.sampleRate() == sampleRate;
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
    const int pieceBytes = format.bytesForDuration(kPieceMs * 1000);
    if (!restart)
        _shared->span.begin(generation, sampleRate, pieceBytes, now());
    _activeDeviceId = QString::fromUtf8(device.id());
    QMetaObject::invokeMethod(_worker, [worker = _worker, generation, device, format, pieceBytes] {
        worker->open(generation, device, format, pieceBytes);
    });
    return true;
}

qint64 AudioRecorder::now() const
{
    return _shared->clock.nsecsElapsed();
}

bool AudioRecorder::isRecording() const
{
    return _shared->span.isOpen();
}

qsizetype AudioRecorder::waitingBytes() const
{
    return _shared->span.waitingBytes();
}

void AudioRecorder::deliver()
{
    const CaptureSpan::Taken taken = _shared->span.take();
    if (taken.arrived)
        Q_EMIT captureArrived();
    if (!taken.audio.isEmpty())
        Q_EMIT pcmChunk(taken.audio);
}

void AudioRecorder::catchUp()
{
    const QByteArray chunk = _shared->span.catchUp(now());
    if (!chunk.isEmpty())
        Q_EMIT pcmChunk(chunk);
}

qint64 AudioRecorder::missingMs() const
{
    return _shared->span.missingMs();
}

void AudioRecorder::closeSource()
{
    _activeDeviceId.clear();
    // A stream still opening gives up; an open one is closed by the worker, its last audio kept.
    ++_shared->latest;
    QMetaObject::invokeMethod(_worker, [worker = _worker] { worker->close(); });
}

void AudioRecorder::stop()
{
    if (!isRecording())
        return;
    closeSource();
    // The span up to now is handed over whole once this recorder is stopped, so whoever takes it may
    // start it again.
    const std::optional<QByteArray> rest = _shared->span.end(now());
    if (rest && !rest->isEmpty())
        Q_EMIT pcmChunk(*rest);
    Q_EMIT recordStateChanged(QStringLiteral("stop"));
}

} // namespace vesk
