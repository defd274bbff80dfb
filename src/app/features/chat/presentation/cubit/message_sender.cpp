#include "message_sender.h"

#include "chat_state_port.h"
#include "core/app_paths.h"
#include "core/log.h"
#include "core/services/upload_request.h"
#include "deleted_messages.h"
#include "features/chat/data/chat_uploader.h"
#include "features/chat/data/zorp_server_client.h"

#include <QDateTime>
#include <QFileInfo>
#include <QPointer>
#include <QUuid>

namespace vesk {

namespace {

const char *const kSenderLog = "ChatCubit";
constexpr qsizetype kQuoteLength = 120;

QString newMessageId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QString uploadKind(MessageType type)
{
    switch (type) {
    case MessageType::audioPtt:
        return QStringLiteral("audio_ptt");
    case MessageType::video:
        return QStringLiteral("video");
    case MessageType::image:
        return QStringLiteral("image");
    default:
        return QStringLiteral("file");
    }
}

QString emptyContentLabel(MessageType type)
{
    switch (type) {
    case MessageType::audioPtt:
        return QStringLiteral("🎵 Áudio");
    case MessageType::image:
        return QStringLiteral("📷 Imagem");
    case MessageType::video:
        return QStringLiteral("📹 Vídeo");
    case MessageType::file:
        return QStringLiteral("📁 Arquivo");
    default:
        return QStringLiteral("Mensagem");
    }
}

QString quoteOf(const MessageEntity &replied, bool labelByKind)
{
    if (replied.content.isEmpty())
        return labelByKind ? emptyContentLabel(replied.type) : QStringLiteral("Mensagem");
    if (replied.content.size() > kQuoteLength) {
        // Never split a surrogate pair: a lone half is not valid text on the wire.
        qsizetype cut = kQuoteLength;
        if (replied.content.at(cut - 1).isHighSurrogate())
            --cut;
        return replied.content.left(cut) + QStringLiteral("...");
    }
    return replied.content;
}

QString voiceClipText(std::chrono::seconds seconds)
{
    return QStringLiteral("Mensagem de voz (") + QString::number(seconds.count()) + QStringLiteral("s)");
}

} // namespace

MessageSender::MessageSender(ChatStatePort &state, ZorpServerClient &server, const ChatUploader &uploader,
                             Hooks hooks, QObject *parent)
    : QObject(parent)
    , _state(state)
    , _server(server)
    , _uploader(uploader)
    , _hooks(std::move(hooks))
{ }

MessageEntity MessageSender::newLocalCopy(const QString &content, MessageType type, bool forTextReply) const
{
    MessageEntity copy;
    copy.id = newMessageId();
    copy.senderName = QStringLiteral("Você");
    copy.senderAvatar = QStringLiteral("🐕");
    copy.content = content;
    copy.type = type;
    copy.timestamp = QDateTime::currentDateTime();
    copy.isMine = true;
    if (const std::optional<MessageEntity> &replied = _state.current().replyingToMessage) {
        copy.replyToId = replied->id;
        copy.replyToSender = replied->senderName;
        // Deleted while the reply was written: the quote carries no word of it.
        copy.isReplyToDeleted = replied->isDeletedForEveryone;
        copy.replyToContent
            = replied->isDeletedForEveryone ? MessageEntity::deletedText() : quoteOf(*replied, forTextReply);
    }
    return copy;
}

void MessageSender::deliver(const OutgoingMessage &outgoing)
{
    MessageList list = _state.current().messagesByChannel.value(outgoing.channelId);
    list.append(outgoing.localCopy);
    MessagesByChannel messages = _state.current().messagesByChannel;
    messages.insert(outgoing.channelId, list);
    _state.apply(_state.current().copyWith(
        {.messagesByChannel = messages, .isRecordingPtt = outgoing.isRecordingPtt, .clearReplyingTo = true}));
    if (_hooks.markWelcomeSeen)
        _hooks.markWelcomeSeen(outgoing.channelId);

    ChatMessageOptions options = outgoing.options;
    options.replyToId = outgoing.localCopy.replyToId;
    options.replyToSender = outgoing.localCopy.replyToSender;
    options.replyToContent = outgoing.localCopy.replyToContent;
    _server.sendChatMessage(outgoing.channelId, outgoing.wireContent, outgoing.localCopy.id,
                            outgoing.workspaceScope, options);
}

void MessageSender::send(const QString &text)
{
    // Only a real reply carries a quote header; typed text that looks like one is sent as plain text.
    const QString trimmed = MessageEntity::neutralizeReplyMarker(text.trimmed());
    if (trimmed.isEmpty())
        return;
    OutgoingMessage outgoing {newLocalCopy(trimmed, MessageType::text, true),
                              _state.current().selectedChannelId,
                              _state.current().workspaceScope(),
                              trimmed,
                              {},
                              std::nullopt};
    const MessageEntity &copy = outgoing.localCopy;
    if (copy.replyToId && copy.replyToSender && copy.replyToContent)
        outgoing.wireContent = MessageEntity::formatWithReplyMeta(*copy.replyToId, *copy.replyToSender,
                                                                  *copy.replyToContent, trimmed);
    deliver(outgoing);
}

QCoro::Task<Outcome<Done>> MessageSender::uploadAndSendFile(std::optional<QByteArray> bytes, QString fileName,
                                                            std::optional<QString> filePath, qint64 size,
                                                            MessageType type,
                                                            std::function<void(qint64, qint64)> progress,
                                                            QPointer<HttpCancelToken> cancel)
{
    QPointer<MessageSender> self(this);
    // Where the file was started is where it goes, whatever is open when the upload ends.
    const QString channelId = _state.current().selectedChannelId;
    const QString scope = _state.current().workspaceScope();

    QList<MultipartPart> parts;
    if (filePath && !filePath->isEmpty())
        parts.append(MultipartPart::file(QStringLiteral("file"), QFileInfo(*filePath).fileName(), *filePath));
    else if (bytes)
        parts.append(MultipartPart::bytes(QStringLiteral("file"), fileName, *bytes));
    else
        co_return Outcome<Done>::failure(QStringLiteral("Nenhum arquivo para enviar."));

    const bool cancellable = !cancel.isNull();
    const ChatUploader::Outcome uploaded = co_await _uploader.upload(parts, std::move(progress), cancel);
    // A cancel (or its token's end) that came as the answer arrived still wins: the user was told
    // nothing would be sent.
    const bool cancelled = uploaded.cancelled || (cancellable && (!cancel || cancel->isCancelled()));
    if (!self || cancelled)
        co_return Outcome<Done>::failure(QStringLiteral("envio cancelado"));
    if (!uploaded.url) {
        logLine(kSenderLog, QStringLiteral("uploadAndSendFile error: ") + uploaded.error);
        co_return Outcome<Done>::failure(uploaded.error);
    }

    const QString url = uploaded.url->toString();
    const QString kind = uploadKind(type);
    // The name goes out as the message's text, so a name that looks like a quote header is neutralised.
    const QString content = MessageEntity::neutralizeReplyMarker(fileName);
    OutgoingMessage outgoing {
        self->newLocalCopy(content, type, false), channelId, scope, content, {}, std::nullopt};
    outgoing.localCopy.senderAvatar = self->_server.avatar().value_or(QStringLiteral("🐕"));
    outgoing.localCopy.attachmentUrl = url;
    outgoing.localCopy.attachmentName = fileName;
    outgoing.localCopy.attachmentSize = size;
    outgoing.localCopy.attachmentType = kind;
    outgoing.options.kind = kind;
    outgoing.options.attachmentUrl = url;
    outgoing.options.attachmentName = fileName;
    outgoing.options.attachmentSize = size;
    outgoing.options.attachmentType = kind;
    self->deliver(outgoing);
    co_return Outcome<Done>::success({});
}

QCoro::Task<Outcome<Done>> MessageSender::sendAudioPtt(QString path, std::chrono::milliseconds duration)
{
    QPointer<MessageSender> self(this);
    const QString channelId = _state.current().selectedChannelId;
    const QString scope = _state.current().workspaceScope();
    const QString id = newMessageId();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(duration);

    ChatUploader::Outcome uploaded;
    if (!path.isEmpty()) {
        const QString storedName
            = QStringLiteral("ptt_") + id + QLatin1Char('.') + AppPaths::clipExtension(path);
        QList<MultipartPart> parts;
        // A clip whose file is gone is still posted; the server decides what that is worth.
        if (QFileInfo::exists(path))
            parts.append(MultipartPart::file(QStringLiteral("file"), storedName, path));
        uploaded = co_await _uploader.upload(parts);
        if (!self)
            co_return Outcome<Done>::failure(QStringLiteral("envio cancelado"));
        if (uploaded.url)
            logLine(kSenderLog, QStringLiteral("Audio upload success: ") + uploaded.url->toString());
        else
            logLine(kSenderLog, QStringLiteral("Audio upload error: ") + uploaded.error);
    }
    if (!uploaded.url) {
        logLine(kSenderLog,
                QStringLiteral("Falha no upload do áudio para o servidor. Mensagem não transmitida."));
        if (uploaded.error.isEmpty())
            co_return Outcome<Done>::failure(QStringLiteral("Falha no upload do áudio para o servidor."));
        co_return Outcome<Done>::failure(uploaded.error);
    }

    const QString url = uploaded.url->toString();
    const QString text = voiceClipText(seconds);
    OutgoingMessage outgoing {
        self->newLocalCopy(text, MessageType::audioPtt, false), channelId, scope, text, {}, false};
    outgoing.localCopy.id = id;
    outgoing.localCopy.senderAvatar = self->_server.avatar().value_or(QStringLiteral("🐕"));
    outgoing.localCopy.audioDuration = seconds;
    // The local file plays without a download; a forward still needs the stored address.
    if (QFileInfo::exists(path)) {
        outgoing.localCopy.attachmentUrl = path;
        self->_uploadedClipUrls.insert(id, url);
    } else {
        outgoing.localCopy.attachmentUrl = url;
    }
    outgoing.options.kind = QStringLiteral("audio_ptt");
    outgoing.options.attachmentUrl = url;
    outgoing.options.audioDuration = seconds.count();
    self->deliver(outgoing);
    co_return Outcome<Done>::success({});
}

void MessageSender::setPttRecording(bool recording)
{
    _state.apply(_state.current().copyWith({.isRecordingPtt = recording}));
}

void MessageSender::setReplyingTo(const std::optional<MessageEntity> &message)
{
    if (message)
        _state.apply(_state.current().copyWith({.replyingToMessage = *message}));
    else
        _state.apply(_state.current().copyWith({.clearReplyingTo = true}));
}

bool MessageSender::forward(const MessageEntity &message, const std::optional<QString> &targetChannelId,
                            const std::optional<WorkspaceMemberEntity> &targetMember)
{
    QString channelId;
    if (targetChannelId)
        channelId = *targetChannelId;
    else if (targetMember)
        channelId = _hooks.directMessageChannelId(targetMember->email);
    else
        return false;
    // The dialog holds the message as it was when it opened.
    if (message.isDeletedForEveryone || wasDeletedForEveryone(_state.current(), message.id)) {
        logLine(kSenderLog, QStringLiteral("forwardMessage: %1 was deleted for everyone").arg(message.id));
        return false;
    }

    ChatMessageOptions options;
    if (message.attachmentUrl) {
        QString url = _uploadedClipUrls.value(message.id, *message.attachmentUrl);
        const QUrl address(url);
        if (address.scheme() != QLatin1String("http") && address.scheme() != QLatin1String("https")) {
            logLine(
                kSenderLog,
                QStringLiteral("forwardMessage: the attachment of %1 was never uploaded").arg(message.id));
            return false;
        }
        options.kind = message.attachmentType.value_or(QStringLiteral("file"));
        options.attachmentUrl = url;
    }
    options.attachmentName = message.attachmentName;
    options.attachmentSize = message.attachmentSize;
    options.attachmentType = message.attachmentType;
    if (message.audioDuration)
        options.audioDuration = message.audioDuration->count();
    _server.sendChatMessage(channelId, MessageEntity::neutralizeReplyMarker(message.content), newMessageId(),
                            _state.current().workspaceScope(), options);
    return true;
}

} // namespace vesk
