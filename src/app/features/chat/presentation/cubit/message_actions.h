#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <qcoro/qcorotask.h>

namespace vesk {

class AudioTranscriptionService;
class ChatStatePort;
class ZorpServerClient;

// What the user does to a message of the open channel: edit it, delete it for everyone, react to it,
// and have a voice clip transcribed.
class MessageActions : public QObject
{
    Q_OBJECT

public:
    // Without a transcription service no clip is transcribed.
    MessageActions(ChatStatePort &state, ZorpServerClient &server, AudioTranscriptionService *transcription,
                   QObject *parent = nullptr);

    // Requests only: the list changes when the server passes the edit or deletion on. Blank edits are
    // not sent.
    void edit(const QString &messageId, const QString &newText);
    void deleteForEveryone(const QString &messageId);
    // One more of the emoji, sent as the new total; a message not in the open channel gets nothing.
    void addReaction(const QString &messageId, const QString &emoji);
    // Stores the transcript in the channel and message where it was asked, whatever is open by then.
    QCoro::Task<void> transcribe(QString messageId);
    void setAudioTranscript(const QString &messageId, const QString &transcript, const QString &summary);

private:
    void storeTranscript(const QString &channelId, const QString &messageId, const QString &transcript,
                         const QString &summary, bool isTranscribing);

    ChatStatePort &_state;
    ZorpServerClient &_server;
    QPointer<AudioTranscriptionService> _transcription;
};

} // namespace vesk
