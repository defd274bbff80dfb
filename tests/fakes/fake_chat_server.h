#pragma once

#include "fakes/fake_chat_files.h"
#include "fakes/http_fake_server.h"

#include <QHash>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>
#include <optional>

class QWebSocket;
class QWebSocketServer;

namespace vesk::fakes {

class SharedPortServer;

// Who a session token belongs to on the fake chat server.
struct FakeChatUser
{
    QString userId;
    QString email;
    QString name;
};

// One envelope a client wrote, in arrival order, with the connection it came on (handshake order).
struct ReceivedEnvelope
{
    int connection = 0;
    QJsonObject envelope;
    QString raw;
};

// A real chat server on loopback: its WebSocket at "/ws" and its HTTP endpoints share one origin. It records
// every envelope it receives and sends what a test scripts, can drop or stall connections, and behaves like a
// minimal server: authenticates by token, stamps sender_id, lets each person do only what the real service
// lets them (no channel over an existing id; groups run by their administrators; a conversation deleted by
// its own people; only person-to-person kinds relayed), answers every join with the channel's history
// (edited texts kept, a message deleted for everyone marked so, with no word of it in the history or in
// any quote of it), delivers messages to every member of a
// channel (sender included; a message id already stored is echoed to its sender only) and relays reactions,
// (a channel with a member list and a direct conversation are closed: someone outside gets an empty
// history, nothing posted there and no huddle, and what they post is dropped; someone removed is taken
// out of the huddle, and a joiner of a huddle is told whether it is being recorded)
// edits, deletions, nudges, presence, contacts, channels, huddles and call signalling to the connected
// clients they concern. A group invitation waits at every sign-in until answered (the channel is listed
// only then), and its acceptance brings the accepter the channel itself, as its creation brings it to the
// creator. History, contacts and open contact requests are kept in memory per
// account; an acceptance makes two people contacts only when it answers an open request (other answers are
// relayed all the same, as a careless server would). On the same port it stores uploads, serves them back and
// transcribes stored clips (FakeChatFiles); `http()` records every HTTP request and lets a test script other
// answers.
class FakeChatServer : public QObject
{
    Q_OBJECT

public:
    explicit FakeChatServer(QObject *parent = nullptr);
    ~FakeChatServer() override;

    bool listen(const QHostAddress &address = QHostAddress::LocalHost, quint16 port = 0);
    // The http base address a client is configured with; the socket itself is at "/ws".
    QUrl baseUrl() const;
    HttpFakeServer &http() { return *_http; }
    FakeChatFiles &files() { return _files; }

    void addToken(const QString &token, const FakeChatUser &user);
    // The token is refused from now on, as after a restart of a server that keeps its sessions in memory.
    void forgetToken(const QString &token) { _tokens.remove(token); }

    const QList<ReceivedEnvelope> &received() const { return _received; }
    QList<QJsonObject> receivedOfType(const QString &type) const;
    void clearReceived() { _received.clear(); }
    // The request URL of each handshake, in order.
    const QList<QUrl> &handshakeUrls() const { return _handshakeUrls; }
    int openConnectionCount() const;

    void sendToAll(const QString &frame);
    void sendTo(int connection, const QString &frame);
    // Closes every open connection from the server's side.
    void dropAll();
    // Closes the open connections authenticated as that user.
    void dropUser(const QString &userId);
    // A stalled server takes no new handshakes until released; open connections stay.
    void setStalled(bool stalled);
    // The connections open now stop reading: no frame is taken and no ping answered, as over a
    // half-open link. Later connections are served normally.
    void deafenOpenConnections();
    // Every new connection is closed right after its handshake.
    void setCloseAfterHandshake(bool close) { _closeAfterHandshake = close; }
    // A silent server takes contact requests but never answers the look-up.
    void setAnswersContactLookups(bool answers) { _answersContactLookups = answers; }
    // Standing data, as the demo seed and tests place it before anyone connects.
    // A person the server knows without a session (found as a channel member or contact request sender).
    void addKnownUser(const FakeChatUser &user) { _known.append(user); }
    // The emoji a user shows as, kept by the server beside the account: stamped on what the user sends
    // (messages, nudges, invitations, contact requests and answers) and on the user's member records.
    void setAvatarOf(const QString &userId, const QString &avatar);
    // A channel record as "channel_list" carries it; listed to its members.
    void addChannel(const QJsonObject &channel);
    // One stored message, {sender_id, timestamp, payload}, served on the channel's join.
    void addHistory(const QString &channelId, const QJsonObject &entry);
    // A join is answered with only the newest `count` stored messages of the channel, as a server that
    // cuts its history does; 0 serves them all.
    void setHistoryLimit(qsizetype count) { _historyLimit = count; }
    void addContactOf(const QString &ownerId, const QString &email, const QString &name,
                      const QString &avatar, const QString &avatarUrl = {});
    // Listed as online in every presence list, though never connected.
    void addAlwaysOnline(const QString &userId) { _alwaysOnline.append(userId); }
    // Sent to the user right after each of its authentications, in order. A "contact_request" also
    // opens the request, so the user's answer makes the two contacts.
    void addOnSignIn(const QString &userId, const QJsonObject &envelope);

    // The contact e-mails the server keeps for a user, in order.
    QStringList contactsOf(const QString &userId) const;
    // A channel's record and its stored messages as the server keeps them now.
    QJsonObject channelRecord(const QString &channelId) const { return _channels.value(channelId); }
    QJsonArray storedHistory(const QString &channelId) const { return _history.value(channelId); }
    // While held, "chat_message" envelopes are recorded but neither stored nor delivered, so a
    // client's own copy stays unconfirmed until the test scripts the echo.
    void setHoldChatMessages(bool hold) { _holdChatMessages = hold; }
    // Huddle recording: while denying, "huddle_record_start" is answered with "huddle_record_denied"
    // (with `reason` when not empty) instead of "huddle_recording_state", which names the channel and
    // goes to the people in that huddle only.
    void setDeniesRecording(bool denies, const QString &reason = {})
    {
        _deniesRecording = denies;
        _denialReason = reason;
    }
    // A server that keeps huddle rooms per socket: someone whose last connection closes leaves every room
    // and the recording they ran there, and a start from someone not in the room is refused.
    void setForgetsHuddlesOnDrop(bool forgets) { _forgetsHuddlesOnDrop = forgets; }
    // Who records a huddle room as the server sees it: the name of the last person whose start it took,
    // until that room's stop; empty when nobody records.
    QString recordingIn(const QString &channelId) const { return _recordings.value(channelId); }
    // "/api/huddle/meeting_minutes" answers 202 and posts minutes into a channel the uploader may enter
    // (403 for another); another status refuses the upload and posts nothing.
    void setMinutesStatus(int status) { _minutesStatus = status; }
    // While off, joins and leaves change the rooms without telling anyone.
    void setSendsHuddleUpdates(bool sends) { _sendsHuddleUpdates = sends; }
    // The people in a huddle room, in order of joining.
    QStringList huddleParticipants(const QString &channelId) const { return _huddles.value(channelId); }

Q_SIGNALS:
    void envelopeReceived(int connection, const QJsonObject &envelope);
    void clientConnected(int connection);

private:
    struct Client
    {
        QWebSocket *socket = nullptr;
        std::optional<FakeChatUser> user;
        QSet<QString> joinedChannels;
    };
    struct Contact
    {
        QString email;
        QString name;
        QString avatar;
        QString avatarUrl;
        QString nickname;
    };

    void onNewConnection();
    void onFrame(int connection, const QString &frame);
    void handle(int connection, QJsonObject envelope);
    void authenticate(int connection, const QJsonObject &envelope);
    void onChatMessage(int connection, QJsonObject envelope);
    void onMessageAction(int connection, QJsonObject envelope, bool isEdit);
    void onContactRequest(int connection, QJsonObject envelope);
    void onContactResponse(int connection, QJsonObject envelope);
    void onCreateChannel(int connection, const QJsonObject &envelope);
    void onGroupChange(int connection, const QJsonObject &envelope);
    void stampAvatar(const QString &userId, QJsonObject &envelope) const;
    QJsonObject memberRecord(const QString &identifier, const QJsonValue &role, const QString &status) const;
    QJsonArray servedHistory(const QString &channelId) const;
    // Stores one message of a channel; a post costs the same however long the history is.
    void storeHistory(const QString &channelId, QJsonObject entry);
    // A message's payload as kept: deleted, without its words; a reply to a deleted message, quoting none.
    QJsonObject keptPayload(const QString &channelId, const QJsonObject &payload) const;
    // Where the stored message with that id is in its channel's history; -1 when it is not stored.
    qsizetype storedIndex(const QString &channelId, const QString &messageId) const;
    static QJsonObject groupInvite(const QJsonObject &channel, const QString &inviterName);
    bool isPendingMember(const QJsonObject &channel, const QString &userId) const;
    // The member record of the person in a channel, whatever its status.
    std::optional<QJsonObject> memberOf(const QJsonObject &channel, const QString &userId) const;

    // What the service lets a signed-in person do; a refused request changes nothing and tells nobody.
    // The creator and the accepted administrators run a group.
    bool isGroupAdmin(const QJsonObject &channel, const QString &userId) const;
    bool mayChangeGroup(const QString &userId, const QJsonObject &envelope) const;
    // A group by its administrators, a direct conversation by either of its two people.
    bool mayDeleteChannel(const QString &userId, const QString &channelId) const;
    // A new channel never takes the id of a channel or direct conversation that exists.
    bool isTakenId(const QString &channelId) const;
    // Only what one person may send another goes on: call control, media negotiation, annotations.
    bool mayRelay(const QString &userId, const QJsonObject &envelope) const;
    // A file shown in a conversation becomes readable by its people, when the poster could read it.
    void notePostedFile(const QString &channelId, const QJsonObject &payload, const QString &poster);
    // A photo someone shows as is readable by every signed-in person.
    void noteProfilePhoto(const QString &userId, const QJsonObject &payload);
    bool sharedWith(const QString &userId, const QString &path) const;
    void sendPendingInvites(int connection);
    void onHuddle(int connection, const QJsonObject &envelope, bool join);
    void onRecording(int connection, const QJsonObject &envelope, bool start);
    HttpFakeServer::Reply meetingMinutes(const HttpFakeServer::Request &request);
    QSet<QString> roomOf(const QString &channelId) const;
    void sendContacts(int connection);
    void saveContact(const QString &owner, const Contact &contact);
    void sendChannelList(int connection);

    std::optional<FakeChatUser> findUser(const QString &identifier) const;
    // The people of a channel: its accepted members, the two of a direct conversation, and, in a channel
    // nobody listed members for, whoever joined it.
    QSet<QString> channelMembers(const QString &channelId) const;
    QSet<QString> listedMembers(const QString &channelId) const;
    // A direct conversation, or a channel with a member list: only its people may enter and post.
    bool isClosed(const QString &channelId) const;
    bool mayEnter(const QString &userId, const QString &channelId) const;
    // The user leaves the channel's deliveries, its huddle and the recording they ran there.
    void takeOut(const QString &userId, const QString &channelId);
    void sendHuddleUpdate(const QString &channelId);
    // The huddle's recording state, to the people named (everyone in the huddle when none is).
    void tellRecordingState(const QString &channelId, const QSet<QString> &to);
    void sendToUsers(const QSet<QString> &userIds, const QJsonObject &envelope);
    void sendEnvelope(int connection, const QJsonObject &envelope);
    void broadcastPresence(const FakeChatUser &user, bool online, int except);

    QWebSocketServer *_sockets;
    SharedPortServer *_port;
    HttpFakeServer *_http;
    FakeChatFiles _files;
    QHash<int, Client> _clients;
    int _nextConnection = 0;
    QHash<QString, FakeChatUser> _tokens;
    QList<ReceivedEnvelope> _received;
    QList<QUrl> _handshakeUrls;
    QHash<QString, QJsonArray> _history;
    QHash<QString, QHash<QString, qsizetype>> _historyIds;
    // Direct conversations in the order their first message was stored: listed to both people.
    QStringList _directOrder;
    QHash<QString, QJsonObject> _channels;
    // Per stored file path, the conversations it was posted in; and the paths shown as people's photos.
    QHash<QString, QSet<QString>> _postedIn;
    QSet<QString> _profilePhotos;
    // Channels are listed in the order they were created, as a server lists them, not in hash order.
    QStringList _channelOrder;
    QHash<QString, QList<Contact>> _contacts;
    // Per target user, the users who asked them and have no answer yet.
    QHash<QString, QSet<QString>> _contactRequests;
    bool _answersContactLookups = true;
    QHash<QString, QStringList> _huddles;
    QList<FakeChatUser> _known;
    QHash<QString, QString> _avatars;
    QStringList _alwaysOnline;
    QHash<QString, QList<QJsonObject>> _onSignIn;
    qsizetype _historyLimit = 0;
    bool _closeAfterHandshake = false;
    bool _holdChatMessages = false;
    QHash<QString, QString> _recordings;
    bool _deniesRecording = false;
    bool _forgetsHuddlesOnDrop = false;
    QString _denialReason;
    int _minutesStatus = 202;
    bool _sendsHuddleUpdates = true;
};

} // namespace vesk::fakes
