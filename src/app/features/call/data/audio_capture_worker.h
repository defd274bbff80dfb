#pragma once

#include <QAudioDevice>
#include <QAudioFormat>
#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <atomic>
#include <memory>

class QAudioSource;
class QIODevice;
class QTimer;

namespace vesk {

// What the worker shares with its owner, kept alive by whichever of the two goes last.
struct CaptureShared
{
    // Stamps every read.
    QElapsedTimer clock;
    // The newest stream asked for.
    std::atomic<quint64> latest {0};
    // Held in an open, waiting for the audio server.
    std::atomic<bool> opening {false};
};

// Opens, reads and closes the audio source on a thread of its own: an audio server that does not answer
// (a suspended source) holds this thread in the open, never the window's. Each open carries a
// generation: an open that a later request made stale is skipped, and what a stream hands over says
// which one it came from.
class AudioCaptureWorker : public QObject
{
    Q_OBJECT

public:
    // Reads the stream every `pollMs`: some sources hand over what they hold only when asked.
    AudioCaptureWorker(std::shared_ptr<CaptureShared> shared, int pollMs);
    ~AudioCaptureWorker() override;

    void open(quint64 generation, const QAudioDevice &device, const QAudioFormat &format, int bufferBytes);
    void close();

Q_SIGNALS:
    void openFailed(quint64 generation, const QString &reason);
    // `data` read at `atNs`; by the stream's own count (its opening and what it handed over before)
    // it began at `deviceStartNs`.
    void captured(quint64 generation, const QByteArray &data, qint64 atNs, qint64 deviceStartNs);
    void stateChanged(quint64 generation, const QString &state);
    // The stream stopped without close() (device gone, audio server error).
    void interrupted(quint64 generation, const QString &reason);

private:
    void read();

    std::shared_ptr<CaptureShared> _shared;
    QTimer *_poll;
    QAudioSource *_source = nullptr;
    QPointer<QIODevice> _stream;
    quint64 _generation = 0;
    QAudioFormat _format;
    qint64 _openedAtNs = 0;
    qint64 _streamBytes = 0;
};

} // namespace vesk
