#pragma once

#include "core/outcome.h"
#include "core/services/http_download.h"
#include "features/chat/data/chat_message_options.h"
#include "features/chat/domain/message_entity.h"
#include "features/chat/domain/workspace_member_entity.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace vesk {

class ChatStatePort;
class ChatUploader;
class ZorpServerClient;

// The user's own messages: texts, replies with their quote marker, files, voice clips and forwards,
// shown at once as a local copy and sent to the chat server; also the reply target and the
// recording flag of the composer.
class MessageSender : public QObject
{
    Q_OBJECT

public:
    struct Hooks
    {
        // Called after an own message was added to the channel.
        std::function<void(const QString &channelId)> markWelcomeSeen;
        // The direct-message channel with the member of that e-mail, in the open scope.
        std::function<QString(const QString &email)> directMessageChannelId;
    };

    MessageSender(ChatStatePort &state, ZorpServerClient &server, const ChatUploader &uploader, Hooks hooks,
                  QObject *parent = nullptr);

    // Blank texts are ignored; a reply carries its quote marker on the wire only.
    void send(const QString &text);
    QCoro::Task<Outcome<Done>> uploadAndSendFile(std::optional<QByteArray> bytes, QString fileName,
                                                 std::optional<QString> filePath, qint64 size,
                                                 MessageType type,
                                                 std::function<void(qint64, qint64)> progress,
                                                 QPointer<HttpCancelToken> cancel);
    QCoro::Task<Outcome<Done>> sendAudioPtt(QString path, std::chrono::milliseconds duration);
    void setPttRecording(bool recording);
    void setReplyingTo(const std::optional<MessageEntity> &message);
    bool forward(const MessageEntity &message, const std::optional<QString> &targetChannelId,
                 const std::optional<WorkspaceMemberEntity> &targetMember);

    // An own message under a new id, replying to the selected reply target; `forTextReply` quotes an
    // empty replied message by its kind.
    MessageEntity newLocalCopy(const QString &content, MessageType type, bool forTextReply) const;
    // The server confirmed the local copy: its uploaded clip address is no longer needed.
    void forgetUploadedClip(const QString &messageId) { _uploadedClipUrls.remove(messageId); }

private:
    // Adds a local copy to `channelId` and sends it there.
    struct OutgoingMessage
    {
        MessageEntity localCopy;
        QString channelId;
        QString workspaceScope;
        QString wireContent;
        ChatMessageOptions options;
        std::optional<bool> isRecordingPtt;
    };
    void deliver(const OutgoingMessage &outgoing);

    ChatStatePort &_state;
    ZorpServerClient &_server;
    const ChatUploader &_uploader;
    Hooks _hooks;
    // The uploaded address of own voice clips whose local copy points at a file on this machine.
    QHash<QString, QString> _uploadedClipUrls;
};

} // namespace vesk
