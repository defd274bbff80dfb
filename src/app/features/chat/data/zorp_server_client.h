#pragma once

#include "channel_history_event.h"
#include "chat_message_options.h"
#include "contact_details.h"
#include "core/ordered_json.h"
#include "envelope_address.h"
#include "features/chat/domain/channel_entity.h"
#include "features/chat/domain/chat_identity.h"
#include "features/chat/domain/group_privacy_settings.h"
#include "features/chat/domain/message_entity.h"
#include "inbound_records.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QTimer;
class QWebSocket;

namespace vesk {

struct InboundEvent;

// The client's one WebSocket to the chat server: authenticates, pings, reconnects every few seconds
// until told to stop, writes every outbound envelope and turns inbound frames into one signal per family.
class ZorpServerClient : public QObject
{
    Q_OBJECT

public:
    // Reads the stored session token; empty when there is none or it cannot be read.
    using TokenSource = std::function<std::optional<QString>()>;

    struct Timing
    {
        std::chrono::milliseconds pingInterval {20'000};
        std::chrono::milliseconds reconnectDelay {3'000};
    };

    // Envelopes kept while the socket is down; beyond this a send is refused with a log line.
    static constexpr int maxQueuedEnvelopes = 500;
    // A larger incoming message is refused by the socket (a hostile or broken server).
    static constexpr quint64 maxIncomingMessageBytes = 64ull * 1024 * 1024;

    // serverBaseUrl is the chat server's http(s) base; the socket goes to its ws(s) "/ws".
    explicit ZorpServerClient(TokenSource tokenSource, QObject *parent = nullptr);
    ZorpServerClient(TokenSource tokenSource, const QUrl &serverBaseUrl, Timing timing,
                     QObject *parent = nullptr);
    ~ZorpServerClient() override;

    QCoro::Task<bool> connect(std::optional<QString> avatarUrl, QString userId, QString userName);
    QCoro::Task<bool> forceReconnect();
    void disconnect();

    void sendEnvelope(const QString &type, const EnvelopeAddress &address = {},
                      const OrderedJsonObject &payload = {});

    void sendChatMessage(const QString &channelId, const QString &content, const QString &messageId,
                         const QString &workspaceScope, const ChatMessageOptions &options = {});
    void sendEditMessage(const QString &channelId, const QString &newContent, const QString &messageId,
                         const QString &workspaceScope);
    void sendDeleteMessageForEveryone(const QString &channelId, const QString &messageId,
                                      const QString &workspaceScope);
    void sendReaction(const QString &channelId, const QString &messageId, const QString &emoji, qint64 count,
                      const QString &workspaceScope);
    void sendNudge(const QString &channelId, const QString &effectKind, const QString &workspaceScope);
    void requestContacts();
    void saveContact(const QString &contactEmail, const ContactDetails &details = {});
    void deleteContact(const QString &contactEmail);
    void sendContactRequest(const std::optional<QString> &myAvatarUrl, const QString &myId,
                            const QString &myName, const QString &targetIdentifier);
    void sendContactResponse(bool accepted, const QString &myId, const QString &myName,
                             const QString &requesterId,
                             const std::optional<QString> &myAvatarUrl = std::nullopt);
    void createChannel(const QString &channelId, const QStringList &initialMembers, bool isPrivate,
                       const QString &name, const GroupPrivacySettings &privacy,
                       const std::optional<QString> &topic, const QString &typeName,
                       const QString &workspaceScope);
    void deleteChannel(const QString &channelId, const QString &workspaceScope);
    void addGroupMember(const QString &channelId, const QString &roleName, const QString &email);
    void removeGroupMember(const QString &channelId, const QString &userId);
    void updateGroupRole(const QString &channelId, const QString &roleName, const QString &userId);
    void updateGroupInfo(const QString &channelId, const QString &name, const QString &topic);
    void updateGroupPrivacy(const QString &channelId, const GroupPrivacySettings &privacy);
    void respondToGroupInvite(bool accept, const QString &channelId);
    void startHuddleRecording(const QString &channelId,
                              const std::optional<QString> &workspaceScope = std::nullopt);
    void stopHuddleRecording(const QString &channelId,
                             const std::optional<QString> &workspaceScope = std::nullopt);

    bool isConnected() const { return _isConnected; }
    const std::optional<QString> &userId() const { return _identity.userId; }
    const std::optional<QString> &userName() const { return _identity.userName; }
    const std::optional<QString> &avatar() const { return _identity.avatar; }
    const std::optional<QString> &avatarUrl() const { return _avatarUrl; }
    void setAvatarUrl(const std::optional<QString> &avatarUrl) { _avatarUrl = avatarUrl; }
    int queuedEnvelopeCount() const { return int(_queue.size()); }
    // Own messages of the current user written or queued that the server has not echoed yet; kept across
    // a disconnect() and sent when the same user connects again.
    int unconfirmedMessageCount() const { return int(_unconfirmed.size()); }
    // Own messages of every user of this run that the server has not echoed: those of users who signed
    // out wait for their next sign-in, so quitting loses them too.
    int unsentMessageCount() const;

Q_SIGNALS:
    void onMessage(const vesk::MessageEntity &message);
    void onChatReaction(const vesk::ReactionEvent &reaction);
    void onChatMessageEdited(const vesk::MessageEditEvent &edit);
    void onChatMessageDeleted(const vesk::MessageDeleteEvent &deletion);
    void onChatMessageActionResult(const vesk::MessageActionResultEvent &result);
    // channelId: the envelope's channel, empty when it has none.
    void onNudge(const vesk::NudgeEvent &nudge);
    void onHuddleUpdate(const vesk::HuddleUpdateEvent &update);
    void onPresence(const vesk::PresenceEvent &presence);
    // senderId: the envelope's server-stamped sender, empty when it has none.
    void onAvatarChanged(const vesk::AvatarChangeEvent &change);
    void onSignaling(const vesk::SignalingEvent &signal);
    void onCallControl(const vesk::CallControlEvent &control);
    void onChannelList(const QList<vesk::ChannelEntity> &channels);
    void onChannelCreated(const vesk::ChannelEntity &channel);
    void onChannelUpdated(const vesk::ChannelEntity &channel);
    void onGroupInvite(const vesk::GroupInviteEvent &invite);
    void onChannelDeleted(const QString &channelId);
    void onChannelHistory(const vesk::ChannelHistoryEvent &history);
    void onContactRequest(const vesk::ContactRequestEvent &request);
    void onContactResponse(const vesk::ContactResponseEvent &response);
    void onContactRequestResult(const vesk::ContactLookupResult &result);
    void onContactsList(const QList<vesk::ServerContactRecord> &contacts);
    void onHuddleRecordingState(const vesk::HuddleRecordingStateEvent &state);
    void onHuddleRecordDenied(const vesk::HuddleRecordDeniedEvent &denial);
    void onAuthError(const QString &error);
    // A connection after the first one since connect() is authenticated (the open channel and the huddle
    // room join again); what waited for the socket goes out after the listeners, minus every huddle join
    // and each leave of a room joined again later.
    void onReconnected();

private:
    struct Outbound
    {
        QByteArray envelope = {};
        QString messageId = {}; // an own "chat_message", kept until the server echoes it
        QString room = {}; // a "huddle_join" or "huddle_leave": its room
        bool joinsRoom = false;
    };

    QCoro::Task<bool> runConnection();
    // Drops the socket; `graceful` closes it after what was written (sign-out), else it is cut.
    void retireSocket(bool graceful = false);
    void onSocketLost(const QString &logText);
    void onPingDue();
    void scheduleReconnect();
    void handleFrame(const QString &frame);
    void dispatch(const InboundEvent &event);
    QUrl socketUrl() const;
    QString redacted(const QString &text) const;
    bool canWrite() const;
    void write(const QByteArray &envelope);
    QByteArray encodeEnvelope(const QString &type, const EnvelopeAddress &address,
                              const OrderedJsonObject &payload) const;
    void deliver(const QString &type, const Outbound &outbound);
    void sendOwnMessage(const QString &messageId, const QByteArray &envelope);
    void resendUnconfirmed();
    // After a reconnection: joins and the leaves a later join undoes go from the queue.
    void dropRestatedRoomChanges();
    void confirm(const QList<MessageEntity> &echoes);

    TokenSource _tokenSource;
    QUrl _serverBaseUrl;
    Timing _timing;
    QTimer *_reconnectTimer = nullptr;
    QTimer *_pingTimer = nullptr;
    QPointer<QWebSocket> _socket;
    bool _hasConnected = false;
    bool _isConnected = false;
    bool _authenticated = false;
    bool _manualDisconnect = false;
    std::optional<QUrl> _serverUrl;
    std::optional<QString> _token;
    ChatIdentity _identity;
    std::optional<QString> _avatarUrl;
    std::deque<Outbound> _queue;
    std::deque<Outbound> _unconfirmed;
    // Own messages a user left unconfirmed when another user connected, by normalised user id.
    QHash<QString, std::deque<Outbound>> _unconfirmedOfSignedOut;
    int _connectionsSinceConnect = 0;
    int _pingsWithoutPong = 0;
};

} // namespace vesk
