#pragma once

#include "capture_span.h"

#include <QAudioDevice>
#include <QAudioFormat>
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
    // What the streams read, passed on as its time comes.
    CaptureSpan span;
};

// Opens, reads and closes the audio source on a thread of its own: an audio server that does not answer
// (a suspended source) holds this thread in the open, never the window's. Each open carries a
// generation: an open that a later request made stale is skipped, and what a stream hands over says
// which one it came from. It reads once a piece's time, and tells its owner only when whole pieces are due
// or the device handed something over.
class AudioCaptureWorker : public QObject
{
    Q_OBJECT

public:
    // Reads the stream every `pieceMs`: some sources hand over what they hold only when asked, and the
    // stream's own signal then comes seconds apart.
    AudioCaptureWorker(std::shared_ptr<CaptureShared> shared, int pieceMs);
    ~AudioCaptureWorker() override;

    // Once a stream was opened, the process ends at its exit, with its status, before the audio server's
    // client library is torn down: that teardown aborts under a capture thread still held in an open, and
    // at times under a reply to a stream just closed. Called as a recorder goes: the library its opens
    // brought up is there by then, so this runs first.
    static void guardExit();

    void open(quint64 generation, const QAudioDevice &device, const QAudioFormat &format, int bufferBytes);
    void close();

Q_SIGNALS:
    void openFailed(quint64 generation, const QString &reason);
    // The span has something new to take.
    void spanReady();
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
