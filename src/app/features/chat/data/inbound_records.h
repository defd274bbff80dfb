#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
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

// The media signalling of a call: between the two peers of a direct call or a huddle of two, between
// this client and the media server of a huddle, and the presenter's strokes and camera layout.
enum class SignalingKind {
    webrtcOffer,
    webrtcAnswer,
    webrtcIce,
    sfuOffer,
    sfuAnswer,
    sfuIce,
    sfuCameraState,
    screenAnnotation,
    cameraLayoutChange,
};

struct SignalingEvent
{
    SignalingKind kind = SignalingKind::webrtcOffer;
    std::optional<QString> senderId;
    // The huddle a media-server message is about; none for the other kinds.
    std::optional<QString> channelId;
    // Offers and answers.
    std::optional<QString> sdp;
    // Candidates.
    std::optional<QString> candidate;
    std::optional<QString> sdpMid;
    std::optional<qint64> sdpMLineIndex;
    // The sender's camera is on (a media-server camera state).
    bool cameraActive = false;
    // The presenter shows their camera over the shared screen (a layout change).
    bool overlayOnScreen = false;
    // A stroke as it came; LaserStroke bounds it when it is read.
    QVariantMap stroke;
};

// Ringing, answering and ending a direct call, and inviting to a huddle.
enum class CallControlKind {
    callInvite,
    callAccept,
    callDecline,
    callCancel,
    callEnd,
    huddleInvite,
    huddleInviteDeclined,
};

// The names and pictures are shown only: one of another JSON type is left out and the screen's default
// stands. The room of an invitation is not: one that is not a text fails the line.
struct CallControlEvent
{
    CallControlKind kind = CallControlKind::callInvite;
    std::optional<QString> senderId;
    // A call invitation.
    std::optional<QString> callerName;
    std::optional<QString> callerAvatar;
    // The call's id as its caller made it: both sides log the call under it, so it is logged once.
    std::optional<QString> callId;
    // A huddle invitation.
    std::optional<QString> channelId;
    std::optional<QString> channelName;
    std::optional<QString> inviterName;
    std::optional<QString> inviterAvatar;
    std::optional<QString> workspaceScope;
};

// Whether the room's huddle is being recorded, and by whom.
struct HuddleRecordingStateEvent
{
    bool isRecording = false;
    std::optional<QString> recordedBy;
    // The huddle the state belongs to; absent from a server that does not name it.
    std::optional<QString> channelId;
};

// The server refused this client's recording.
struct HuddleRecordDeniedEvent
{
    std::optional<QString> reason;
};

} // namespace vesk
