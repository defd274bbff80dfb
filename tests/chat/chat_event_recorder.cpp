/*
 * Records every event the client emits as a pair of signal name and JSON description, so tests can
 * compare what a frame produced against a fixture written as JSON. The anonymous-namespace
 * describe overloads turn each event struct into a QJsonObject. addIf leaves a key out when its
 * optional is empty, while textOrNull keeps the key and writes null. The constructor connects each
 * client signal to a lambda that builds the description and appends it through record, so events
 * keeps emission order. The recorder is parented to the client and goes away with it.
 */
#include "chat_event_recorder.h"

#include "features/chat/data/zorp_inbound_decoder.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace vesk;

namespace {

// A key appears only when the optional holds a value. An optional holding an empty QString still
// inserts the key with "", so fixtures can tell "absent" from "set to empty".
void addIf(QJsonObject &json, const char *key, const std::optional<QString> &value)
{
    if (value)
        json.insert(QLatin1String(key), *value);
}

// Unlike addIf, the key is always written: an absent value becomes JSON null. Fixtures for these
// events therefore always list every key, for example "emoji":null when the reaction had none.
QJsonValue textOrNull(const std::optional<QString> &text)
{
    return text ? QJsonValue(*text) : QJsonValue();
}

// Every key is always present, and count is written as is. A reaction without a message id shows
// up as "message_id":null rather than a missing key.
QJsonObject describe(const ReactionEvent &e)
{
    return {{QStringLiteral("sender_id"), textOrNull(e.senderId)},
            {QStringLiteral("channel_id"), textOrNull(e.channelId)},
            {QStringLiteral("message_id"), textOrNull(e.messageId)},
            {QStringLiteral("emoji"), textOrNull(e.emoji)},
            {QStringLiteral("count"), e.count}};
}

QJsonObject describe(const MessageEditEvent &e)
{
    return {{QStringLiteral("sender_id"), textOrNull(e.senderId)},
            {QStringLiteral("channel_id"), textOrNull(e.channelId)},
            {QStringLiteral("message_id"), textOrNull(e.messageId)},
            {QStringLiteral("content"), textOrNull(e.content)},
            {QStringLiteral("edited_at"), textOrNull(e.editedAt)}};
}

QJsonObject describe(const MessageDeleteEvent &e)
{
    return {{QStringLiteral("sender_id"), textOrNull(e.senderId)},
            {QStringLiteral("channel_id"), textOrNull(e.channelId)},
            {QStringLiteral("message_id"), textOrNull(e.messageId)}};
}

// success is always written, even when false. reason becomes null when the event carries none, so
// a successful result usually reads "reason":null.
QJsonObject describe(const MessageActionResultEvent &e)
{
    return {{QStringLiteral("message_id"), textOrNull(e.messageId)},
            {QStringLiteral("action"), textOrNull(e.action)},
            {QStringLiteral("success"), e.success},
            {QStringLiteral("reason"), textOrNull(e.reason)}};
}

// These three values are written as they are, with no mapping to null.
QJsonObject describe(const NudgeEvent &e)
{
    return {{QStringLiteral("sender_id"), e.senderId},
            {QStringLiteral("kind"), e.kind},
            {QStringLiteral("channel_id"), e.channelId}};
}

// Names and ids go into two separate arrays, each keeping the order of its list, so fixtures
// compare them position by position.
QJsonObject describe(const HuddleUpdateEvent &e)
{
    return {{QStringLiteral("huddle_id"), textOrNull(e.huddleId)},
            {QStringLiteral("users"), QJsonArray::fromStringList(e.users)},
            {QStringLiteral("user_ids"), QJsonArray::fromStringList(e.userIds)}};
}

// Produces one of three shapes. If onlineUsers is set, only the full list is written and userId is
// ignored. If neither a list nor a user id is present, the result is an empty object. Otherwise
// one user's state is written. For example, onlineUsers {"a","b"} gives {"users":["a","b"]}
// whatever userId holds.
QJsonObject describe(const PresenceEvent &e)
{
    if (e.onlineUsers)
        return {{QStringLiteral("users"), QJsonArray::fromStringList(*e.onlineUsers)}};
    if (e.userId.isEmpty())
        return {};
    return {{QStringLiteral("user_id"), e.userId}, {QStringLiteral("is_online"), e.isOnline}};
}

QJsonObject describe(const AvatarChangeEvent &e)
{
    return {{QStringLiteral("user_id"), e.userId},
            {QStringLiteral("avatar_url"), e.avatarUrl},
            {QStringLiteral("sender_id"), e.senderId}};
}

QJsonObject describe(const GroupInviteEvent &e)
{
    return {{QStringLiteral("invite"), e.invite},
            {QStringLiteral("channel_id"), e.channelId},
            {QStringLiteral("channel_name"), textOrNull(e.channelName)},
            {QStringLiteral("inviter_name"), textOrNull(e.inviterName)}};
}

// The request object passes through untouched, so a fixture sees exactly the keys the event
// carries.
QJsonObject describe(const ContactRequestEvent &e)
{
    return e.request;
}

// accepted and responder_email are always written. The three responder details are added only when
// present.
QJsonObject describe(const ContactResponseEvent &e)
{
    QJsonObject json {{QStringLiteral("accepted"), e.accepted},
                      {QStringLiteral("responder_email"), e.responderEmail}};
    addIf(json, "responder_name", e.responderName);
    addIf(json, "responder_avatar", e.responderAvatar);
    addIf(json, "responder_avatar_url", e.responderAvatarUrl);
    return json;
}

// target_identifier and exists are always written. reason appears only when the lookup result
// carries one.
QJsonObject describe(const ContactLookupResult &e)
{
    QJsonObject json {{QStringLiteral("target_identifier"), e.targetIdentifier},
                      {QStringLiteral("exists"), e.exists}};
    addIf(json, "reason", e.reason);
    return json;
}

// The contact list becomes an array with one object per record, in list order. Its keys are
// camelCase, unlike the snake_case used by the other descriptions, and avatarUrl appears only when
// set.
QJsonArray describe(const QList<ServerContactRecord> &contacts)
{
    QJsonArray array;
    for (const ServerContactRecord &c : contacts) {
        QJsonObject json {{QStringLiteral("contactEmail"), c.contactEmail},
                          {QStringLiteral("nickname"), c.nickname},
                          {QStringLiteral("contactName"), c.contactName},
                          {QStringLiteral("contactAvatar"), c.contactAvatar}};
        addIf(json, "avatarUrl", c.avatarUrl);
        array.append(json);
    }
    return array;
}

// The type string comes from the decoder's name for the kind, so a fixture names the frame type
// and not the enum. sdp_mline_index is written whenever the optional is set, including the value
// 0, because the test checks presence and not truthiness.
QJsonObject describe(const SignalingEvent &e)
{
    QJsonObject json {{QStringLiteral("type"), ZorpInboundDecoder::typeName(e.kind)},
                      {QStringLiteral("sender_id"), textOrNull(e.senderId)}};
    addIf(json, "channel_id", e.channelId);
    addIf(json, "sdp", e.sdp);
    addIf(json, "candidate", e.candidate);
    addIf(json, "sdp_mid", e.sdpMid);
    if (e.sdpMLineIndex)
        json.insert(QStringLiteral("sdp_mline_index"), *e.sdpMLineIndex);
    // Each kind-specific flag or stroke is written only for its own kind. It is written even when
    // false or empty, so a camera-off state shows up as "active":false.
    if (e.kind == SignalingKind::sfuCameraState)
        json.insert(QStringLiteral("active"), e.cameraActive);
    if (e.kind == SignalingKind::cameraLayoutChange)
        json.insert(QStringLiteral("overlay_on_screen"), e.overlayOnScreen);
    // The stroke's variant map is converted key by key into a JSON object.
    if (e.kind == SignalingKind::screenAnnotation)
        json.insert(QStringLiteral("stroke"), QJsonObject::fromVariantMap(e.stroke));
    return json;
}

// Only type and sender_id are always present, with sender_id possibly null. Every call detail is
// added only when set.
QJsonObject describe(const CallControlEvent &e)
{
    QJsonObject json {{QStringLiteral("type"), ZorpInboundDecoder::typeName(e.kind)},
                      {QStringLiteral("sender_id"), textOrNull(e.senderId)}};
    addIf(json, "caller_name", e.callerName);
    addIf(json, "caller_avatar", e.callerAvatar);
    addIf(json, "call_id", e.callId);
    addIf(json, "channel_id", e.channelId);
    addIf(json, "channel_name", e.channelName);
    addIf(json, "inviter_name", e.inviterName);
    addIf(json, "inviter_avatar", e.inviterAvatar);
    addIf(json, "workspace_scope", e.workspaceScope);
    return json;
}

// All three keys are always written. recorded_by and channel_id become null when absent.
QJsonObject describe(const HuddleRecordingStateEvent &e)
{
    return {{QStringLiteral("is_recording"), e.isRecording},
            {QStringLiteral("recorded_by"), textOrNull(e.recordedBy)},
            {QStringLiteral("channel_id"), textOrNull(e.channelId)}};
}

QJsonObject describe(const HuddleRecordDeniedEvent &e)
{
    return {{QStringLiteral("reason"), textOrNull(e.reason)}};
}

} // namespace

// Used both for onMessage and for each message inside onChannelHistory, so a live message and a
// history entry compare in the same shape. The timestamp is written as milliseconds since the
// epoch.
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
    // Writes the duration's count() in the duration's own unit, cast to qint64 so JSON receives a
    // plain integer.
    if (message.audioDuration)
        json.insert(QStringLiteral("audio_duration"), qint64(message.audioDuration->count()));
    addIf(json, "attachment_url", message.attachmentUrl);
    addIf(json, "attachment_name", message.attachmentName);
    if (message.attachmentSize)
        json.insert(QStringLiteral("attachment_size"), *message.attachmentSize);
    addIf(json, "attachment_type", message.attachmentType);
    // Converting to UTC before formatting keeps the text independent of the machine's time zone.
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

// Serialises the channel's own JSON to bytes and parses it back into a plain QJsonObject. If the
// bytes do not parse as an object, the result is an empty object.
QJsonValue ChatEventRecorder::describe(const ChannelEntity &channel)
{
    return QJsonDocument::fromJson(channel.toJson().toJson()).object();
}

// Parenting to the client ties the recorder's lifetime to the client's and ends its connections
// when the client is destroyed.
ChatEventRecorder::ChatEventRecorder(ZorpServerClient *client)
    : QObject(client)
{
    // onMessage is wired separately because its description comes from the static member describe,
    // which returns a QJsonValue.
    connect(client, &ZorpServerClient::onMessage, this,
            [this](const MessageEntity &m) { record("onMessage", describe(m)); });
    // Generic helper for signals that carry one event value. The inner lambda calls ::describe
    // because plain describe inside a member would find only the class's two overloads. The
    // qualified call reaches the namespace-level overloads, which are chosen by the signal's
    // argument type. name points to a string literal, so it stays valid for as long as the
    // connection lives.
    const auto typed = [this, client](auto signal, const char *name) {
        connect(client, signal, this, [this, name](const auto &value) { record(name, ::describe(value)); });
    };
    typed(&ZorpServerClient::onChatReaction, "onChatReaction");
    typed(&ZorpServerClient::onChatMessageEdited, "onChatMessageEdited");
    typed(&ZorpServerClient::onChatMessageDeleted, "onChatMessageDeleted");
    typed(&ZorpServerClient::onChatMessageActionResult, "onChatMessageActionResult");
    typed(&ZorpServerClient::onNudge, "onNudge");
    typed(&ZorpServerClient::onHuddleUpdate, "onHuddleUpdate");
    typed(&ZorpServerClient::onPresence, "onPresence");
    typed(&ZorpServerClient::onAvatarChanged, "onAvatarChanged");
    typed(&ZorpServerClient::onGroupInvite, "onGroupInvite");
    typed(&ZorpServerClient::onContactRequest, "onContactRequest");
    typed(&ZorpServerClient::onContactResponse, "onContactResponse");
    typed(&ZorpServerClient::onContactRequestResult, "onContactRequestResult");
    typed(&ZorpServerClient::onContactsList, "onContactsList");
    typed(&ZorpServerClient::onSignaling, "onSignaling");
    typed(&ZorpServerClient::onCallControl, "onCallControl");
    typed(&ZorpServerClient::onHuddleRecordingState, "onHuddleRecordingState");
    typed(&ZorpServerClient::onHuddleRecordDenied, "onHuddleRecordDenied");
    // The channel list becomes an array of channel descriptions in list order. An empty list
    // records [].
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
    // The deleted id is recorded as a bare string. The tests rely on this to spot their barrier
    // ids such as "__end__" and "__settled__".
    connect(client, &ZorpServerClient::onChannelDeleted, this,
            [this](const QString &id) { record("onChannelDeleted", id); });
    // A history becomes an object holding channel_id and a messages array, each message described
    // like onMessage.
    connect(client, &ZorpServerClient::onChannelHistory, this, [this](const ChannelHistoryEvent &history) {
        QJsonArray messages;
        for (const MessageEntity &message : history.messages)
            messages.append(describe(message));
        record("onChannelHistory",
               QJsonObject {{QStringLiteral("channel_id"), history.channelId},
                            {QStringLiteral("messages"), messages}});
    });
    // The server's error text is recorded as a plain string.
    connect(client, &ZorpServerClient::onAuthError, this,
            [this](const QString &error) { record("onAuthError", error); });
}
