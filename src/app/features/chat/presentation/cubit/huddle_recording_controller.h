#pragma once

#include "chat_state.h"
#include "features/chat/data/inbound_records.h"

#include <QList>
#include <QObject>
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

// Huddle recording in the chat controller: tells the server, feeds this client's microphone into the
// recorder (silence while muted), uploads the finished file for meeting minutes, and follows the
// server's recording state for every participant.
class HuddleRecordingController : public QObject
{
    Q_OBJECT

public:
    struct Hooks
    {
        // The signed-in session's token, read when a recording stops.
        std::function<QString()> token;
        // Epoch milliseconds: the recording's length.
        std::function<qint64()> clock;
    };

    HuddleRecordingController(ChatStatePort &state, ZorpServerClient &server, CallCubit &call,
                              HuddleAudioRecorder &recorder, HttpClient *http, QUrl chatServer, Hooks hooks,
                              QObject *parent = nullptr);
    ~HuddleRecordingController() override;

    QList<QMetaObject::Connection> subscribe();

    void toggle();
    void start();
    void stop();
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
    void handleRecordingState(const HuddleRecordingStateEvent &event);
    void handleDenied(const HuddleRecordDeniedEvent &event);
    // Stops the recorder and uploads its file for the huddle `channelId`.
    void finishAndUpload(const QString &channelId, const std::optional<QString> &scope);
    QCoro::Task<void> upload(QString path, QString channelId, std::optional<QString> scope, QString token,
                             QString participants, qint64 seconds);
    void reportUpload(int status, const QByteArray &body, const QString &failure);

    ChatStatePort &_state;
    ZorpServerClient &_server;
    CallCubit &_call;
    HuddleAudioRecorder &_recorder;
    HttpClient *_http;
    QUrl _chatServer;
    Hooks _hooks;
    QMetaObject::Connection _chunks;
    // The huddle this client's recording belongs to.
    QString _recordingChannelId;
};

} // namespace vesk
