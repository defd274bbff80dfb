// The named send operations of ZorpServerClient: each builds its payload in the wire's key order and
// hands it to sendEnvelope.

#include "zorp_server_client.h"

#include <QDateTime>
#include <QJsonArray>

namespace vesk {

namespace {

// Writes the key only when the optional holds a value, so an unset option leaves the key out of
// the payload instead of sending null; a present but empty string is still written.
void addIfGiven(OrderedJsonObject &payload, const char *key, const std::optional<QString> &value)
{
    if (value)
        payload.add(QLatin1String(key), *value);
}

// Integer counterpart for options such as durations and sizes, so they go out as JSON numbers.
void addIfGiven(OrderedJsonObject &payload, const char *key, const std::optional<qint64> &value)
{
    if (value)
        payload.add(QLatin1String(key), *value);
}

// Fills only the channel slot of the address; the other two slots, which contact requests fill
// with the target and the own id, stay empty.
EnvelopeAddress toChannel(const QString &channelId)
{
    return EnvelopeAddress {channelId, std::nullopt, std::nullopt};
}

} // namespace

// This is the only operation that goes through sendOwnMessage with its message id, so a chat
// message is tracked until the server echoes it and is resent after a reconnection; every other
// operation here goes through sendEnvelope untracked.
void ZorpServerClient::sendChatMessage(const QString &channelId, const QString &content,
                                       const QString &messageId, const QString &workspaceScope,
                                       const ChatMessageOptions &options)
{
    OrderedJsonObject payload;
    // Sender name and avatar come from the identity set at connect; before that they fall back to
    // the fixed "Você" and dog emoji, so a message sent with no identity still carries both keys.
    payload.add(QStringLiteral("id"), messageId)
        .add(QStringLiteral("sender_name"), userName().value_or(QStringLiteral("Você")))
        .add(QStringLiteral("sender_avatar"), avatar().value_or(QStringLiteral("🐕")))
        .add(QStringLiteral("content"), content)
        .add(QStringLiteral("kind"), options.kind);
    // OrderedJsonObject keeps insertion order, so workspace_scope lands between the attachment
    // keys and the reply keys; moving these calls changes the order on the wire.
    addIfGiven(payload, "audio_duration", options.audioDuration);
    addIfGiven(payload, "attachment_url", options.attachmentUrl);
    addIfGiven(payload, "attachment_name", options.attachmentName);
    addIfGiven(payload, "attachment_size", options.attachmentSize);
    addIfGiven(payload, "attachment_type", options.attachmentType);
    payload.add(QStringLiteral("workspace_scope"), workspaceScope);
    addIfGiven(payload, "reply_to_id", options.replyToId);
    addIfGiven(payload, "reply_to_sender", options.replyToSender);
    addIfGiven(payload, "reply_to_content", options.replyToContent);
    sendOwnMessage(messageId, encodeEnvelope(QStringLiteral("chat_message"), toChannel(channelId), payload));
}

// An edit carries the message id only inside the payload and is not among the unconfirmed messages
// resent on reconnection.
void ZorpServerClient::sendEditMessage(const QString &channelId, const QString &newContent,
                                       const QString &messageId, const QString &workspaceScope)
{
    OrderedJsonObject payload;
    payload.add(QStringLiteral("message_id"), messageId)
        .add(QStringLiteral("content"), newContent)
        .add(QStringLiteral("workspace_scope"), workspaceScope);
    sendEnvelope(QStringLiteral("chat_message_edit"), toChannel(channelId), payload);
}

// Asks the server to remove the message for every member; the channel travels in the address and
// the message id in the payload.
void ZorpServerClient::sendDeleteMessageForEveryone(const QString &channelId, const QString &messageId,
                                                    const QString &workspaceScope)
{
    OrderedJsonObject payload;
    payload.add(QStringLiteral("message_id"), messageId)
        .add(QStringLiteral("workspace_scope"), workspaceScope);
    sendEnvelope(QStringLiteral("chat_message_delete"), toChannel(channelId), payload);
}

// The count is whatever the caller passes; this method neither reads nor adjusts a stored tally.
void ZorpServerClient::sendReaction(const QString &channelId, const QString &messageId, const QString &emoji,
                                    qint64 count, const QString &workspaceScope)
{
    OrderedJsonObject payload;
    payload.add(QStringLiteral("message_id"), messageId)
        .add(QStringLiteral("emoji"), emoji)
        .add(QStringLiteral("count"), count)
        .add(QStringLiteral("workspace_scope"), workspaceScope);
    sendEnvelope(QStringLiteral("chat_reaction"), toChannel(channelId), payload);
}

// The effect kind goes under the same "kind" key that a chat message uses for its message kind,
// and it shares the same name and avatar fallbacks.
void ZorpServerClient::sendNudge(const QString &channelId, const QString &effectKind,
                                 const QString &workspaceScope)
{
    OrderedJsonObject payload;
    payload.add(QStringLiteral("kind"), effectKind)
        .add(QStringLiteral("sender_name"), userName().value_or(QStringLiteral("Você")))
        .add(QStringLiteral("sender_avatar"), avatar().value_or(QStringLiteral("🐕")))
        .add(QStringLiteral("workspace_scope"), workspaceScope);
    sendEnvelope(QStringLiteral("chat_nudge"), toChannel(channelId), payload);
}

// Sends an unaddressed envelope with an empty payload; the list is not returned by this call.
void ZorpServerClient::requestContacts()
{
    sendEnvelope(QStringLiteral("get_contacts"));
}

// Only contact_email is always present; with the default ContactDetails the payload holds the
// email alone.
void ZorpServerClient::saveContact(const QString &contactEmail, const ContactDetails &details)
{
    OrderedJsonObject payload;
    payload.add(QStringLiteral("contact_email"), contactEmail);
    addIfGiven(payload, "contact_name", details.contactName);
    addIfGiven(payload, "contact_avatar", details.contactAvatar);
    addIfGiven(payload, "contact_avatar_url", details.contactAvatarUrl);
    addIfGiven(payload, "nickname", details.nickname);
    sendEnvelope(QStringLiteral("save_contact"), {}, payload);
}

void ZorpServerClient::deleteContact(const QString &contactEmail)
{
    OrderedJsonObject payload;
    payload.add(QStringLiteral("contact_email"), contactEmail);
    sendEnvelope(QStringLiteral("delete_contact"), {}, payload);
}

// The avatar is always the fixed dog emoji and does not follow the identity's avatar; only the
// avatar URL is optional.
void ZorpServerClient::sendContactRequest(const std::optional<QString> &myAvatarUrl, const QString &myId,
                                          const QString &myName, const QString &targetIdentifier)
{
    OrderedJsonObject payload;
    payload.add(QStringLiteral("sender_email"), myId)
        .add(QStringLiteral("sender_name"), myName)
        .add(QStringLiteral("sender_avatar"), QStringLiteral("🐕"));
    addIfGiven(payload, "sender_avatar_url", myAvatarUrl);
    // The timestamp is taken when this method runs, so an envelope queued while the socket is down
    // carries the time of the call, not the time of the write.
    payload.add(QStringLiteral("target_identifier"), targetIdentifier)
        .add(QStringLiteral("timestamp"), QDateTime::currentMSecsSinceEpoch());
    // The address has no channel; it carries the target identifier and the own id in its second
    // and third slots.
    sendEnvelope(QStringLiteral("contact_request"), EnvelopeAddress {std::nullopt, targetIdentifier, myId},
                 payload);
}

// The address mirrors sendContactRequest and points back at the requester, so the response reaches
// the user who asked.
void ZorpServerClient::sendContactResponse(bool accepted, const QString &myId, const QString &myName,
                                           const QString &requesterId,
                                           const std::optional<QString> &myAvatarUrl)
{
    OrderedJsonObject payload;
    payload.add(QStringLiteral("accepted"), accepted)
        .add(QStringLiteral("responder_email"), myId)
        .add(QStringLiteral("responder_name"), myName)
        .add(QStringLiteral("responder_avatar"), QStringLiteral("🐕"));
    addIfGiven(payload, "responder_avatar_url", myAvatarUrl);
    sendEnvelope(QStringLiteral("contact_response"), EnvelopeAddress {std::nullopt, requesterId, myId},
                 payload);
}

// The channel does not exist on the server yet, so the address stays empty and the id travels in
// the payload as "id".
void ZorpServerClient::createChannel(const QString &channelId, const QStringList &initialMembers,
                                     bool isPrivate, const QString &name, const GroupPrivacySettings &privacy,
                                     const std::optional<QString> &topic, const QString &typeName,
                                     const QString &workspaceScope)
{
    OrderedJsonObject payload;
    payload.add(QStringLiteral("id"), channelId)
        .add(QStringLiteral("name"), name)
        .add(QStringLiteral("type"), typeName)
        .add(QStringLiteral("topic"), topic.value_or(QString()))
        .add(QStringLiteral("is_private"), isPrivate)
        .add(QStringLiteral("initial_members"), QJsonArray::fromStringList(initialMembers))
        .add(QStringLiteral("privacy"), privacy.toJson())
        .add(QStringLiteral("workspace_scope"), workspaceScope);
    sendEnvelope(QStringLiteral("create_channel"), {}, payload);
}

// Only the scope goes in the payload; the channel to delete is named by the address.
void ZorpServerClient::deleteChannel(const QString &channelId, const QString &workspaceScope)
{
    OrderedJsonObject payload;
    payload.add(QStringLiteral("workspace_scope"), workspaceScope);
    sendEnvelope(QStringLiteral("delete_channel"), toChannel(channelId), payload);
}

// A member is added by email, while removal and role changes name the member by user id.
void ZorpServerClient::addGroupMember(const QString &channelId, const QString &roleName, const QString &email)
{
    OrderedJsonObject payload;
    payload.add(QStringLiteral("target_email"), email).add(QStringLiteral("role"), roleName);
    sendEnvelope(QStringLiteral("add_group_member"), toChannel(channelId), payload);
}

void ZorpServerClient::removeGroupMember(const QString &channelId, const QString &userId)
{
    OrderedJsonObject payload;
    payload.add(QStringLiteral("target_user_id"), userId);
    sendEnvelope(QStringLiteral("remove_group_member"), toChannel(channelId), payload);
}

void ZorpServerClient::updateGroupRole(const QString &channelId, const QString &roleName,
                                       const QString &userId)
{
    OrderedJsonObject payload;
    payload.add(QStringLiteral("target_user_id"), userId).add(QStringLiteral("role"), roleName);
    sendEnvelope(QStringLiteral("update_group_role"), toChannel(channelId), payload);
}

void ZorpServerClient::updateGroupInfo(const QString &channelId, const QString &name, const QString &topic)
{
    OrderedJsonObject payload;
    payload.add(QStringLiteral("name"), name).add(QStringLiteral("topic"), topic);
    sendEnvelope(QStringLiteral("update_group_info"), toChannel(channelId), payload);
}

void ZorpServerClient::updateGroupPrivacy(const QString &channelId, const GroupPrivacySettings &privacy)
{
    // The privacy settings object is itself the payload, not nested under a "privacy" key as it is
    // in createChannel.
    sendEnvelope(QStringLiteral("update_group_privacy"), toChannel(channelId), privacy.toJson());
}

void ZorpServerClient::respondToGroupInvite(bool accept, const QString &channelId)
{
    OrderedJsonObject payload;
    payload.add(QStringLiteral("action"), accept ? QStringLiteral("accept") : QStringLiteral("decline"));
    sendEnvelope(QStringLiteral("group_invite_response"), toChannel(channelId), payload);
}

// With no scope the payload is an empty object; the channel in the address is then the only thing
// that identifies the recording.
void ZorpServerClient::startHuddleRecording(const QString &channelId,
                                            const std::optional<QString> &workspaceScope)
{
    OrderedJsonObject payload;
    addIfGiven(payload, "workspace_scope", workspaceScope);
    sendEnvelope(QStringLiteral("huddle_record_start"), toChannel(channelId), payload);
}

void ZorpServerClient::stopHuddleRecording(const QString &channelId,
                                           const std::optional<QString> &workspaceScope)
{
    OrderedJsonObject payload;
    addIfGiven(payload, "workspace_scope", workspaceScope);
    sendEnvelope(QStringLiteral("huddle_record_stop"), toChannel(channelId), payload);
}

} // namespace vesk
