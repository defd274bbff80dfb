#include "audio_capture_worker.h"

#include <QAudioSource>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace vesk {

namespace {

// A capture stream was asked of the audio server in this process: its client library is up.
std::atomic<bool> anyOpen {false};

void endBeforeAudioTeardown(int status, void *)
{
    // What the exit would still run is that library's teardown and what came up before it. It aborts
    // when a capture thread still waits in an open (it frees the lock that thread waits on), and at
    // times when the server answers a stream closed just before.
    std::fflush(nullptr);
    std::_Exit(status);
}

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

} // namespace

AudioCaptureWorker::AudioCaptureWorker(std::shared_ptr<CaptureShared> shared, int pieceMs)
    : _shared(std::move(shared))
    , _poll(new QTimer(this))
{
    // Coarse: it wakes with the stream's own timer of the same length rather than beside it.
    _poll->setTimerType(Qt::CoarseTimer);
    _poll->setInterval(pieceMs);
    connect(_poll, &QTimer::timeout, this, &AudioCaptureWorker::read);
}

void AudioCaptureWorker::guardExit()
{
    if (!anyOpen)
        return;
    static std::once_flag once;
    std::call_once(once, [] { on_exit(endBeforeAudioTeardown, nullptr); });
}

AudioCaptureWorker::~AudioCaptureWorker()
{
    close();
}

void AudioCaptureWorker::open(quint64 generation, const QAudioDevice &device, const QAudioFormat &format,
                              int bufferBytes)
{
    close();
    // Asked for again (or stopped) while this thread was held in an earlier open: only the newest counts.
    if (generation != _shared->latest.load())
        return;
    _generation = generation;
    _format = format;
    _streamBytes = 0;
    _source = new QAudioSource(device, format);
    _source->setBufferSize(bufferBytes);
    connect(_source, &QAudioSource::stateChanged, this, [this](QAudio::State state) {
        Q_EMIT stateChanged(_generation, stateName(state));
        if (state == QAudio::StoppedState)
            Q_EMIT interrupted(_generation, errorName(_source->error()));
    });
    // Returns only once the audio server answers: a suspended source holds it until it is resumed.
    _shared->opening = true;
    anyOpen = true;
    _stream = _source->start();
    _shared->opening = false;
    _openedAtNs = _shared->clock.nsecsElapsed();
    if (!_stream || _source->error() != QAudio::NoError) {
        const QString reason = errorName(_source->error());
        close();
        Q_EMIT openFailed(generation, reason);
        return;
    }
    _poll->start();
}

void AudioCaptureWorker::read()
{
    if (!_stream)
        return;
    const QByteArray data = _stream->readAll();
    const qint64 deviceStartNs
        = _openedAtNs + _streamBytes / _format.bytesPerFrame() * 1'000'000'000 / _format.sampleRate();
    _streamBytes += data.size();
    if (_shared->span.add(_generation, data, _shared->clock.nsecsElapsed(), deviceStartNs))
        Q_EMIT spanReady();
}

void AudioCaptureWorker::close()
{
    if (!_source)
        return;
    _poll->stop();
    // What the device still holds was captured before now: it belongs to the span.
    read();
    QAudioSource *source = std::exchange(_source, nullptr);
    _stream = nullptr;
    source->disconnect(this);
    source->stop();
    // Not deleted here: its destructor runs the thread's events, which may end this worker.
    source->deleteLater();
}

} // namespace vesk
