#include "audio_recorder.h"

#include <QAudioFormat>
#include <QAudioSource>
#include <QMediaDevices>

namespace vesk {

namespace {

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
{ }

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
    stop();
    QAudioDevice device = QMediaDevices::defaultAudioInput();
    for (const QAudioDevice &candidate : QMediaDevices::audioInputs()) {
        if (!deviceId.isEmpty() && QString::fromUtf8(candidate.id()) == deviceId)
            device = candidate;
    }
    if (device.isNull()) {
        *error = QStringLiteral("no audio input device");
        return false;
    }
    QAudioFormat format;
    format.setSampleRate(sampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(format)) {
        *error = QStringLiteral("the device does not record 16-bit mono at %1 Hz").arg(sampleRate);
        return false;
    }
    _source = new QAudioSource(device, format, this);
    connect(_source, &QAudioSource::stateChanged, this, &AudioRecorder::onStateChanged);
    _stream = _source->start();
    if (!_stream || _source->error() != QAudio::NoError) {
        *error = errorName(_source->error());
        stop();
        return false;
    }
    _activeDeviceId = QString::fromUtf8(device.id());
    connect(_stream, &QIODevice::readyRead, this, [this] {
        if (!_stream)
            return;
        const QByteArray chunk = _stream->readAll();
        if (!chunk.isEmpty())
            Q_EMIT pcmChunk(chunk);
    });
    return true;
}

void AudioRecorder::stop()
{
    if (!_source)
        return;
    _stopping = true;
    QAudioSource *source = std::exchange(_source, nullptr);
    _stream = nullptr;
    _activeDeviceId.clear();
    source->disconnect(this);
    source->stop();
    source->deleteLater();
    _stopping = false;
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
