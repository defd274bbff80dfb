#pragma once

#include "features/call/domain/audio_input_device.h"
#include "tulvane/tulvane_notice.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QTimer;
class QWidget;

namespace vesk {

class ChatCubit;
class PreferencesStore;
class VoiceClipRecorder;

// The composer's voice clips: picking the microphone, and the start, finish and cancel of a recording.
// A finish or cancel that arrives while the start is still running waits for it and then goes on, so
// the recording bar never shows for a press released early. Notices go to the window's snackbars.
class VoiceClipController : public QObject
{
    Q_OBJECT

public:
    struct Timing
    {
        // A steady clock in milliseconds, the wait before a too-early stop, and the counting tick.
        std::function<qint64()> now;
        std::function<QCoro::Task<void>(std::chrono::milliseconds)> wait;
        std::chrono::milliseconds tick {1000};
        // Epoch milliseconds for the clip's file name.
        std::function<qint64()> epochMs;
        // Where clips are written; the recordings folder when empty.
        QString folder;
    };

    static constexpr std::chrono::milliseconds kMinimumClip {750};

    VoiceClipController(ChatCubit &chat, PreferencesStore &preferences, VoiceClipRecorder &recorder,
                        Timing timing, QWidget *noticeWindow, QObject *parent = nullptr);
    ~VoiceClipController() override;

    bool isRecording() const { return _recording; }
    bool isStarting() const { return _starting; }
    int seconds() const { return _seconds; }
    const QList<AudioInputDevice> &devices() const { return _devices; }
    const std::optional<AudioInputDevice> &chosenDevice() const { return _chosen; }
    const QString &filePath() const { return _filePath; }
    // The user is in a huddle or a direct call.
    bool inCall() const;

    QCoro::Task<void> loadDevices();
    QCoro::Task<void> start();
    QCoro::Task<void> finish();
    QCoro::Task<void> cancel();
    // Stores the choice and uses it from the next recording on.
    void chooseDevice(const AudioInputDevice &device);

    static QString elapsedText(int seconds);

Q_SIGNALS:
    void changed();
    // The end of a start: true when the recorder is running.
    void startEnded(bool started);

private:
    void followConversation();
    QCoro::Task<bool> startRecorder(QString deviceId, QString label, int rate, QString path);
    void endStart(bool started);
    void showRecording();
    void clearRecording();
    void stopTicking();
    void notify(const QString &text, tulvane::TulvaneNotice::Kind kind, int durationMs);
    QString newClipPath(QString *error) const;
    bool isUsableClip(const QString &path) const;

    ChatCubit &_chat;
    PreferencesStore &_preferences;
    VoiceClipRecorder &_recorder;
    Timing _timing;
    QPointer<QWidget> _noticeWindow;
    QTimer *_tick = nullptr;

    QList<AudioInputDevice> _devices;
    std::optional<AudioInputDevice> _chosen;
    QString _filePath;
    int _seconds = 0;
    bool _recording = false;
    bool _starting = false;
    // A finish or cancel is under way: a second click does nothing.
    bool _ending = false;
    bool _finishRequested = false;
    bool _cancelRequested = false;
    std::optional<qint64> _startTime;
    // The conversation the clip is recorded for.
    QString _conversation;
};

} // namespace vesk
