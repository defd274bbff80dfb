#pragma once

#include "capture_pacer.h"
#include "features/call/domain/audio_input_device.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <optional>

class QAudioSource;
class QIODevice;
class QTimer;

namespace vesk {

// The microphone as 16-bit mono PCM (48 kHz for the call, the device's own rate for voice clips),
// delivered every few tens of milliseconds as it is captured, the last part read when it stops.
// Qt 6.4's audio input offers no switches for gain control, echo cancellation or noise suppression, so
// the signal is taken as the device gives it.
class AudioRecorder : public QObject
{
    Q_OBJECT

public:
    static constexpr int kCallSampleRate = 48000;

    explicit AudioRecorder(QObject *parent = nullptr);
    ~AudioRecorder() override;

    QList<AudioInputDevice> listInputDevices() const;
    // Starts capture from `deviceId`, or the system default when empty or no longer present;
    // false, with the reason in `error`, when no stream could be opened.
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
    qsizetype waitingBytes() const { return _pacer ? _pacer->pendingBytes() : 0; }

Q_SIGNALS:
    void pcmChunk(const QByteArray &chunk);
    // The device handed over audio; it may be ahead of its time and wait in the recorder a while, so this
    // says the device is alive where a chunk may not.
    void captureArrived();
    void recordStateChanged(const QString &state);
    // The stream stopped without stop() being called (device gone, audio server error).
    void interrupted(const QString &reason);

private:
    void onStateChanged();
    // Gives what `stream` holds to the pacer.
    void readFrom(QIODevice *stream);
    void deliver();
    // Closes the device, keeping the span.
    void closeSource();

    QAudioSource *_source = nullptr;
    QPointer<QIODevice> _stream;
    QString _activeDeviceId;
    bool _stopping = false;
    QTimer *_tick;
    QElapsedTimer _clock;
    // From a start to the stop, across restarts: what the device handed over, passed on as its time
    // comes.
    std::optional<CapturePacer> _pacer;
    bool _arrived = false;
};

} // namespace vesk
