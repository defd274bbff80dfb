#include "chat_event_recorder.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace vesk;

namespace {

void addIf(QJsonObject &json, const char *key, const std::optional<QString> &value)
{
    if (value)
        json.insert(QLatin1String(key), *value);
}

QJsonArray describeAll(const QList<QJsonObject> &objects)
{
    QJsonArray array;
    for (const QJsonObject &object : objects)
        array.append(object);
    return array;
}

} // namespace

QJsonValue ChatEventRecorder::describe(const MessageEntity &message)
{
    // Only what is set: absent optionals and false flags are left out to keep fixtures short.
    QJsonObject json {{QStringLiteral("id"), message.id},
                      {QStringLiteral("sender_name"), message.senderName},
                      {QStringLiteral("sender_avatar"), message.senderAvatar},
                      {QStringLiteral("content"), message.content},
                      {QStringLiteral("type"), messageTypeWireName(message.type)},
                      {QStringLiteral("timestamp"), message.timestamp.toMSecsSinceEpoch()}};
    addIf(json, "channel_id", message.channelId);
    if (message.isMine)
        json.insert(QStringLiteral("is_mine"), true);
    if (message.isRead)
        json.insert(QStringLiteral("is_read"), true);
    if (message.audioDuration)
        json.insert(QStringLiteral("audio_duration"), qint64(message.audioDuration->count()));
    addIf(json, "attachment_url", message.attachmentUrl);
    addIf(json, "attachment_name", message.attachmentName);
    if (message.attachmentSize)
        json.insert(QStringLiteral("attachment_size"), *message.attachmentSize);
    addIf(json, "attachment_type", message.attachmentType);
    if (message.editedAt)
        json.insert(QStringLiteral("edited_at"), message.editedAt->toUTC().toString(Qt::ISODateWithMs));
    if (message.isDeletedForEveryone)
        json.insert(QStringLiteral("deleted"), true);
    if (message.meetingMinutes)
        json.insert(QStringLiteral("meeting_minutes"), *message.meetingMinutes);
    addIf(json, "reply_to_id", message.replyToId);
    addIf(json, "reply_to_sender", message.replyToSender);
    addIf(json, "reply_to_content", message.replyToContent);
    return json;
}

QJsonValue ChatEventRecorder::describe(const ChannelEntity &channel)
{
    return QJsonDocument::fromJson(channel.toJson().toJson()).object();
}

ChatEventRecorder::ChatEventRecorder(ZorpServerClient *client)
    : QObject(client)
{
    connect(client, &ZorpServerClient::onMessage, this,
            [this](const MessageEntity &m) { record("onMessage", describe(m)); });
    const auto map = [this, client](auto signal, const char *name) {
        connect(client, signal, this, [this, name](const QJsonObject &value) { record(name, value); });
    };
    map(&ZorpServerClient::onChatReaction, "onChatReaction");
    map(&ZorpServerClient::onChatMessageEdited, "onChatMessageEdited");
    map(&ZorpServerClient::onChatMessageDeleted, "onChatMessageDeleted");
    map(&ZorpServerClient::onChatMessageActionResult, "onChatMessageActionResult");
    map(&ZorpServerClient::onHuddleUpdate, "onHuddleUpdate");
    map(&ZorpServerClient::onPresence, "onPresence");
    map(&ZorpServerClient::onSignaling, "onSignaling");
    map(&ZorpServerClient::onCallControl, "onCallControl");
    map(&ZorpServerClient::onGroupInvite, "onGroupInvite");
    map(&ZorpServerClient::onContactRequest, "onContactRequest");
    map(&ZorpServerClient::onContactResponse, "onContactResponse");
    map(&ZorpServerClient::onContactRequestResult, "onContactRequestResult");
    map(&ZorpServerClient::onHuddleRecordingState, "onHuddleRecordingState");
    map(&ZorpServerClient::onHuddleRecordDenied, "onHuddleRecordDenied");
    connect(
        client, &ZorpServerClient::onNudge, this, [this](const QJsonObject &nudge, const QString &channelId) {
            record("onNudge",
                   QJsonObject {{QStringLiteral("nudge"), nudge}, {QStringLiteral("channel_id"), channelId}});
        });
    connect(
        client, &ZorpServerClient::onAvatarChanged, this,
        [this](const QJsonObject &change, const QString &senderId) {
            record("onAvatarChanged",
                   QJsonObject {{QStringLiteral("change"), change}, {QStringLiteral("sender_id"), senderId}});
        });
    connect(client, &ZorpServerClient::onChannelList, this, [this](const QList<ChannelEntity> &channels) {
        QJsonArray array;
        for (const ChannelEntity &channel : channels)
            array.append(describe(channel));
        record("onChannelList", array);
    });
    connect(client, &ZorpServerClient::onChannelCreated, this,
            [this](const ChannelEntity &c) { record("onChannelCreated", describe(c)); });
    connect(client, &ZorpServerClient::onChannelUpdated, this,
            [this](const ChannelEntity &c) { record("onChannelUpdated", describe(c)); });
    connect(client, &ZorpServerClient::onChannelDeleted, this,
            [this](const QString &id) { record("onChannelDeleted", id); });
    connect(client, &ZorpServerClient::onChannelHistory, this, [this](const ChannelHistoryEvent &history) {
        QJsonArray messages;
        for (const MessageEntity &message : history.messages)
            messages.append(describe(message));
        record("onChannelHistory",
               QJsonObject {{QStringLiteral("channel_id"), history.channelId},
                            {QStringLiteral("messages"), messages}});
    });
    connect(client, &ZorpServerClient::onContactsList, this,
            [this](const QList<QJsonObject> &contacts) { record("onContactsList", describeAll(contacts)); });
    connect(client, &ZorpServerClient::onAuthError, this,
            [this](const QString &error) { record("onAuthError", error); });
}
