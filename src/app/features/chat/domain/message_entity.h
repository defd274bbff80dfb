#pragma once

#include "chat_identity.h"
#include "message_type.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>
#include <chrono>
#include <optional>
#include <utility>

namespace vesk {

// Emoji and count, in the order the reactions were first seen.
using ReactionCounts = QList<std::pair<QString, int>>;

// The text of a reply split from its quote header.
struct ReplyMeta
{
    QString text;
    std::optional<QString> id;
    std::optional<QString> sender;
    std::optional<QString> content;

    bool operator==(const ReplyMeta &) const = default;
};

// One chat message as the whole client holds it. It has no JSON writer: sends write field by field.
struct MessageEntity
{
    QString id;
    std::optional<QString> channelId;
    QString senderName;
    QString senderAvatar;
    QString content;
    MessageType type = MessageType::text;
    QDateTime timestamp;
    bool isMine = false;
    bool isRead = false;
    ReactionCounts reactions;
    std::optional<std::chrono::seconds> audioDuration;
    std::optional<QString> attachmentUrl;
    std::optional<QString> attachmentName;
    std::optional<qint64> attachmentSize;
    std::optional<QString> attachmentType;
    std::optional<QString> audioTranscript;
    std::optional<QString> audioSummary;
    bool isTranscribing = false;
    std::optional<QDateTime> editedAt;
    bool isDeletedForEveryone = false;
    std::optional<QJsonObject> meetingMinutes;
    std::optional<QString> replyToId;
    std::optional<QString> replyToSender;
    std::optional<QString> replyToContent;
    // The quoted message was deleted for everyone: the quote holds no word of it.
    bool isReplyToDeleted = false;

    struct Changes
    {
        std::optional<QString> content = std::nullopt;
        std::optional<ReactionCounts> reactions = std::nullopt;
        std::optional<QString> attachmentUrl = std::nullopt;
        std::optional<QString> audioTranscript = std::nullopt;
        std::optional<QString> audioSummary = std::nullopt;
        std::optional<bool> isTranscribing = std::nullopt;
        std::optional<QDateTime> editedAt = std::nullopt;
        std::optional<bool> isDeletedForEveryone = std::nullopt;
    };
    MessageEntity copyWith(const Changes &changes) const;

    bool hasReply() const { return replyToSender && !replyToSender->isEmpty(); }
    // This reply once its quoted message is deleted for everyone: the quote keeps whom it names and
    // drops the text.
    MessageEntity quotingDeleted() const;
    // What stands wherever a message deleted for everyone, or a quote of one, would be read.
    static QString deletedText() { return QStringLiteral("Mensagem apagada"); }

    // The quote header "<!--reply:{...}-->\n" in front of the reply's own text.
    static QString formatWithReplyMeta(const QString &replyToId, const QString &replyToSender,
                                       const QString &replyToContent, const QString &text);
    // Text the user wrote, made safe to send: when it begins as a quote header would, a zero-width space
    // goes in front, so no reader takes it for one; other text comes back unchanged.
    static QString neutralizeReplyMarker(const QString &text);
    // A malformed header never fails: the whole text comes back with no reply values.
    static ReplyMeta extractReplyMeta(const QString &text);

    // A live "chat_message" carries its channel and edit time; a history entry does not. Both may carry the
    // deletion mark.
    enum class RecordForm { live, history };
    struct ServerEnvelope
    {
        std::optional<QString> senderId;
        std::optional<QDateTime> timestamp;
        std::optional<QString> channelId;
    };
    // Builds a message from the server's record; empty (with the error) on a value of the wrong type.
    static std::optional<MessageEntity> fromServerRecord(const QJsonObject &payload,
                                                         const ServerEnvelope &envelope,
                                                         const ChatIdentity &identity, RecordForm form,
                                                         QString *error = nullptr);

    bool operator==(const MessageEntity &) const = default;
};

} // namespace vesk

Q_DECLARE_METATYPE(vesk::MessageEntity)
