#pragma once

#include <QObject>
#include <QString>

class QTimer;

namespace vesk {

class AudioRecorder;

// The microphone test's level: reads 16-bit PCM from one microphone and, every 150 ms, turns the
// loudest sample since the previous tick into the bar's fill (0 to 1). Nothing is written to disk.
class MicLevelMeter : public QObject
{
    Q_OBJECT

public:
    static constexpr int kTickMs = 150;

    explicit MicLevelMeter(QObject *parent = nullptr);
    ~MicLevelMeter() override;

    // Starts reading `deviceId` (empty: the system default) at `sampleRate`; false with the reason in
    // `error` when no stream opens. A running test is stopped first.
    bool start(const QString &deviceId, int sampleRate, QString *error);
    void stop();
    bool isRunning() const { return _running; }
    // The device the test reads from; empty when stopped or on the default.
    QString deviceId() const { return _deviceId; }
    qreal level() const { return _level; }
    AudioRecorder *recorder() const { return _recorder; }

Q_SIGNALS:
    void levelChanged(qreal level);
    // The stream stopped on its own (device gone, audio server failed); the meter is stopped.
    void interrupted(const QString &reason);

private:
    void tick();

    AudioRecorder *_recorder;
    QTimer *_timer;
    QString _deviceId;
    // The loudest sample since the last tick, in dBFS.
    qreal _loudestDbfs = -1000;
    qreal _level = 0;
    bool _running = false;
};

} // namespace vesk
