#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The typed records of the inbound families the controller acts on. The decoder has checked every
// member's JSON type, so a handler reads fields and never a payload.
namespace vesk {

// A message's count for one emoji, as someone changed it.
struct ReactionEvent
{
    std::optional<QString> senderId;
    std::optional<QString> channelId;
    std::optional<QString> messageId;
    std::optional<QString> emoji;
    int count = 0;
};

struct MessageEditEvent
{
    std::optional<QString> senderId;
    std::optional<QString> channelId;
    std::optional<QString> messageId;
    std::optional<QString> content;
    std::optional<QString> editedAt;
};

struct MessageDeleteEvent
{
    std::optional<QString> senderId;
    std::optional<QString> channelId;
    std::optional<QString> messageId;
};

// The server's answer to one of our edits or deletions.
struct MessageActionResultEvent
{
    std::optional<QString> messageId;
    std::optional<QString> action;
    bool success = false;
    std::optional<QString> reason;
};

struct NudgeEvent
{
    QString senderId;
    QString kind;
    QString channelId;
};

// A room's people in voice.
struct HuddleUpdateEvent
{
    std::optional<QString> huddleId;
    QStringList users;
    QStringList userIds;
    // The room's media go through the media server instead of a mesh.
    bool useSfu = false;
};

// Either the whole list of who is online, or one person coming or going.
struct PresenceEvent
{
    std::optional<QStringList> onlineUsers;
    QString userId;
    bool isOnline = false;
};

// A new picture for `userId`, sent by `senderId` (the server's stamp; empty without one).
struct AvatarChangeEvent
{
    QString userId;
    QString avatarUrl;
    QString senderId;
};

struct GroupInviteEvent
{
    // Kept as the server sent it: the pending invites hold these.
    QJsonObject invite;
    QString channelId;
    std::optional<QString> channelName;
    std::optional<QString> inviterName;
};

struct ContactRequestEvent
{
    // Kept as the server sent it, with the checked sender: the pending requests hold these.
    QJsonObject request;
    QString senderEmail;
};

struct ContactResponseEvent
{
    bool accepted = false;
    QString responderEmail;
    std::optional<QString> responderName;
    std::optional<QString> responderAvatar;
    std::optional<QString> responderAvatarUrl;
};

// Whether an address asked for as a contact has an account.
struct ContactLookupResult
{
    QString targetIdentifier;
    bool exists = false;
    std::optional<QString> reason;
};

// One entry of the server's contact list.
struct ServerContactRecord
{
    QString contactEmail;
    QString nickname;
    QString contactName;
    QString contactAvatar;
    std::optional<QString> avatarUrl;
};

} // namespace vesk
