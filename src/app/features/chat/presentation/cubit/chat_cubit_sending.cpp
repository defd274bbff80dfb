/*
 * Forwards sending to the _sender member: text, file uploads with progress and cancellation,
 * push-to-talk audio, reply targeting, forwarding and local-copy creation. The upload and audio
 * calls return the sender's coroutine tasks, so the caller awaits their Outcome. Clearing the
 * reply target is setting it to nullopt.
 */
#include "chat_cubit.h"
#include "message_sender.h"

namespace vesk {

void ChatCubit::sendMessage(const QString &text)
{
    _sender->send(text);
}

QCoro::Task<Outcome<Done>> ChatCubit::uploadAndSendFile(std::optional<QByteArray> bytes, QString fileName,
                                                        std::optional<QString> filePath, qint64 size,
                                                        MessageType type,
                                                        std::function<void(qint64, qint64)> progress,
                                                        QPointer<HttpCancelToken> cancel)
{
    // Every argument is moved into the sender's call, so the cubit keeps no copy of the bytes,
    // callback or cancel token.
    return _sender->uploadAndSendFile(std::move(bytes), std::move(fileName), std::move(filePath), size, type,
                                      std::move(progress), std::move(cancel));
}

QCoro::Task<Outcome<Done>> ChatCubit::sendAudioPtt(QString path, std::chrono::milliseconds duration)
{
    return _sender->sendAudioPtt(std::move(path), duration);
}

void ChatCubit::setPttRecording(bool recording)
{
    _sender->setPttRecording(recording);
}

void ChatCubit::setReplyingTo(const std::optional<MessageEntity> &message)
{
    _sender->setReplyingTo(message);
}

void ChatCubit::clearReplyingTo()
{
    _sender->setReplyingTo(std::nullopt);
}

// The target is given either as a channel id or as a member, both optional. The sender's bool
// result is returned unchanged.
bool ChatCubit::forwardMessage(const MessageEntity &message, const std::optional<QString> &targetChannelId,
                               const std::optional<WorkspaceMemberEntity> &targetMember)
{
    return _sender->forward(message, targetChannelId, targetMember);
}

MessageEntity ChatCubit::newLocalCopy(const QString &content, MessageType type, bool forTextReply) const
{
    return _sender->newLocalCopy(content, type, forTextReply);
}

} // namespace vesk
