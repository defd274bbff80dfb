#pragma once

#include "chat_state.h"
#include "features/call/data/unsent_minutes.h"
#include "features/chat/data/inbound_records.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace vesk {

class CallCubit;
class ChatStatePort;
class HttpClient;
class HuddleAudioRecorder;
class ZorpServerClient;

// Huddle recording in the chat controller: holds this client's microphone (opening it when no call
// has), tells the server, feeds the microphone into the recorder (silence while muted) until this
// user stops it, leaves the huddle or the disk takes no more (what it holds is then sent, and the user
// told at once), keeps the finished file until the minutes service accepts it (a recording with no
// audio is not uploaded; time the microphone gave nothing is silence in it, and the user is told), and
// follows the server's recording state of the huddle this client is in.
class HuddleRecordingController : public QObject
{
    Q_OBJECT

public:
    struct Hooks
    {
        // The signed-in session's token, read when a recording stops.
        std::function<QString()> token;
        // Monotonic milliseconds: a recording's length, which a clock set forward or back leaves alone.
        std::function<qint64()> clock;
        // Shows a failure notice in the call-control window; false when that window is not shown.
        std::function<bool(const QString &text)> callWindowNotice;
    };
    // Where the press came from: its notices show there.
    enum class Origin { mainWindow, callWindow };

    // `unsentFolder`: where recordings wait for the minutes service; the app's data folder when empty.
    HuddleRecordingController(ChatStatePort &state, ZorpServerClient &server, CallCubit &call,
                              HuddleAudioRecorder &recorder, HttpClient *http, QUrl chatServer,
                              QString unsentFolder, Hooks hooks, QObject *parent = nullptr);
    ~HuddleRecordingController() override;

    QList<QMetaObject::Connection> subscribe();

    void toggle(Origin origin = Origin::mainWindow);
    // Starts once the microphone is open; refused, with a notice, when it cannot be.
    void start(Origin origin = Origin::mainWindow);
    void stop(Origin origin = Origin::mainWindow);
    // The user leaves the huddle: this client's recording ends with it.
    void leaving();
    // A new socket, the huddle room joined again: a recording that ran through the drop is claimed
    // again, since a server may have let it go with the old socket (the start of one begun meanwhile
    // is still waiting to go out).
    void reclaim();
    // A session began: the recordings its user left unsent go to the minutes service again.
    void sendUnsent();
    // The controller closes: the microphone no longer reaches the recorder (its file stays open).
    void shutdown();
    // This client's own recorder is running (the shared flag may be another participant's).
    bool isRecordingHere() const;

Q_SIGNALS:
    // An upload of meeting audio ended: its HTTP status, 0 when it never got an answer.
    void minutesUploadFinished(int status);

private:
    std::optional<QString> recordingScope() const;
    void onChunk(const QByteArray &chunk);
    void stopFeeding();
    // `what` the user is told after the recorder's write failure, which names the disk.
    QString diskNotice(const QString &what) const;
    void handleRecordingState(const HuddleRecordingStateEvent &event);
    void handleDenied(const HuddleRecordDeniedEvent &event);
    QCoro::Task<void> startWithMicrophone(QString channelId, Origin origin);
    // Applies `next` with `text` as a failure notice, shown where the press came from.
    void applyWithNotice(ChatState next, const QString &text, Origin origin);
    // Stops the recorder, lets the microphone go and uploads the file for the huddle `channelId`; the
    // notice the user gets about it: a recording with no audio at all is dropped, one the microphone
    // left silent for a while is sent with silence there.
    std::optional<QString> finishAndUpload(const QString &channelId, const std::optional<QString> &scope);
    // Sends `entry`; a kept one is removed once the service accepts it.
    QCoro::Task<void> upload(UnsentMinutes::Entry entry, bool kept, QString token);
    void reportUpload(const UnsentMinutes::Entry &entry, bool kept, int status, const QByteArray &body,
                      const QString &failure);

    ChatStatePort &_state;
    ZorpServerClient &_server;
    CallCubit &_call;
    HuddleAudioRecorder &_recorder;
    HttpClient *_http;
    QUrl _chatServer;
    UnsentMinutes _unsent;
    Hooks _hooks;
    // Kept recordings on their way to the service: a second sign-in does not send them twice.
    QSet<QString> _uploading;
    QMetaObject::Connection _chunks;
    // Raised by every start and stop: a start that was opening the microphone when a stop came gives up.
    quint64 _attempt = 0;
    bool _openingMicrophone = false;
    // Where the running recording was started from: a stop of its own tells the user there.
    Origin _origin = Origin::mainWindow;
    // The capture's missing milliseconds when this recording started.
    qint64 _missingAtStartMs = 0;
    // A start was sent and the server has neither taken it (its recording state naming us) nor denied it.
    bool _startUnanswered = false;
    // That start is the claim made again after a reconnection: a denial ends the recording, keeping it.
    bool _reclaiming = false;
    // The start was given while the socket was down and waits for it.
    bool _startWaits = false;
    // When this recording started, on the hooks' clock.
    qint64 _startedAt = 0;
};

} // namespace vesk
