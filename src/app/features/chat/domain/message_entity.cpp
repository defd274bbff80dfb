/*
 * Builds chat messages from the server's records and handles the quote header that replies carry
 * in front of their text. fromServerRecord reads the payload with a JsonFieldReader. It uses the
 * envelope's sender id and the chat identity to decide whether the message is the user's own, then
 * splits any quote header out of the content with extractReplyMeta. Explicit reply_to_* keys win
 * over the header's values. formatWithReplyMeta writes the header, and neutralizeReplyMarker keeps
 * typed text from being read as one.
 */
#include "message_entity.h"

#include "core/ordered_json.h"
#include "json_field_reader.h"

#include <QJsonDocument>

namespace vesk {

namespace {

// A reply header starts with this marker and ends at the first replyClose after it.
const QString replyOpen = QStringLiteral("<!--reply:");
const QString replyClose = QStringLiteral("-->");
// The name shown on the user's own messages; a sender with this name also counts as the user when
// ids cannot decide.
const QString ownName = QStringLiteral("Você");

// Unlike JsonFieldReader this only raises a flag, so extractReplyMeta can fall back to the whole
// text instead of failing the message. A missing or null key gives nothing and leaves the flag
// alone.
std::optional<QString> optionalString(const QJsonObject &object, QLatin1String key, bool *typeError)
{
    const QJsonValue value = object.value(key);
    if (value.isString())
        return value.toString();
    if (!value.isNull() && !value.isUndefined())
        *typeError = true;
    return std::nullopt;
}

// Ids compare trimmed and without regard to case, as the server and the account server spell them
// differently.
bool sameId(const QString &a, const QString &b)
{
    return QStringView(a).trimmed().compare(QStringView(b).trimmed(), Qt::CaseInsensitive) == 0;
}

// The tests run in a fixed order and each checks kind and the attachment type together: kind
// "file" with attachment type "image" gives image, because image is tested first. Any unknown kind
// gives text.
MessageType messageTypeOf(const QString &kind, const std::optional<QString> &attachmentType)
{
    const auto is = [](const QString &value, const char *name) { return value == QLatin1String(name); };
    const QString attachment = attachmentType.value_or(QString());
    if (is(kind, "image") || is(attachment, "image"))
        return MessageType::image;
    if (is(kind, "file") || is(attachment, "file"))
        return MessageType::file;
    if (is(kind, "video") || is(attachment, "video"))
        return MessageType::video;
    if (is(kind, "audio_ptt"))
        return MessageType::audioPtt;
    if (is(kind, "nudge"))
        return MessageType::nudge;
    if (is(kind, "call_log"))
        return MessageType::system;
    if (is(kind, "meeting_minutes"))
        return MessageType::meetingMinutes;
    return MessageType::text;
}

bool isOwnMessage(const QString &senderName, const std::optional<QString> &senderId,
                  const ChatIdentity &identity)
{
    // The server stamps sender_id; a display name can be chosen by anyone, so it only decides without one.
    if (senderId && identity.userId)
        return sameId(*senderId, *identity.userId);
    // Without both ids, the fixed own name or the identity's user name marks the message as the
    // user's.
    return senderName == ownName || (identity.userName && senderName == *identity.userName);
}

} // namespace

MessageEntity MessageEntity::copyWith(const Changes &changes) const
{
    MessageEntity copy = *this;
    copy.content = changes.content.value_or(content);
    copy.reactions = changes.reactions.value_or(reactions);
    // For the optional fields, an unset change leaves the field as it is, so copyWith cannot clear
    // one back to empty.
    if (changes.attachmentUrl)
        copy.attachmentUrl = changes.attachmentUrl;
    if (changes.audioTranscript)
        copy.audioTranscript = changes.audioTranscript;
    if (changes.audioSummary)
        copy.audioSummary = changes.audioSummary;
    copy.isTranscribing = changes.isTranscribing.value_or(isTranscribing);
    if (changes.editedAt)
        copy.editedAt = changes.editedAt;
    copy.isDeletedForEveryone = changes.isDeletedForEveryone.value_or(isDeletedForEveryone);
    return copy;
}

MessageEntity MessageEntity::quotingDeleted() const
{
    MessageEntity copy = *this;
    // Only the quoted text goes; replyToId and replyToSender stay, so hasReply still holds.
    copy.replyToContent.reset();
    copy.isReplyToDeleted = true;
    return copy;
}

QString MessageEntity::formatWithReplyMeta(const QString &replyToId, const QString &replyToSender,
                                           const QString &replyToContent, const QString &text)
{
    OrderedJsonObject meta;
    meta.add(QStringLiteral("id"), replyToId)
        .add(QStringLiteral("sender"), replyToSender)
        .add(QStringLiteral("text"), replyToContent);
    // ">" only occurs inside the JSON strings, where its escape reads the same: a quote holding "-->"
    // can then never close the marker early.
    QByteArray json = meta.toJson();
    json.replace('>', "\\u003e");
    // extractReplyMeta removes exactly this one line break again.
    return replyOpen + QString::fromUtf8(json) + replyClose + QLatin1Char('\n') + text;
}

QString MessageEntity::neutralizeReplyMarker(const QString &text)
{
    if (!text.startsWith(replyOpen))
        return text;
    // The text no longer starts with replyOpen, so extractReplyMeta returns it whole with no reply
    // values.
    return QChar(0x200B) + text;
}

ReplyMeta MessageEntity::extractReplyMeta(const QString &text)
{
    ReplyMeta whole {text, std::nullopt, std::nullopt, std::nullopt};
    if (!text.startsWith(replyOpen))
        return whole;
    // The search starts after the marker, so the first "-->" past the opening is taken as the
    // close.
    const qsizetype close = text.indexOf(replyClose, replyOpen.size());
    if (close < 0)
        return whole;
    QJsonParseError parseError;
    const QJsonDocument document
        = QJsonDocument::fromJson(text.mid(replyOpen.size(), close - replyOpen.size()).toUtf8(), &parseError);
    // From here on, any failure returns the original text untouched, header included, with no
    // reply values.
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return whole;
    const QJsonObject meta = document.object();
    bool typeError = false;
    ReplyMeta reply;
    reply.id = optionalString(meta, QLatin1String("id"), &typeError);
    reply.sender = optionalString(meta, QLatin1String("sender"), &typeError);
    reply.content = optionalString(meta, QLatin1String("text"), &typeError);
    // A value of the wrong type in any of the three keys discards the whole header; a missing key
    // is allowed and stays empty.
    if (typeError)
        return whole;
    QString rest = text.mid(close + replyClose.size());
    if (rest.startsWith(QLatin1String("\r\n")))
        rest.remove(0, 2);
    else if (rest.startsWith(QLatin1Char('\n')))
        rest.remove(0, 1);
    reply.text = rest;
    return reply;
}

std::optional<MessageEntity> MessageEntity::fromServerRecord(const QJsonObject &payload,
                                                             const ServerEnvelope &envelope,
                                                             const ChatIdentity &identity, RecordForm form,
                                                             QString *error)
{
    JsonFieldReader reader(payload);
    // The keys every message carries come first. When they are all the payload holds, the optional keys
    // are known to be absent and are not searched for: at thousands of messages a second that search
    // costs more than the rest of the record.
    qsizetype basicKeys = 0;
    // Counts each basic key that holds text. A key present as null is not counted but still adds
    // to payload.size(), which only makes the slower path run.
    const auto basic = [&basicKeys](std::optional<QString> value) {
        basicKeys += value ? 1 : 0;
        return value;
    };
    const auto senderName = basic(reader.optionalText(QLatin1String("sender_name")));
    const auto kind = basic(reader.optionalText(QLatin1String("kind")));
    const auto content = basic(reader.optionalText(QLatin1String("content")));
    const auto id = basic(reader.optionalText(QLatin1String("id")));
    const auto avatar = basic(reader.optionalText(QLatin1String("sender_avatar")));
    basicKeys += reader.has(QLatin1String("workspace_scope")) ? 1 : 0;
    // Example: a payload with the five basic keys and workspace_scope has size 6 and basicKeys 6,
    // so hasExtras is false and every optional field stays empty.
    const bool hasExtras = basicKeys < payload.size();

    MessageEntity message;
    message.isMine
        = isOwnMessage(senderName.value_or(QStringLiteral("Usuário")), envelope.senderId, identity);
    // The user's own messages always show ownName, whatever name the server sent.
    message.senderName = message.isMine ? ownName : senderName.value_or(QStringLiteral("Usuário"));
    // With no id, the current time in milliseconds stands in as the id.
    message.id = id ? *id : QString::number(QDateTime::currentMSecsSinceEpoch());
    if (avatar)
        message.senderAvatar = *avatar;
    else if (message.isMine)
        message.senderAvatar = identity.avatar.value_or(QStringLiteral("🐕"));
    else
        message.senderAvatar = QStringLiteral("👤");
    // Without a timestamp in the envelope, the message is stamped with the time it is read.
    message.timestamp = envelope.timestamp ? *envelope.timestamp : QDateTime::currentDateTime();
    message.isRead = true;
    // Only live records take the envelope's channel; history entries leave channelId empty.
    if (form == RecordForm::live)
        message.channelId = envelope.channelId;

    const ReplyMeta reply = extractReplyMeta(content.value_or(QString()));
    message.content = reply.text;
    if (hasExtras) {
        message.attachmentType = reader.optionalText(QLatin1String("attachment_type"));
        message.replyToId = reader.optionalText(QLatin1String("reply_to_id"));
        message.replyToSender = reader.optionalText(QLatin1String("reply_to_sender"));
        message.replyToContent = reader.optionalText(QLatin1String("reply_to_content"));
        // A non-integral duration or size is a type error and fails the whole record.
        if (const auto seconds = reader.optionalInteger(QLatin1String("audio_duration")))
            message.audioDuration = std::chrono::seconds(*seconds);
        message.attachmentUrl = reader.optionalText(QLatin1String("attachment_url"));
        message.attachmentName = reader.optionalText(QLatin1String("attachment_name"));
        message.attachmentSize = reader.optionalInteger(QLatin1String("attachment_size"));
        const QJsonValue minutes = reader.value(QLatin1String("meeting_minutes"));
        if (minutes.isObject())
            message.meetingMinutes = minutes.toObject();
        if (form == RecordForm::live) {
            const auto editedAt = reader.optionalText(QLatin1String("edited_at"));
            // An empty or unparsable edited_at leaves editedAt empty instead of failing the
            // record.
            if (editedAt && !editedAt->isEmpty()) {
                const QDateTime parsed = QDateTime::fromString(*editedAt, Qt::ISODateWithMs);
                if (parsed.isValid())
                    message.editedAt = parsed;
            }
        }
        // A history marks a message deleted for everyone the same way, when it serves it at all.
        message.isDeletedForEveryone = reader.flag(QLatin1String("deleted_for_everyone"), false);
    }
    // The type is decided after attachment_type is read, so on the fast path only kind decides it.
    message.type = messageTypeOf(kind.value_or(QString()), message.attachmentType);
    // The explicit reply_to_* keys take precedence; the header's values fill only the ones still
    // empty.
    if (!message.replyToId)
        message.replyToId = reply.id;
    if (!message.replyToSender)
        message.replyToSender = reply.sender;
    if (!message.replyToContent)
        message.replyToContent = reply.content;

    // A type error from any read above, optional keys included, makes the whole record fail.
    if (!reader.ok()) {
        if (error)
            *error = reader.error();
        return std::nullopt;
    }
    return message;
}

} // namespace vesk
