#include "audio_recorder.h"

#include <QAudioFormat>
#include <QAudioSource>
#include <QMediaDevices>
#include <QTimer>
#include <algorithm>

namespace vesk {

namespace {

// The audio server hands capture over in fragments of this length, and the recorder passes audio on at
// this pace. Left to the server, a fragment can be two seconds long: a short recording then gets nothing
// and every recording loses its last one. Each fragment wakes the client and becomes a chunk for the
// engine, which answers it: 40 ms keep a call's delay small at half the wake-ups of 20 ms.
constexpr int kFragmentMs = 40;

QString stateName(QAudio::State state)
{
    switch (state) {
    case QAudio::ActiveState:
        return QStringLiteral("record");
    case QAudio::SuspendedState:
        return QStringLiteral("pause");
    case QAudio::IdleState:
        return QStringLiteral("idle");
    case QAudio::StoppedState:
        break;
    }
    return QStringLiteral("stop");
}

QString errorName(QAudio::Error error)
{
    switch (error) {
    case QAudio::OpenError:
        return QStringLiteral("the device could not be opened");
    case QAudio::IOError:
        return QStringLiteral("the device stopped delivering");
    case QAudio::UnderrunError:
        return QStringLiteral("underrun");
    case QAudio::FatalError:
        return QStringLiteral("the audio system failed");
    case QAudio::NoError:
        break;
    }
    return QStringLiteral("stopped");
}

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
    , _tick(new QTimer(this))
{
    _tick->setInterval(kFragmentMs);
    connect(_tick, &QTimer::timeout, this, &AudioRecorder::deliver);
}

AudioRecorder::~AudioRecorder()
{
    stop();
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
    _source = new QAudioSource(device, format, this);
    _source->setBufferSize(format.bytesForDuration(kFragmentMs * 1000));
    connect(_source, &QAudioSource::stateChanged, this, &AudioRecorder::onStateChanged);
    _stream = _source->start();
    if (!_stream || _source->error() != QAudio::NoError) {
        *error = errorName(_source->error());
        stop();
        return false;
    }
    _activeDeviceId = QString::fromUtf8(device.id());
    // The span starts with the open device: one slow to hand over its first audio gets silence from here.
    if (!restart) {
        _pacer.emplace(sampleRate);
        _clock.start();
    }
    _tick->start();
    return true;
}

void AudioRecorder::readFrom(QIODevice *stream)
{
    const QByteArray fresh = stream ? stream->readAll() : QByteArray();
    _arrived = _arrived || !fresh.isEmpty();
    if (_pacer)
        _pacer->add(fresh, _clock.nsecsElapsed());
}

void AudioRecorder::deliver()
{
    readFrom(_stream);
    const QByteArray chunk = _pacer ? _pacer->take(_clock.nsecsElapsed()) : QByteArray();
    if (!chunk.isEmpty())
        Q_EMIT pcmChunk(chunk);
    if (std::exchange(_arrived, false))
        Q_EMIT captureArrived();
}

void AudioRecorder::catchUp()
{
    if (!_pacer)
        return;
    readFrom(_stream);
    const QByteArray chunk = _pacer->catchUp(_clock.nsecsElapsed());
    if (!chunk.isEmpty())
        Q_EMIT pcmChunk(chunk);
}

void AudioRecorder::closeSource()
{
    if (!_source)
        return;
    _stopping = true;
    _tick->stop();
    QAudioSource *source = std::exchange(_source, nullptr);
    const QPointer<QIODevice> stream = std::exchange(_stream, nullptr);
    _activeDeviceId.clear();
    source->disconnect(this);
    // What the device still holds was captured before now: it belongs to the span.
    readFrom(stream);
    source->stop();
    source->deleteLater();
    _stopping = false;
}

void AudioRecorder::stop()
{
    if (!_pacer && !_source)
        return;
    closeSource();
    // The span up to now is handed over whole once this recorder is stopped, so whoever takes it may
    // start it again; audio ahead of now is not of this span.
    QByteArray rest;
    if (_pacer)
        rest = _pacer->take(_clock.nsecsElapsed()) + _pacer->catchUp(_clock.nsecsElapsed());
    _pacer.reset();
    if (!rest.isEmpty())
        Q_EMIT pcmChunk(rest);
    Q_EMIT recordStateChanged(stateName(QAudio::StoppedState));
}

bool AudioRecorder::isRecording() const
{
    return _source && _source->state() != QAudio::StoppedState;
}

void AudioRecorder::onStateChanged()
{
    if (!_source)
        return;
    const QAudio::State state = _source->state();
    Q_EMIT recordStateChanged(stateName(state));
    if (state == QAudio::StoppedState && !_stopping)
        Q_EMIT interrupted(errorName(_source->error()));
}

} // namespace vesk
