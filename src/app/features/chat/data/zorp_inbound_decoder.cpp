/*
 * Turns each newline-separated JSON line from the chat server into one typed InboundEvent.
 * splitFrame cuts a frame into trimmed, non-empty lines. decodeLine parses one line, looks its
 * "type" up in a table of handlers or in the signalling and call-control kind tables, and lets the
 * matching handler build the record. Each handler answers with a Result: an event, an error that
 * fails the line, a reason the line was dropped, or nothing for an envelope that is ignored. Type
 * checks go through JsonFieldReader, whose first failure, on the envelope or on the payload,
 * becomes the line's error.
 */
#include "zorp_inbound_decoder.h"

#include "features/chat/domain/json_field_reader.h"
#include "features/chat/domain/json_text_form.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

namespace vesk {

namespace {

using Result = ZorpInboundDecoder::Result;

// What one handler sees of an envelope. Typed reads of the envelope and the payload share the rule of
// the records: a value of another JSON type fails the line.
struct Envelope
{
    // The envelope's "type" text, which picked the handler; the signalling and call-control
    // handlers map it again to their own kind.
    QString type;
    QJsonObject object;
    // Whatever "payload" holds, unchecked; most handlers test whether it is an object or an array
    // before reading it.
    QJsonValue payload;
    // A reference: an Envelope lives only for one decodeLine call, so the identity passed there
    // must outlive it.
    const ChatIdentity &identity;
    // Reads the envelope's top-level fields; its errors reach the line through an ok() check or
    // through fromReaders.
    JsonFieldReader envelopeReader;

    // Gives an empty object when the payload is not one, so handlers that skip the shape test read
    // every field as absent.
    QJsonObject payloadObject() const { return payload.toObject(); }
};

// A JSON null counts as a missing key, so both fall back; false, 0 and an empty text are kept as
// sent.
QJsonValue orValue(const QJsonValue &value, const QJsonValue &fallback)
{
    return value.isNull() || value.isUndefined() ? fallback : value;
}

InboundEvent event(InboundFamily family, InboundEvent::Value value)
{
    InboundEvent built;
    built.family = family;
    built.value = std::move(value);
    return built;
}

// An error and no event, so the line fails; an empty Result, by contrast, only ignores the line.
Result failed(const QString &error)
{
    return Result {std::nullopt, error, {}};
}

// The envelope reader is checked before the payload reader, so when both hold an error the
// envelope's is the one reported.
Result fromReaders(InboundEvent built, JsonFieldReader &payloadReader, Envelope &envelope)
{
    if (!envelope.envelopeReader.ok())
        return failed(envelope.envelopeReader.error());
    if (!payloadReader.ok())
        return failed(payloadReader.error());
    return Result {std::move(built), {}, {}};
}

Result chatMessage(Envelope &envelope)
{
    // A payload that is not an object is ignored rather than failed, as in most handlers below.
    if (!envelope.payload.isObject())
        return {};
    MessageEntity::ServerEnvelope server;
    // The sender, channel and time come from the top level, and a wrong type there fails the line
    // before the body is read.
    server.senderId = envelope.envelopeReader.optionalText(QLatin1String("sender_id"));
    server.channelId = envelope.envelopeReader.optionalText(QLatin1String("channel_id"));
    server.timestamp = envelope.envelopeReader.optionalEpochMs(QLatin1String("timestamp"));
    if (!envelope.envelopeReader.ok())
        return failed(envelope.envelopeReader.error());
    QString error;
    // channelHistory builds its messages through the same call, with RecordForm::history instead.
    auto message = MessageEntity::fromServerRecord(envelope.payloadObject(), server, envelope.identity,
                                                   MessageEntity::RecordForm::live, &error);
    if (!message)
        return failed(error);
    return Result {event(InboundFamily::message, std::move(*message)), {}, {}};
}

Result chatReaction(Envelope &envelope)
{
    if (!envelope.payload.isObject())
        return {};
    JsonFieldReader payload(envelope.payloadObject());
    ReactionEvent reaction;
    reaction.senderId = envelope.envelopeReader.optionalText(QLatin1String("sender_id"));
    reaction.channelId = envelope.envelopeReader.optionalText(QLatin1String("channel_id"));
    reaction.messageId = payload.optionalText(QLatin1String("message_id"));
    reaction.emoji = payload.optionalText(QLatin1String("emoji"));
    // An absent count reads as 0.
    reaction.count = int(payload.integer(QLatin1String("count"), 0));
    return fromReaders(event(InboundFamily::chatReaction, reaction), payload, envelope);
}

Result chatMessageEdit(Envelope &envelope)
{
    if (!envelope.payload.isObject())
        return {};
    JsonFieldReader payload(envelope.payloadObject());
    MessageEditEvent edit;
    edit.senderId = envelope.envelopeReader.optionalText(QLatin1String("sender_id"));
    edit.channelId = envelope.envelopeReader.optionalText(QLatin1String("channel_id"));
    edit.messageId = payload.optionalText(QLatin1String("message_id"));
    edit.content = payload.optionalText(QLatin1String("content"));
    edit.editedAt = payload.optionalText(QLatin1String("edited_at"));
    return fromReaders(event(InboundFamily::chatMessageEdited, edit), payload, envelope);
}

Result chatMessageDelete(Envelope &envelope)
{
    if (!envelope.payload.isObject())
        return {};
    JsonFieldReader payload(envelope.payloadObject());
    MessageDeleteEvent deletion;
    deletion.senderId = envelope.envelopeReader.optionalText(QLatin1String("sender_id"));
    deletion.channelId = envelope.envelopeReader.optionalText(QLatin1String("channel_id"));
    deletion.messageId = payload.optionalText(QLatin1String("message_id"));
    return fromReaders(event(InboundFamily::chatMessageDeleted, deletion), payload, envelope);
}

Result chatMessageActionResult(Envelope &envelope)
{
    if (!envelope.payload.isObject())
        return {};
    JsonFieldReader payload(envelope.payloadObject());
    MessageActionResultEvent result;
    result.messageId = payload.optionalText(QLatin1String("message_id"));
    result.action = payload.optionalText(QLatin1String("action"));
    // An absent success reads as false, so the action counts as failed.
    result.success = payload.flag(QLatin1String("success"), false);
    result.reason = payload.optionalText(QLatin1String("reason"));
    return fromReaders(event(InboundFamily::chatMessageActionResult, result), payload, envelope);
}

Result chatNudge(Envelope &envelope)
{
    // There is no shape test: a payload that is not an object reads as empty, and the nudge still
    // arrives with the default kind "shake".
    JsonFieldReader payload(envelope.payloadObject());
    NudgeEvent nudge;
    // A missing sender becomes a fixed placeholder text, so the nudge is still delivered.
    nudge.senderId = envelope.envelopeReader.text(QLatin1String("sender_id"), QStringLiteral("Alguém"));
    nudge.kind = payload.text(QLatin1String("kind"), QStringLiteral("shake"));
    nudge.channelId = envelope.envelopeReader.text(QLatin1String("channel_id"));
    return fromReaders(event(InboundFamily::nudge, nudge), payload, envelope);
}

// The elements of a list as texts; a missing or null list is empty, anything else than a list an error.
bool textsOf(const QJsonValue &value, QStringList *texts)
{
    if (value.isNull() || value.isUndefined())
        return true;
    if (!value.isArray())
        return false;
    // An element for which jsonTextForm gives nothing becomes an empty text, so the list keeps one
    // entry per element.
    for (const QJsonValue &element : value.toArray())
        texts->append(jsonTextForm(element).value_or(QString()));
    return true;
}

Result huddleUpdate(Envelope &envelope)
{
    if (!envelope.payload.isObject())
        return {};
    const QJsonObject object = envelope.payloadObject();
    JsonFieldReader payload(object);
    HuddleUpdateEvent update;
    update.huddleId = payload.optionalText(QLatin1String("huddle_id"));
    // If either field holds something other than a list, the whole update fails instead of
    // arriving with a list left empty.
    if (!textsOf(object.value(QLatin1String("users")), &update.users)
        || !textsOf(object.value(QLatin1String("user_ids")), &update.userIds))
        return failed(QStringLiteral("huddle_update: \"users\" or \"user_ids\" is not a list"));
    // Only the JSON literal true selects the media server: a text "true" or the number 1 keeps the
    // mesh.
    update.useSfu = object.value(QLatin1String("use_sfu")) == QJsonValue(true);
    return fromReaders(event(InboundFamily::huddleUpdate, update), payload, envelope);
}

QString textOf(const QJsonObject &record, const char *key)
{
    // A missing key and a value for which jsonTextForm gives nothing both become an empty text.
    return jsonTextForm(record.value(QLatin1String(key))).value_or(QString());
}

Result contactsList(Envelope &envelope)
{
    if (!envelope.payload.isArray())
        return {};
    QList<ServerContactRecord> contacts;
    for (const QJsonValue &element : envelope.payload.toArray()) {
        // An element that is not an object reads as an empty object, so it still yields a record,
        // with every text empty.
        const QJsonObject object = element.toObject();
        ServerContactRecord contact;
        contact.contactEmail = textOf(object, "contactEmail");
        contact.nickname = textOf(object, "nickname");
        contact.contactName = textOf(object, "contactName");
        contact.contactAvatar = textOf(object, "contactAvatar");
        // Unlike the other fields, avatarUrl stays absent rather than becoming an empty text.
        contact.avatarUrl = jsonTextForm(object.value(QLatin1String("avatarUrl")));
        contacts.append(contact);
    }
    return Result {event(InboundFamily::contactsList, contacts), {}, {}};
}

Result channelList(Envelope &envelope)
{
    if (!envelope.payload.isArray())
        return {};
    QList<ChannelEntity> channels;
    for (const QJsonValue &element : envelope.payload.toArray()) {
        // Entries that are not objects are skipped, but a single object that ChannelEntity rejects
        // fails the whole list.
        if (!element.isObject())
            continue;
        QString error;
        auto channel = ChannelEntity::fromJson(element.toObject(), &error);
        if (!channel)
            return failed(error);
        channels.append(std::move(*channel));
    }
    return Result {event(InboundFamily::channelList, std::move(channels)), {}, {}};
}

Result singleChannel(Envelope &envelope, InboundFamily family)
{
    if (!envelope.payload.isObject())
        return {};
    QString error;
    auto channel = ChannelEntity::fromJson(envelope.payloadObject(), &error);
    if (!channel)
        return failed(error);
    return Result {event(family, std::move(*channel)), {}, {}};
}

Result channelHistory(Envelope &envelope)
{
    if (!envelope.payload.isArray())
        return {};
    ChannelHistoryEvent history;
    // Without a channel_id, the history is filed under a fixed default channel text.
    history.channelId
        = envelope.envelopeReader.text(QLatin1String("channel_id"), QStringLiteral("chan-geral"));
    if (!envelope.envelopeReader.ok())
        return failed(envelope.envelopeReader.error());
    for (const QJsonValue &element : envelope.payload.toArray()) {
        const QJsonObject entry = element.toObject();
        const QJsonValue payload = entry.value(QLatin1String("payload"));
        // An entry that is not an object, or whose payload is not one, is skipped.
        if (!element.isObject() || !payload.isObject())
            continue;
        JsonFieldReader entryReader(entry);
        MessageEntity::ServerEnvelope server;
        // Each entry carries its own sender and timestamp, and the envelope's are not used; a
        // wrong type in any one entry fails the whole history.
        server.senderId = entryReader.optionalText(QLatin1String("sender_id"));
        server.timestamp = entryReader.optionalEpochMs(QLatin1String("timestamp"));
        if (!entryReader.ok())
            return failed(entryReader.error());
        QString error;
        auto message = MessageEntity::fromServerRecord(payload.toObject(), server, envelope.identity,
                                                       MessageEntity::RecordForm::history, &error);
        if (!message)
            return failed(error);
        history.messages.append(std::move(*message));
    }
    return Result {event(InboundFamily::channelHistory, std::move(history)), {}, {}};
}

Result channelDeleted(Envelope &envelope)
{
    if (!envelope.payload.isObject())
        return {};
    JsonFieldReader payload(envelope.payloadObject());
    const auto channelId = payload.optionalText(QLatin1String("channel_id"));
    // A channel_id of the wrong type fails the line, while a missing one only ignores it.
    if (!payload.ok())
        return failed(payload.error());
    if (!channelId)
        return {};
    return Result {event(InboundFamily::channelDeleted, *channelId), {}, {}};
}

// Who is online: an element is a person's identifier, or an object naming them under several keys.
QStringList onlineIdentifiers(const QJsonArray &users)
{
    QStringList identifiers;
    for (const QJsonValue &user : users) {
        if (!user.isObject()) {
            identifiers.append(jsonTextForm(user).value_or(QString()));
            continue;
        }
        const QJsonObject object = user.toObject();
        for (const char *field : {"user_id", "email", "user_name"})
            identifiers.append(textOf(object, field));
    }
    return identifiers;
}

Result presenceUpdate(const QJsonValue &payloadValue)
{
    if (!payloadValue.isObject())
        return {};
    const QJsonObject payload = payloadValue.toObject();
    PresenceEvent presence;
    // The whole-list form wins when both keys are present. With neither key, the event still goes
    // out, with no list and an empty userId that is offline.
    if (payload.contains(QLatin1String("users"))) {
        const QJsonValue users = payload.value(QLatin1String("users"));
        // A null passes this test and toArray then gives an empty array, so "users": null sets
        // onlineUsers to an empty list instead of leaving it unset.
        if (!users.isArray() && !users.isNull())
            return failed(QStringLiteral("presence: \"users\" is not a list"));
        presence.onlineUsers = onlineIdentifiers(users.toArray());
    } else if (payload.contains(QLatin1String("user_id"))) {
        presence.userId = textOf(payload, "user_id");
        // Only the JSON literal counts: "true" as a text is not online.
        presence.isOnline = payload.value(QLatin1String("is_online")) == QJsonValue(true);
    }
    return Result {event(InboundFamily::presence, presence), {}, {}};
}

Result presenceList(Envelope &envelope)
{
    // A bare array is the whole online list; any other payload follows the rules of a
    // presence_update.
    if (envelope.payload.isArray()) {
        PresenceEvent presence;
        presence.onlineUsers = onlineIdentifiers(envelope.payload.toArray());
        return Result {event(InboundFamily::presence, presence), {}, {}};
    }
    return presenceUpdate(envelope.payload);
}

// A change naming no one or no picture is nothing to apply.
Result avatarChanged(Envelope &envelope)
{
    if (!envelope.payload.isObject())
        return {};
    JsonFieldReader payload(envelope.payloadObject());
    const auto userId = payload.optionalText(QLatin1String("user_id"));
    const auto avatarUrl = payload.optionalText(QLatin1String("avatar_url"));
    AvatarChangeEvent change;
    change.senderId = envelope.envelopeReader.text(QLatin1String("sender_id"));
    // The readers are checked before the missing-field test, so a wrong type fails the line, while
    // a missing user_id or avatar_url only ignores it.
    Result result = fromReaders(event(InboundFamily::avatarChanged, change), payload, envelope);
    if (!result.event)
        return result;
    if (!userId || !avatarUrl)
        return {};
    // fromReaders passed the event on as built, so its variant still holds the AvatarChangeEvent
    // set above.
    auto &typed = std::get<AvatarChangeEvent>(result.event->value);
    typed.userId = *userId;
    typed.avatarUrl = *avatarUrl;
    return result;
}

Result groupInvite(Envelope &envelope)
{
    if (!envelope.payload.isObject())
        return {};
    GroupInviteEvent invite;
    // The payload is kept whole, fields that the typed members do not read included.
    invite.invite = envelope.payloadObject();
    JsonFieldReader payload(invite.invite);
    const auto channelId = payload.optionalText(QLatin1String("channel_id"));
    invite.channelName = payload.optionalText(QLatin1String("channel_name"));
    invite.inviterName = payload.optionalText(QLatin1String("inviter_name"));
    if (!payload.ok())
        return failed(QStringLiteral("group_invite: ") + payload.error());
    if (!channelId)
        return {};
    invite.channelId = *channelId;
    return Result {event(InboundFamily::groupInvite, invite), {}, {}};
}

// Who a contact request or response is from: the server stamps sender_id on what it relays, so a payload
// naming someone else is a forgery and is refused; without a stamp the payload's own field stands.
bool contactSender(Envelope &envelope, QLatin1String payloadKey, QJsonValue *sender, QString *dropped)
{
    // The stamp is read from the raw object, not through the envelope reader, so a stamp of the
    // wrong type never fails the line; it only counts as no stamp.
    const QJsonValue stamped = envelope.object.value(QLatin1String("sender_id"));
    const QJsonValue claimed = envelope.payloadObject().value(payloadKey);
    const bool hasStamp = stamped.isString() && !stamped.toString().trimmed().isEmpty();
    if (!hasStamp) {
        *sender = orValue(claimed, orValue(stamped, QString()));
        return true;
    }
    const bool claimsOther = !claimed.isNull() && !claimed.isUndefined()
        && (!claimed.isString()
            || claimed.toString().trimmed().toLower() != stamped.toString().trimmed().toLower());
    if (claimsOther) {
        *dropped = QStringLiteral("%1 whose \"%2\" differs from the sender the server stamped")
                       .arg(envelope.type, payloadKey);
        return false;
    }
    *sender = stamped;
    return true;
}

// The other person of a contact envelope, under `role` ("sender" or "responder"), with the defaults of
// a contact whose name and avatar the payload leaves out.
void insertPerson(QJsonObject &map, const QJsonObject &payload, const QString &role, const QJsonValue &email)
{
    // For the role "sender", the keys are sender_email, sender_name, sender_avatar and
    // sender_avatar_url.
    const QString name = role + QStringLiteral("_name");
    const QString avatar = role + QStringLiteral("_avatar");
    const QString avatarUrl = role + QStringLiteral("_avatar_url");
    map.insert(role + QStringLiteral("_email"), email);
    map.insert(name, orValue(payload.value(name), QStringLiteral("Contato")));
    map.insert(avatar, orValue(payload.value(avatar), QStringLiteral("👤")));
    // The URL is copied only when its key exists, a null value included; otherwise the key is left
    // out of the map.
    if (payload.contains(avatarUrl))
        map.insert(avatarUrl, payload.value(avatarUrl));
}

Result contactRequest(Envelope &envelope)
{
    if (!envelope.payload.isObject())
        return {};
    Result result;
    QJsonValue sender;
    // On a refusal, the Result carries only the reason in dropped, with no event and no error.
    if (!contactSender(envelope, QLatin1String("sender_email"), &sender, &result.dropped))
        return result;
    const QJsonObject payload = envelope.payloadObject();
    QJsonObject map;
    insertPerson(map, payload, QStringLiteral("sender"), sender);
    map.insert(QLatin1String("target_identifier"),
               orValue(payload.value(QLatin1String("target_identifier")), QString()));
    // A request without a timestamp is given the local clock's milliseconds at the moment it is
    // decoded.
    map.insert(QLatin1String("timestamp"),
               orValue(payload.value(QLatin1String("timestamp")), QDateTime::currentMSecsSinceEpoch()));
    ContactRequestEvent request;
    // Read back from the map, so the request names the checked sender rather than the payload's
    // claim.
    request.senderEmail = textOf(map, "sender_email");
    request.request = map;
    result.event = event(InboundFamily::contactRequest, request);
    return result;
}

Result contactResponse(Envelope &envelope)
{
    if (!envelope.payload.isObject())
        return {};
    Result result;
    QJsonValue responder;
    if (!contactSender(envelope, QLatin1String("responder_email"), &responder, &result.dropped))
        return result;
    const QJsonObject payload = envelope.payloadObject();
    QJsonObject map;
    insertPerson(map, payload, QStringLiteral("responder"), responder);
    ContactResponseEvent response;
    // Only the JSON literal true accepts; anything else, a text "true" included, is a refusal.
    response.accepted = payload.value(QLatin1String("accepted")) == QJsonValue(true);
    response.responderEmail = textOf(map, "responder_email");
    // Read from the map, so the defaults from insertPerson apply when the payload leaves the name
    // or avatar out or sets it to null.
    response.responderName = jsonTextForm(map.value(QLatin1String("responder_name")));
    response.responderAvatar = jsonTextForm(map.value(QLatin1String("responder_avatar")));
    response.responderAvatarUrl = jsonTextForm(map.value(QLatin1String("responder_avatar_url")));
    result.event = event(InboundFamily::contactResponse, response);
    return result;
}

Result contactRequestResult(Envelope &envelope)
{
    if (!envelope.payload.isObject())
        return {};
    const QJsonObject payload = envelope.payloadObject();
    ContactLookupResult lookup;
    // toString gives an empty text when target_identifier is missing or is not a text; no field
    // read here fails the line.
    lookup.targetIdentifier = payload.value(QLatin1String("target_identifier")).toString();
    lookup.exists = payload.value(QLatin1String("exists")) == QJsonValue(true);
    lookup.reason = jsonTextForm(payload.value(QLatin1String("reason")));
    return Result {event(InboundFamily::contactRequestResult, lookup), {}, {}};
}

// A text that is only shown: of another JSON type it is left out, and the screen's default stands.
std::optional<QString> shownText(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

bool isTrue(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key)) == QJsonValue(true);
}

const QHash<QString, SignalingKind> &signalingKinds()
{
    // One table serves both directions. decodeLine asks whether a type is a signalling one,
    // signaling maps it to its kind, and typeName finds the name from a kind.
    static const QHash<QString, SignalingKind> kinds {
        {QStringLiteral("webrtc_offer"), SignalingKind::webrtcOffer},
        {QStringLiteral("webrtc_answer"), SignalingKind::webrtcAnswer},
        {QStringLiteral("webrtc_ice"), SignalingKind::webrtcIce},
        {QStringLiteral("sfu_offer"), SignalingKind::sfuOffer},
        {QStringLiteral("sfu_answer"), SignalingKind::sfuAnswer},
        {QStringLiteral("sfu_ice"), SignalingKind::sfuIce},
        {QStringLiteral("sfu_camera_state"), SignalingKind::sfuCameraState},
        {QStringLiteral("screen_annotation"), SignalingKind::screenAnnotation},
        {QStringLiteral("camera_layout_change"), SignalingKind::cameraLayoutChange},
    };
    return kinds;
}

const QHash<QString, CallControlKind> &callControlKinds()
{
    static const QHash<QString, CallControlKind> kinds {
        {QStringLiteral("call_invite"), CallControlKind::callInvite},
        {QStringLiteral("call_accept"), CallControlKind::callAccept},
        {QStringLiteral("call_decline"), CallControlKind::callDecline},
        {QStringLiteral("call_cancel"), CallControlKind::callCancel},
        {QStringLiteral("call_end"), CallControlKind::callEnd},
        {QStringLiteral("huddle_invite"), CallControlKind::huddleInvite},
        {QStringLiteral("huddle_invite_declined"), CallControlKind::huddleInviteDeclined},
    };
    return kinds;
}

bool fromMediaServer(SignalingKind kind)
{
    // The kinds exchanged with the media server; only these take the envelope's channel_id.
    return kind == SignalingKind::sfuOffer || kind == SignalingKind::sfuAnswer
        || kind == SignalingKind::sfuIce || kind == SignalingKind::sfuCameraState;
}

// The session descriptions and candidates are what the call engine is handed: one of another JSON type
// fails the line rather than reaching it.
Result signaling(Envelope &envelope)
{
    // Every kind expects an object payload; any other payload is ignored before the kind is even
    // read.
    if (!envelope.payload.isObject())
        return {};
    const QJsonObject object = envelope.payloadObject();
    JsonFieldReader payload(object);
    SignalingEvent signal;
    signal.kind = signalingKinds().value(envelope.type);
    signal.senderId = envelope.envelopeReader.optionalText(QLatin1String("sender_id"));
    // Peer-to-peer kinds leave channelId unset even when the envelope names one.
    if (fromMediaServer(signal.kind))
        signal.channelId = envelope.envelopeReader.optionalText(QLatin1String("channel_id"));
    switch (signal.kind) {
    case SignalingKind::webrtcOffer:
    case SignalingKind::webrtcAnswer:
    case SignalingKind::sfuOffer:
    case SignalingKind::sfuAnswer:
        signal.sdp = payload.optionalText(QLatin1String("sdp"));
        break;
    case SignalingKind::webrtcIce:
    case SignalingKind::sfuIce:
        signal.candidate = payload.optionalText(QLatin1String("candidate"));
        signal.sdpMid = payload.optionalText(QLatin1String("sdp_mid"));
        signal.sdpMLineIndex = payload.optionalInteger(QLatin1String("sdp_mline_index"));
        break;
    case SignalingKind::sfuCameraState:
        signal.cameraActive = isTrue(object, "active");
        break;
    case SignalingKind::screenAnnotation:
        // The whole payload is passed on as it came, so a stroke can never set a reader error.
        signal.stroke = object.toVariantMap();
        break;
    case SignalingKind::cameraLayoutChange:
        signal.overlayOnScreen = isTrue(object, "overlay_on_screen");
        break;
    }
    return fromReaders(event(InboundFamily::signaling, std::move(signal)), payload, envelope);
}

Result callControl(Envelope &envelope)
{
    if (!envelope.payload.isObject())
        return {};
    const QJsonObject object = envelope.payloadObject();
    JsonFieldReader payload(object);
    CallControlEvent control;
    control.kind = callControlKinds().value(envelope.type);
    control.senderId = envelope.envelopeReader.optionalText(QLatin1String("sender_id"));
    // Only the two invitations read anything from the payload; every other kind carries just its
    // sender.
    if (control.kind == CallControlKind::callInvite) {
        control.callerName = shownText(object, "caller_name");
        control.callerAvatar = shownText(object, "caller_avatar");
        // A call_id that is not a text is left out rather than failing the invitation.
        control.callId = shownText(object, "call_id");
    } else if (control.kind == CallControlKind::huddleInvite) {
        // The room is read strictly, so a channel_id that is not a text fails the line, while the
        // shown texts beside it are only left out.
        control.channelId = payload.optionalText(QLatin1String("channel_id"));
        control.channelName = shownText(object, "channel_name");
        control.inviterName = shownText(object, "inviter_name");
        control.inviterAvatar = shownText(object, "inviter_avatar");
        control.workspaceScope = shownText(object, "workspace_scope");
    }
    return fromReaders(event(InboundFamily::callControl, control), payload, envelope);
}

Result huddleRecordingState(Envelope &envelope)
{
    if (!envelope.payload.isObject())
        return {};
    const QJsonObject object = envelope.payloadObject();
    JsonFieldReader payload(object);
    HuddleRecordingStateEvent state;
    // A flag of another type, null included, is no answer: read as false it would end this client's
    // own recording while the server and the room still see it running.
    if (payload.value(QLatin1String("is_recording")).isNull())
        payload.fail(QStringLiteral("\"is_recording\" is not a flag"));
    state.isRecording = payload.flag(QLatin1String("is_recording"), false);
    state.recordedBy = shownText(object, "recorded_by");
    state.channelId = payload.optionalText(QLatin1String("channel_id"));
    // A payload without a channel_id falls back to the envelope's; a wrong type in either one
    // still fails the line through fromReaders.
    if (!state.channelId)
        state.channelId = envelope.envelopeReader.optionalText(QLatin1String("channel_id"));
    return fromReaders(event(InboundFamily::huddleRecordingState, state), payload, envelope);
}

Result huddleRecordDenied(Envelope &envelope)
{
    if (!envelope.payload.isObject())
        return {};
    HuddleRecordDeniedEvent denial;
    // No field read here can fail the line: a reason that is not a text is simply left out.
    denial.reason = shownText(envelope.payloadObject(), "reason");
    return Result {event(InboundFamily::huddleRecordDenied, denial), {}, {}};
}

Result serverError(Envelope &envelope)
{
    JsonFieldReader payload(envelope.payloadObject());
    // A missing error text becomes "unknown error", and every server error is filed under
    // authError.
    const QString text = payload.text(QLatin1String("error"), QStringLiteral("unknown error"));
    if (!payload.ok())
        return failed(payload.error());
    return Result {event(InboundFamily::authError, text), {}, {}};
}

using Handler = Result (*)(Envelope &);

const QHash<QString, Handler> &handlers()
{
    // The lambdas capture nothing, so they convert to Handler pointers. Signalling and
    // call-control types are absent from this table and are dispatched after it misses.
    static const QHash<QString, Handler> table {
        {QStringLiteral("chat_message"), chatMessage},
        {QStringLiteral("chat_reaction"), chatReaction},
        {QStringLiteral("chat_message_edit"), chatMessageEdit},
        {QStringLiteral("chat_message_delete"), chatMessageDelete},
        {QStringLiteral("chat_message_action_result"), chatMessageActionResult},
        {QStringLiteral("chat_nudge"), chatNudge},
        {QStringLiteral("contacts_list"), contactsList},
        {QStringLiteral("huddle_update"), huddleUpdate},
        {QStringLiteral("huddle_recording_state"), huddleRecordingState},
        {QStringLiteral("huddle_record_denied"), huddleRecordDenied},
        {QStringLiteral("channel_list"), channelList},
        {QStringLiteral("create_channel"),
         [](Envelope &e) { return singleChannel(e, InboundFamily::channelCreated); }},
        {QStringLiteral("channel_updated"),
         [](Envelope &e) { return singleChannel(e, InboundFamily::channelUpdated); }},
        {QStringLiteral("group_invite"), groupInvite},
        {QStringLiteral("channel_history"), channelHistory},
        {QStringLiteral("channel_deleted"), channelDeleted},
        {QStringLiteral("presence_update"), [](Envelope &e) { return presenceUpdate(e.payload); }},
        {QStringLiteral("presence_list"), presenceList},
        {QStringLiteral("avatar_changed"), avatarChanged},
        {QStringLiteral("contact_request"), contactRequest},
        {QStringLiteral("contact_response"), contactResponse},
        {QStringLiteral("contact_request_result"), contactRequestResult},
        {QStringLiteral("error"), serverError},
    };
    return table;
}

// What people send one another through the server. Every other type the table knows only the server says.
bool isFromPeople(const QString &type)
{
    // Only these types may name a target; decodeLine drops any other type from the table that
    // names one.
    static const QSet<QString> types {
        QStringLiteral("chat_message"),      QStringLiteral("chat_reaction"),
        QStringLiteral("chat_message_edit"), QStringLiteral("chat_message_delete"),
        QStringLiteral("chat_nudge"),        QStringLiteral("avatar_changed"),
        QStringLiteral("contact_request"),   QStringLiteral("contact_response")};
    return types.contains(type);
}

} // namespace

QList<QByteArrayView> ZorpInboundDecoder::splitFrame(QByteArrayView frame)
{
    QList<QByteArrayView> lines;
    qsizetype start = 0;
    // The <= test reads the text after the last newline as a line too: "a\n\nb\n" yields "a" and
    // "b", and the empty middle and tail are skipped. The returned views point into frame, so
    // frame must outlive them.
    while (start <= frame.size()) {
        qsizetype end = frame.indexOf('\n', start);
        if (end < 0)
            end = frame.size();
        // Trimming also strips a carriage return before each newline.
        const QByteArrayView line = frame.sliced(start, end - start).trimmed();
        if (!line.isEmpty())
            lines.append(line);
        start = end + 1;
    }
    return lines;
}

ZorpInboundDecoder::Result ZorpInboundDecoder::decodeLine(QByteArrayView line, const ChatIdentity &identity)
{
    QJsonParseError parseError;
    // The parser copies what it keeps, so the line's bytes need no copy of their own.
    const QJsonDocument document
        = QJsonDocument::fromJson(QByteArray::fromRawData(line.data(), line.size()), &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return failed(parseError.errorString());
    if (!document.isObject())
        return failed(QStringLiteral("the envelope is not an object"));
    const QJsonObject object = document.object();
    const QJsonValue type = object.value(QLatin1String("type"));
    // A missing or null type is ignored, while a type of any other non-text kind fails the line.
    if (!type.isString()) {
        if (type.isNull() || type.isUndefined())
            return {};
        return failed(QStringLiteral("\"type\" is not a string"));
    }
    // The envelope reader covers the whole object, so every top-level read a handler makes shares
    // its one error state.
    Envelope envelope {type.toString(), object, object.value(QLatin1String("payload")), identity,
                       JsonFieldReader(object)};
    const auto handler = handlers().value(envelope.type);
    // The server's own messages name no target; one that does was written by a peer and relayed to us.
    if (const QJsonValue target = object.value(QLatin1String("target_id"));
        handler && !isFromPeople(envelope.type) && target.isString() && !target.toString().isEmpty()) {
        return Result {std::nullopt,
                       {},
                       QStringLiteral("%1 sent by %2: only the server sends it")
                           .arg(envelope.type, object.value(QLatin1String("sender_id")).toString())};
    }
    if (handler)
        return handler(envelope);
    if (signalingKinds().contains(envelope.type))
        return signaling(envelope);
    if (callControlKinds().contains(envelope.type))
        return callControl(envelope);
    // A type that no table knows ends here with an empty Result and is ignored.
    return {};
}

QString ZorpInboundDecoder::typeName(SignalingKind kind)
{
    // A reverse lookup in the same table that decodeLine dispatches on, so both directions use the
    // same names.
    return signalingKinds().key(kind);
}

QString ZorpInboundDecoder::typeName(CallControlKind kind)
{
    return callControlKinds().key(kind);
}

} // namespace vesk
