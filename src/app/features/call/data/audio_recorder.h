#pragma once

#include "features/call/domain/audio_input_device.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <memory>

class QThread;

namespace vesk {

class AudioCaptureWorker;
struct CaptureShared;

// The microphone as 16-bit mono PCM (48 kHz for the call, the device's own rate for voice clips),
// delivered in whole pieces of kPieceMs as it is captured, the last part read when it stops.
// Qt 6.4's audio input offers no switches for gain control, echo cancellation or noise suppression, so
// the signal is taken as the device gives it. The device is opened, read and closed on a thread of its
// own, so a device that does not answer never holds the caller's thread.
class AudioRecorder : public QObject
{
    Q_OBJECT

public:
    static constexpr int kCallSampleRate = 48000;
    // The audio server hands capture over in fragments of this length, and the recorder passes audio on
    // in pieces of it. Left to the server, a fragment can be two seconds long: a short recording then
    // gets nothing and every recording loses its last one. Each piece wakes the client and goes to the
    // engine, which answers it: 40 ms keep a call's delay small at half the wake-ups of 20 ms.
    static constexpr int kPieceMs = 40;
    static constexpr qsizetype kCallPieceBytes = qsizetype(kCallSampleRate) / 1000 * kPieceMs * 2;
    // The thread that opens and reads the device.
    static constexpr const char *kCaptureThreadName = "mic capture";

    explicit AudioRecorder(QObject *parent = nullptr);
    ~AudioRecorder() override;

    QList<AudioInputDevice> listInputDevices() const;
    // Starts capture from `deviceId`, or the system default when empty or no longer present: the span
    // begins now and the device is opened meanwhile; false, with the reason in `error`, when there is
    // no such device or it cannot record this format. A device that then fails to open says so by
    // openFailed().
    bool start(const QString &deviceId, QString *error, int sampleRate = kCallSampleRate);
    // Ends the span: what it still owes up to now is handed over, as silence where the device gave none.
    void stop();
    // For a stalled device, hands over at once the span up to now, silence for what it has not
    // delivered: whoever leaves the capture now gets its whole time.
    void catchUp();
    bool isRecording() const;
    // The device the current stream reads from; empty when not recording.
    QString activeDeviceId() const { return _activeDeviceId; }
    // Audio the device handed over that waits for its time: the delay a fast device would build up.
    qsizetype waitingBytes() const;
    // Milliseconds of silence put, so far in this recorder's life, where the device gave nothing.
    qint64 missingMs() const;

Q_SIGNALS:
    void pcmChunk(const QByteArray &chunk);
    // The device handed over audio; it may be ahead of its time and wait in the recorder a while, so this
    // says the device is alive where a chunk may not.
    void captureArrived();
    void recordStateChanged(const QString &state);
    // The stream stopped without stop() being called (device gone, audio server error).
    void interrupted(const QString &reason);
    // The device asked for by start() could not be opened; the span goes on, silent.
    void openFailed(const QString &reason);

private:
    // Passes on what the capture thread set aside.
    void deliver();
    // Asks the worker to close the device (without waiting for it), keeping the span.
    void closeSource();
    qint64 now() const;

    // The clock, the newest stream asked for (the worker skips an open a later request made stale) and
    // the span: from a start to the stop, across restarts, what the device handed over.
    std::shared_ptr<CaptureShared> _shared;
    QThread *_thread;
    AudioCaptureWorker *_worker;
    QString _activeDeviceId;
};

} // namespace vesk
