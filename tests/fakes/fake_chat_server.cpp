/*
 * A test fake of the chat service. One port takes both WebSocket chat connections and the HTTP
 * side, which serves meeting minutes here and files through FakeChatFiles. Each connection is
 * first anonymous and is ignored until an "auth" envelope names a known token. After that, each
 * JSON envelope is routed by its "type" to storage, membership checks and fan-out. The state that
 * connections share lives in a few maps: `_clients` maps each connection id to its socket, user
 * and joined channels, while `_channels`, `_history` and `_historyIds` hold the conversations.
 * Membership is worked out on each call from the listed members or, for open channels, from the
 * connections that joined them. `sharedWith` feeds file access back to FakeChatFiles, based on
 * attachments that were posted and profile photos that were announced.
 */
#include "fake_chat_server.h"

#include "fakes/shared_port_server.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>
#include <QWebSocket>
#include <QWebSocketServer>
#include <algorithm>

namespace vesk::fakes {

namespace {

QString key(const QString &id)
{
    return id.trimmed().toLower();
}

// "channel_id" is added only when it is non-empty, so server-wide envelopes such as presence,
// contacts and errors carry no channel.
QJsonObject makeEnvelope(const QString &type, const QJsonValue &payload, const QString &channelId = {})
{
    QJsonObject envelope {{QStringLiteral("type"), type}, {QStringLiteral("payload"), payload}};
    if (!channelId.isEmpty())
        envelope.insert(QStringLiteral("channel_id"), channelId);
    return envelope;
}

// A missing or non-string field reads as an empty string, so callers test for emptiness rather
// than for presence.
QString str(const QJsonObject &object, const char *name)
{
    return object.value(QLatin1String(name)).toString();
}

// True only when the entry's payload carries a boolean true mark. An entry without a payload
// object counts as not deleted.
bool deletedForEveryone(const QJsonObject &entry)
{
    return entry.value(QLatin1String("payload"))
        .toObject()
        .value(QLatin1String("deleted_for_everyone"))
        .toBool();
}

// A reply's content may begin with a quote header: this opening marker, a JSON object, the closing
// marker, then the reply's own text.
const QString kReplyOpen = QStringLiteral("<!--reply:");
const QString kReplyClose = QStringLiteral("-->");

// The id of the message a stored payload replies to: its own key, else its quote header's.
QString repliedId(const QJsonObject &payload)
{
    // An explicit "reply_to_id" wins, even when it is empty, over any header in the content.
    if (payload.contains(QLatin1String("reply_to_id")))
        return str(payload, "reply_to_id");
    const QString content = str(payload, "content");
    // The close marker is searched for only after the opening marker. For example,
    // `<!--reply:{"id":"m1"}-->hi` yields the header `{"id":"m1"}` and so the id "m1".
    const qsizetype close = content.indexOf(kReplyClose, kReplyOpen.size());
    // Content without the header, or with an unclosed one, replies to nothing.
    if (!content.startsWith(kReplyOpen) || close < 0)
        return {};
    const QString header = content.mid(kReplyOpen.size(), close - kReplyOpen.size());
    // A header that is not a JSON object parses to an empty object, so it yields an empty id.
    return str(QJsonDocument::fromJson(header.toUtf8()).object(), "id");
}

// What is kept of a message deleted for everyone: who sent it, when, and the mark; no word of it.
QJsonObject deletedRecord(const QJsonObject &payload)
{
    // The content stays present but empty, so readers find the mark and no text.
    QJsonObject kept {{QStringLiteral("content"), QString()}, {QStringLiteral("deleted_for_everyone"), true}};
    // Only these five fields survive. Attachments, reply fields and edit times are all dropped.
    for (const char *name : {"id", "sender_name", "sender_avatar", "kind", "workspace_scope"}) {
        if (payload.contains(QLatin1String(name)))
            kept.insert(QLatin1String(name), payload.value(QLatin1String(name)));
    }
    return kept;
}

// A reply whose original was deleted for everyone: its quote says so, in its fields and in its header.
QJsonObject quotingDeleted(QJsonObject payload)
{
    // The same fixed text replaces both the quoted field and the quoted text inside the header.
    const QString deleted = QStringLiteral("Mensagem apagada");
    payload.insert(QStringLiteral("reply_to_content"), deleted);
    const QString content = str(payload, "content");
    const qsizetype close = content.indexOf(kReplyClose, kReplyOpen.size());
    // Without a well-formed header, only "reply_to_content" changes.
    if (!content.startsWith(kReplyOpen) || close < 0)
        return payload;
    QJsonObject header
        = QJsonDocument::fromJson(content.mid(kReplyOpen.size(), close - kReplyOpen.size()).toUtf8())
              .object();
    // Only the header's "text" is replaced. Its other fields, such as "id", stay, so `repliedId`
    // still finds the original.
    header.insert(QStringLiteral("text"), deleted);
    QByteArray json = QJsonDocument(header).toJson(QJsonDocument::Compact);
    json.replace('>', "\\u003e");
    // The content is rebuilt from the kept closing marker and everything after it, so the reply's
    // own text is unchanged.
    payload.insert(QStringLiteral("content"),
                   QString(kReplyOpen + QString::fromUtf8(json) + content.mid(close)));
    return payload;
}

// The payload key under which each kind of envelope names its sender's avatar.
QString avatarKeyOf(const QString &type)
{
    // A type not in this table maps to an empty key, and `stampAvatar` then leaves that envelope
    // untouched.
    static const QHash<QString, QString> keys {
        {QStringLiteral("chat_message"), QStringLiteral("sender_avatar")},
        {QStringLiteral("chat_nudge"), QStringLiteral("sender_avatar")},
        {QStringLiteral("contact_request"), QStringLiteral("sender_avatar")},
        {QStringLiteral("contact_response"), QStringLiteral("responder_avatar")},
        {QStringLiteral("call_invite"), QStringLiteral("caller_avatar")},
        {QStringLiteral("huddle_invite"), QStringLiteral("inviter_avatar")}};
    return keys.value(type);
}

// What only a member may send into a channel.
bool isPost(const QString &type)
{
    // `handle` drops these types from anyone who may not enter the channel before any of them
    // reaches its own handler.
    static const QSet<QString> types {
        QStringLiteral("chat_message"),        QStringLiteral("chat_message_edit"),
        QStringLiteral("chat_message_delete"), QStringLiteral("chat_reaction"),
        QStringLiteral("chat_nudge"),          QStringLiteral("huddle_record_start"),
        QStringLiteral("huddle_record_stop")};
    return types.contains(type);
}

} // namespace

// The WebSocket server is handed to SharedPortServer, which also carries the HTTP fake on the same
// port. The two FileReaders lambdas capture `this`, so FakeChatFiles resolves tokens against
// `_tokens` and asks `sharedWith` whether a person may see a path.
FakeChatServer::FakeChatServer(QObject *parent)
    : QObject(parent)
    , _sockets(
          new QWebSocketServer(QStringLiteral("fake chat server"), QWebSocketServer::NonSecureMode, this))
    , _port(new SharedPortServer(_sockets, this))
    , _http(new HttpFakeServer(this))
    , _files(*_http,
             FileReaders {
                 [this](const QByteArray &token) -> std::optional<QString> {
                     // The token bytes are decoded as UTF-8 to match the QString keys of
                     // `_tokens`. An unknown token yields no person.
                     const auto user = _tokens.constFind(QString::fromUtf8(token));
                     if (user == _tokens.cend())
                         return std::nullopt;
                     return user->userId;
                 },
                 [this](const QString &userId, const QString &path) { return sharedWith(userId, path); }})
{
    // Every upgrade request becomes a chat connection, whatever its path; plain requests stay HTTP.
    connect(_sockets, &QWebSocketServer::newConnection, this, &FakeChatServer::onNewConnection);
    // Only the minutes endpoint is registered here. The file endpoints come from `_files`.
    _http->setHandler(QStringLiteral("/api/huddle/meeting_minutes"),
                      [this](const HttpFakeServer::Request &request) { return meetingMinutes(request); });
}

// Each socket is disconnected from this object before it is aborted. This keeps the disconnected
// handler from running during teardown, where it would take entries out of `_clients` while the
// loop walks it.
FakeChatServer::~FakeChatServer()
{
    for (const Client &client : std::as_const(_clients)) {
        client.socket->disconnect(this);
        client.socket->abort();
    }
}

// Both steps must succeed. If the port fails to listen, the HTTP side is never attached.
bool FakeChatServer::listen(const QHostAddress &address, quint16 port)
{
    return _port->listen(address, port) && _http->serveOn(_port);
}

QUrl FakeChatServer::baseUrl() const
{
    return _http->baseUrl();
}

// A token maps to one user, and a repeated token replaces the earlier user. `findUser` searches
// these users first, so every token holder is also a known person.
void FakeChatServer::addToken(const QString &token, const FakeChatUser &user)
{
    _tokens.insert(token, user);
}

// An id is appended to `_channelOrder` only the first time it is added. Re-adding a channel
// replaces its content but keeps its place in the channel list and invite order.
void FakeChatServer::addChannel(const QJsonObject &channel)
{
    const QString id = str(channel, "id");
    if (!_channels.contains(id))
        _channelOrder.append(id);
    _channels.insert(id, channel);
}

// Seeded entries pass through the same normalization as live messages. The empty poster skips the
// read check, so a seeded attachment counts as shared in this channel.
void FakeChatServer::addHistory(const QString &channelId, const QJsonObject &entry)
{
    storeHistory(channelId, entry);
    notePostedFile(channelId, entry.value(QLatin1String("payload")).toObject(), {});
}

// Builds the payload as it is stored and delivered. A payload marked deleted is reduced to its
// record. A reply whose original in the same channel was deleted for everyone gets the deleted
// quote. Anything else returns unchanged.
QJsonObject FakeChatServer::keptPayload(const QString &channelId, const QJsonObject &payload) const
{
    if (payload.value(QLatin1String("deleted_for_everyone")).toBool())
        return deletedRecord(payload);
    const QString replied = repliedId(payload);
    // The replied id is looked up only in this channel's history, so a quote of another channel's
    // message is never rewritten.
    const qsizetype original = replied.isEmpty() ? -1 : storedIndex(channelId, replied);
    if (original >= 0 && deletedForEveryone(_history.value(channelId).at(original).toObject()))
        return quotingDeleted(payload);
    return payload;
}

void FakeChatServer::storeHistory(const QString &channelId, QJsonObject entry)
{
    entry.insert(QStringLiteral("payload"),
                 keptPayload(channelId, entry.value(QLatin1String("payload")).toObject()));
    QJsonArray &history = _history[channelId];
    // The first entry stored for a "dm_" id is what puts that direct conversation into
    // `_directOrder`, and so into each participant's channel list.
    if (history.isEmpty() && channelId.startsWith(QLatin1String("dm_")))
        _directOrder.append(channelId);
    const QString id = str(entry.value(QLatin1String("payload")).toObject(), "id");
    // The index is recorded before the append, so it equals the entry's position. A repeated id
    // points to the later entry. Entries without an id cannot be edited, deleted or found as a
    // reply target.
    if (!id.isEmpty())
        _historyIds[channelId].insert(id, history.size());
    history.append(entry);
}

// Returns -1 for an unknown channel or message id.
qsizetype FakeChatServer::storedIndex(const QString &channelId, const QString &messageId) const
{
    return _historyIds.value(channelId).value(messageId, -1);
}

// The avatar is stamped into outgoing envelopes from this user and into the member records built
// for them.
void FakeChatServer::setAvatarOf(const QString &userId, const QString &avatar)
{
    _avatars.insert(key(userId), avatar);
}

void FakeChatServer::addContactOf(const QString &ownerId, const QString &email, const QString &name,
                                  const QString &avatar, const QString &avatarUrl)
{
    // Merges into an existing contact with the same email, like a save from a client, and leaves
    // the nickname empty.
    saveContact(ownerId, Contact {email, name, avatar, avatarUrl, {}});
}

void FakeChatServer::addOnSignIn(const QString &userId, const QJsonObject &envelope)
{
    // The seeded envelopes are replayed at every sign-in of this user, on every connection, after
    // the sign-in's own messages.
    _onSignIn[key(userId)].append(envelope);
    // A seeded contact request is also recorded as pending, so a later response from this user
    // counts as an answer and saves the contacts on acceptance.
    if (str(envelope, "type") == QLatin1String("contact_request"))
        _contactRequests[key(userId)].insert(key(str(envelope, "sender_id")));
}

// Scans every envelope ever received, in arrival order. This includes envelopes sent before
// sign-in and from connections that have since closed.
QList<QJsonObject> FakeChatServer::receivedOfType(const QString &type) const
{
    QList<QJsonObject> envelopes;
    for (const ReceivedEnvelope &received : _received) {
        if (str(received.envelope, "type") == type)
            envelopes.append(received.envelope);
    }
    return envelopes;
}

int FakeChatServer::openConnectionCount() const
{
    // Counts connections both with and without a signed-in user.
    return int(_clients.size());
}

void FakeChatServer::sendToAll(const QString &frame)
{
    // The raw frame goes out unchanged to every connection, signed in or not.
    for (const Client &client : std::as_const(_clients))
        client.socket->sendTextMessage(frame);
}

void FakeChatServer::sendTo(int connection, const QString &frame)
{
    // A connection id that is gone is ignored.
    if (_clients.contains(connection))
        _clients[connection].socket->sendTextMessage(frame);
}

void FakeChatServer::dropAll()
{
    // The ids are copied first, and each one is re-checked, because a close can end up removing
    // entries from `_clients` while the loop runs.
    const QList<int> connections = _clients.keys();
    for (int connection : connections) {
        if (_clients.contains(connection))
            _clients[connection].socket->close(QWebSocketProtocol::CloseCodeGoingAway);
    }
}

void FakeChatServer::dropUser(const QString &userId)
{
    const QList<int> connections = _clients.keys();
    for (int connection : connections) {
        // The client is copied by value, so a removal from `_clients` during the close leaves it
        // intact.
        const Client client = _clients.value(connection);
        if (client.user && key(client.user->userId) == key(userId))
            client.socket->close(QWebSocketProtocol::CloseCodeGoingAway);
    }
}

void FakeChatServer::deafenOpenConnections()
{
    // The WebSocket reads its TCP socket on readyRead; unheard, it answers nothing. The TCP sockets stay
    // children of the port that sorted them, and are matched to their WebSocket by address.
    const QList<QTcpSocket *> sockets = findChildren<QTcpSocket *>();
    for (const Client &client : std::as_const(_clients)) {
        // A TCP socket is matched to its WebSocket by its local and peer ports. Its signals are
        // blocked, so the connection stays open but nothing it sends is ever read.
        for (QTcpSocket *tcp : sockets) {
            if (tcp->peerPort() == client.socket->peerPort()
                && tcp->localPort() == client.socket->localPort())
                tcp->blockSignals(true);
        }
    }
}

void FakeChatServer::setStalled(bool stalled)
{
    // While paused, the port takes no new connections. Connections already open keep working.
    if (stalled)
        _port->pauseAccepting();
    else
        _port->resumeAccepting();
}

void FakeChatServer::onNewConnection()
{
    // The loop drains every pending connection. Connection ids only ever increase and are never
    // reused, so a stale id cannot reach a newer client.
    while (QWebSocket *socket = _sockets->nextPendingConnection()) {
        const int connection = _nextConnection++;
        // Reparenting ties the socket's lifetime to this object, so it outlives the server that
        // created it.
        socket->setParent(this);
        _clients.insert(connection, Client {socket, std::nullopt, {}});
        // The handshake URL is kept for tests. `authenticate` also reads a token from its query.
        _handshakeUrls.append(socket->requestUrl());
        connect(socket, &QWebSocket::textMessageReceived, this,
                [this, connection](const QString &frame) { onFrame(connection, frame); });
        connect(socket, &QWebSocket::disconnected, this, [this, connection] {
            // The entry is taken out before anything else runs, so the presence broadcast below
            // never reaches the closed connection. The socket is deleted later rather than inside
            // its own signal.
            const Client client = _clients.take(connection);
            client.socket->deleteLater();
            if (!client.user)
                return;
            // If the same person still has another connection open, they stay online and keep
            // their huddle places.
            for (const Client &other : std::as_const(_clients)) {
                if (other.user && key(other.user->userId) == key(client.user->userId))
                    return;
            }
            // With this option set, the person leaves every huddle room. `takeOut` also ends any
            // recording kept under their name.
            if (_forgetsHuddlesOnDrop) {
                for (const QString &room : _huddles.keys())
                    takeOut(client.user->userId, room);
            }
            broadcastPresence(*client.user, false, connection);
        });
        Q_EMIT clientConnected(connection);
        // With this option, the socket is closed as soon as the handshake completes, after
        // `clientConnected` has been emitted.
        if (_closeAfterHandshake)
            socket->close(QWebSocketProtocol::CloseCodeGoingAway);
    }
}

void FakeChatServer::onFrame(int connection, const QString &frame)
{
    // One frame may carry several envelopes, one per line, and empty lines are skipped. A line
    // that is not a JSON object becomes an empty object with no type, so it is recorded but
    // triggers nothing.
    const QStringList lines = frame.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        const QJsonObject envelope = QJsonDocument::fromJson(line.toUtf8()).object();
        // Every line is recorded and announced before it is handled. It is handled only if the
        // connection is still in `_clients`.
        _received.append(ReceivedEnvelope {connection, envelope, line});
        Q_EMIT envelopeReceived(connection, envelope);
        if (_clients.contains(connection))
            handle(connection, envelope);
    }
}

void FakeChatServer::handle(int connection, QJsonObject envelope)
{
    const QString type = str(envelope, "type");
    // "auth" is the only type handled before sign-in. Every other type from an anonymous
    // connection is ignored, and only the recording above remains.
    if (type == QLatin1String("auth")) {
        authenticate(connection, envelope);
        return;
    }
    const std::optional<FakeChatUser> user = _clients[connection].user;
    if (!user)
        return;
    // Whatever a client claims, the server says who sent it, and how that person looks.
    envelope.insert(QStringLiteral("sender_id"), user->userId);
    stampAvatar(user->userId, envelope);
    const QString channelId = str(envelope, "channel_id");
    const QJsonObject payload = envelope.value(QLatin1String("payload")).toObject();

    if (type == QLatin1String("join_channel")) {
        // Someone outside a channel with members (or a direct conversation not theirs) gets none of it:
        // an empty history, and nothing posted there later.
        if (!mayEnter(user->userId, channelId)) {
            sendEnvelope(connection,
                         makeEnvelope(QStringLiteral("channel_history"), QJsonArray(), channelId));
            return;
        }
        // `joinedChannels` counts only toward open channels. For closed ones, `channelMembers`
        // uses the listed members.
        _clients[connection].joinedChannels.insert(channelId);
        sendEnvelope(connection,
                     makeEnvelope(QStringLiteral("channel_history"), servedHistory(channelId), channelId));
    } else if (isPost(type) && !mayEnter(user->userId, channelId)) {
        return;
    } else if (type == QLatin1String("chat_message")) {
        onChatMessage(connection, envelope);
    } else if (type == QLatin1String("chat_message_edit") || type == QLatin1String("chat_message_delete")) {
        onMessageAction(connection, envelope, type == QLatin1String("chat_message_edit"));
    } else if (type == QLatin1String("chat_reaction") || type == QLatin1String("chat_nudge")) {
        // Reactions and nudges are not stored. They reach the channel's members and all of the
        // sender's connections, even when the sender has not joined an open channel.
        sendToUsers(channelMembers(channelId) | QSet<QString> {key(user->userId)}, envelope);
    } else if (type == QLatin1String("get_contacts")) {
        sendContacts(connection);
    } else if (type == QLatin1String("save_contact")) {
        Contact contact {str(payload, "contact_email"), {}, {}, {}, {}};
        contact.name = str(payload, "contact_name");
        contact.avatar = str(payload, "contact_avatar");
        contact.avatarUrl = str(payload, "contact_avatar_url");
        contact.nickname = str(payload, "nickname");
        // A nickname updates only an existing contact. If the email is not in the list, the whole
        // record, nickname included, is saved as new.
        if (payload.contains(QLatin1String("nickname"))) {
            // A nickname change touches nothing else.
            QList<Contact> &contacts = _contacts[key(user->userId)];
            for (Contact &known : contacts) {
                if (key(known.email) == key(contact.email)) {
                    known.nickname = contact.nickname;
                    return;
                }
            }
        }
        saveContact(user->userId, contact);
    } else if (type == QLatin1String("delete_contact")) {
        const QString email = key(str(payload, "contact_email"));
        // Only the sender's own list changes. The other person keeps their contact.
        _contacts[key(user->userId)].removeIf([&](const Contact &c) { return key(c.email) == email; });
    } else if (type == QLatin1String("contact_request")) {
        onContactRequest(connection, envelope);
    } else if (type == QLatin1String("contact_response")) {
        onContactResponse(connection, envelope);
    } else if (type == QLatin1String("create_channel")) {
        // A new channel is refused silently when its id is empty, already exists, starts with
        // "dm_" or already has history.
        if (!isTakenId(str(payload, "id")))
            onCreateChannel(connection, envelope);
    } else if (type == QLatin1String("delete_channel")) {
        if (!mayDeleteChannel(user->userId, channelId))
            return;
        // Members are collected before the channel is removed, because afterwards they can no
        // longer be worked out and the deletion notice would reach nobody.
        const QSet<QString> members = channelMembers(channelId);
        // Nothing of a deleted channel stays for whoever asks for its id later.
        for (const QString &member : members)
            takeOut(member, channelId);
        _channels.remove(channelId);
        _channelOrder.removeAll(channelId);
        _history.remove(channelId);
        _historyIds.remove(channelId);
        _huddles.remove(channelId);
        _recordings.remove(channelId);
        // Shares through this channel are removed too, so a file posted only here is no longer
        // readable by its members through it.
        for (QSet<QString> &conversations : _postedIn)
            conversations.remove(channelId);
        sendToUsers(members,
                    makeEnvelope(QStringLiteral("channel_deleted"),
                                 QJsonObject {{QStringLiteral("channel_id"), channelId}}, channelId));
    } else if (type.startsWith(QLatin1String("update_group_")) || type == QLatin1String("add_group_member")
               || type == QLatin1String("remove_group_member")
               || type == QLatin1String("group_invite_response")) {
        onGroupChange(connection, envelope);
    } else if (type == QLatin1String("huddle_join") || type == QLatin1String("huddle_leave")) {
        // Leaving is always allowed. Only joining needs the right to enter.
        if (type == QLatin1String("huddle_join") && !mayEnter(user->userId, channelId))
            return;
        onHuddle(connection, envelope, type == QLatin1String("huddle_join"));
    } else if (type == QLatin1String("huddle_record_start") || type == QLatin1String("huddle_record_stop")) {
        // Recording passed the post check above, so only someone who may enter the channel reaches
        // it.
        onRecording(connection, envelope, type == QLatin1String("huddle_record_start"));
    } else if (type == QLatin1String("avatar_changed")) {
        // The server names whose photo changed: the sender, whatever the payload claims.
        noteProfilePhoto(user->userId, payload);
        QJsonObject relayed = envelope;
        QJsonObject change = payload;
        change.insert(QStringLiteral("user_id"), user->userId);
        relayed.insert(QStringLiteral("payload"), change);
        // The relay goes to every other signed-in connection, including the sender's own other
        // connections.
        for (auto it = _clients.cbegin(); it != _clients.cend(); ++it) {
            if (it.key() != connection && it->user)
                sendEnvelope(it.key(), relayed);
        }
    } else if (envelope.value(QLatin1String("target_id")).isString() && mayRelay(user->userId, envelope)) {
        // Call control, media negotiation and annotations go to the person they name.
        if (const auto target = findUser(str(envelope, "target_id")))
            sendToUsers({key(target->userId)}, envelope);
    }
}

void FakeChatServer::authenticate(int connection, const QJsonObject &envelope)
{
    // The payload's token wins. When it is empty, the "token" query item of the handshake URL is
    // used instead.
    QString token = str(envelope.value(QLatin1String("payload")).toObject(), "token");
    if (token.isEmpty())
        token = QUrlQuery(_clients[connection].socket->requestUrl()).queryItemValue(QStringLiteral("token"));
    // An unknown token gets an error envelope, and the connection stays open and anonymous, so it
    // may try again.
    if (!_tokens.contains(token)) {
        sendEnvelope(connection,
                     makeEnvelope(QStringLiteral("error"),
                                  QJsonObject {{QStringLiteral("error"), QStringLiteral("invalid token")}}));
        return;
    }
    const FakeChatUser user = _tokens.value(token);
    // The sign-in sequence always runs in this order: channel list, presence list, presence
    // broadcast to others, pending invites, seeded envelopes.
    _clients[connection].user = user;
    sendChannelList(connection);
    QJsonArray online;
    // The list includes the user who just signed in. A person with several connections appears
    // once per connection, followed by the always-online ids.
    for (const Client &client : std::as_const(_clients)) {
        if (client.user)
            online.append(client.user->userId);
    }
    for (const QString &userId : std::as_const(_alwaysOnline))
        online.append(userId);
    sendEnvelope(connection, makeEnvelope(QStringLiteral("presence_list"), online));
    broadcastPresence(user, true, connection);
    sendPendingInvites(connection);
    for (const QJsonObject &seeded : _onSignIn.value(key(user.userId)))
        sendEnvelope(connection, seeded);
}

void FakeChatServer::onChatMessage(int connection, QJsonObject envelope)
{
    // While held, a message is dropped entirely: it is neither stored nor echoed.
    if (_holdChatMessages)
        return;
    const QString channelId = str(envelope, "channel_id");
    // A client resends what it has no copy of after a reconnection: a message already stored is only
    // echoed back to its sender, as the stored copy.
    const QString id = str(envelope.value(QLatin1String("payload")).toObject(), "id");
    // The index is -1 when the payload has no id, so only a message sent with an id already stored
    // counts as a resend.
    if (const qsizetype index = id.isEmpty() ? -1 : storedIndex(channelId, id); index >= 0) {
        const QJsonObject stored = _history.value(channelId).at(index).toObject();
        envelope.insert(QStringLiteral("timestamp"), stored.value(QLatin1String("timestamp")));
        envelope.insert(QStringLiteral("payload"), stored.value(QLatin1String("payload")));
        sendEnvelope(connection, envelope);
        return;
    }
    // The server's clock, in milliseconds since the epoch, is the one timestamp used for both the
    // delivery and the stored entry.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    envelope.insert(QStringLiteral("timestamp"), now);
    // A reply to a deleted message is delivered as it is kept: quoting no word of it.
    envelope.insert(QStringLiteral("payload"),
                    keptPayload(channelId, envelope.value(QLatin1String("payload")).toObject()));
    // The stored entry keeps only the sender, the timestamp and the kept payload. Type and channel
    // come from where it is stored.
    storeHistory(channelId,
                 QJsonObject {{QStringLiteral("sender_id"), envelope.value(QLatin1String("sender_id"))},
                              {QStringLiteral("timestamp"), now},
                              {QStringLiteral("payload"), envelope.value(QLatin1String("payload"))}});
    // The sender is passed as the poster, so an attachment counts as shared only if the sender
    // could read it.
    notePostedFile(channelId, envelope.value(QLatin1String("payload")).toObject(),
                   str(envelope, "sender_id"));
    // Delivery goes to the members plus every connection of the sender, so the sender gets the
    // echo even in an open channel it has not joined.
    sendToUsers(channelMembers(channelId) | QSet<QString> {key(_clients[connection].user->userId)}, envelope);
}

void FakeChatServer::onMessageAction(int connection, QJsonObject envelope, bool isEdit)
{
    const QString channelId = str(envelope, "channel_id");
    const QJsonObject payload = envelope.value(QLatin1String("payload")).toObject();
    const QString messageId = str(payload, "message_id");
    const QString sender = str(envelope, "sender_id");
    QJsonArray &history = _history[channelId];
    QString reason;
    const qsizetype index = storedIndex(channelId, messageId);
    // A message already deleted for everyone counts as not found for both edit and delete. Only
    // the stored sender, compared case-insensitively, may act on it.
    if (index < 0 || deletedForEveryone(history[index].toObject()))
        reason = QStringLiteral("not_found");
    else if (key(str(history[index].toObject(), "sender_id")) != key(sender))
        reason = QStringLiteral("forbidden");
    QJsonObject result {
        {QStringLiteral("message_id"), messageId},
        {QStringLiteral("action"), isEdit ? QStringLiteral("edit") : QStringLiteral("delete")},
        {QStringLiteral("success"), reason.isEmpty()}};
    if (!reason.isEmpty())
        result.insert(QStringLiteral("reason"), reason);
    // The requester always gets the result first, whether the action succeeded or failed. Nothing
    // else happens on failure.
    sendEnvelope(connection, makeEnvelope(QStringLiteral("chat_message_action_result"), result, channelId));
    if (!reason.isEmpty())
        return;
    QJsonObject entry = history[index].toObject();
    QJsonObject stored = entry.value(QLatin1String("payload")).toObject();
    if (isEdit) {
        // The same UTC edit time, with milliseconds, is stored and relayed, so every copy agrees.
        const QString editedAt = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
        stored.insert(QStringLiteral("content"), payload.value(QLatin1String("content")));
        stored.insert(QStringLiteral("edited_at"), editedAt);
        QJsonObject relayed = payload;
        relayed.insert(QStringLiteral("edited_at"), editedAt);
        envelope.insert(QStringLiteral("payload"), relayed);
    } else {
        // Its words are forgotten, in the message and in every reply quoting it.
        stored = deletedRecord(stored);
        // Only later entries are scanned, since a reply is always stored after its original.
        for (qsizetype i = index + 1; i < history.size(); ++i) {
            QJsonObject reply = history[i].toObject();
            const QJsonObject replyPayload = reply.value(QLatin1String("payload")).toObject();
            if (repliedId(replyPayload) != messageId)
                continue;
            reply.insert(QStringLiteral("payload"), quotingDeleted(replyPayload));
            history[i] = reply;
        }
    }
    entry.insert(QStringLiteral("payload"), stored);
    history[index] = entry;
    // Unlike a new message, the change goes only to members. In an open channel, the sender gets
    // it only if one of their connections has joined.
    sendToUsers(channelMembers(channelId), envelope);
}

void FakeChatServer::onContactRequest(int connection, QJsonObject envelope)
{
    const QString target = str(envelope, "target_id");
    // The target may be named by user id or by email, in any case.
    const std::optional<FakeChatUser> targetUser = findUser(target);
    // The lookup result is sent only when this option is set. A missing target then gets "exists"
    // false and the reason "not_found".
    if (_answersContactLookups) {
        QJsonObject result {{QStringLiteral("target_identifier"), target},
                            {QStringLiteral("exists"), targetUser.has_value()}};
        if (!targetUser)
            result.insert(QStringLiteral("reason"), QStringLiteral("not_found"));
        sendEnvelope(connection, makeEnvelope(QStringLiteral("contact_request_result"), result));
    }
    if (!targetUser)
        return;
    // The pending request is kept on the target's side as a set of requesters, so a repeated
    // request is recorded once.
    _contactRequests[key(targetUser->userId)].insert(key(_clients[connection].user->userId));
    sendToUsers({key(targetUser->userId)}, envelope);
}

void FakeChatServer::onContactResponse(int connection, QJsonObject envelope)
{
    const std::optional<FakeChatUser> requester = findUser(str(envelope, "target_id"));
    if (!requester)
        return;
    const FakeChatUser responder = *_clients[connection].user;
    // The request is consumed whether the response accepts or declines, so a second acceptance
    // saves nothing.
    const bool asked = _contactRequests[key(responder.userId)].remove(key(requester->userId));
    // Contacts are saved both ways only when a real request was pending and the payload accepts.
    // The response is forwarded in every case.
    if (asked
        && envelope.value(QLatin1String("payload")).toObject().value(QLatin1String("accepted")).toBool()) {
        saveContact(responder.userId, Contact {requester->email, requester->name, {}, {}, {}});
        saveContact(requester->userId, Contact {responder.email, responder.name, {}, {}, {}});
    }
    sendToUsers({key(requester->userId)}, envelope);
}

void FakeChatServer::saveContact(const QString &owner, const Contact &contact)
{
    // Contacts match by normalized email. A new one is appended with every field it carries,
    // nickname included.
    QList<Contact> &contacts = _contacts[key(owner)];
    for (Contact &known : contacts) {
        if (key(known.email) != key(contact.email))
            continue;
        // What the new record leaves empty stays as it was; the nickname is the owner's own.
        if (!contact.name.isEmpty())
            known.name = contact.name;
        if (!contact.avatar.isEmpty())
            known.avatar = contact.avatar;
        if (!contact.avatarUrl.isEmpty())
            known.avatarUrl = contact.avatarUrl;
        return;
    }
    contacts.append(contact);
}

QStringList FakeChatServer::contactsOf(const QString &userId) const
{
    QStringList emails;
    for (const Contact &contact : _contacts.value(key(userId)))
        emails.append(contact.email);
    return emails;
}

void FakeChatServer::onCreateChannel(int connection, const QJsonObject &envelope)
{
    const FakeChatUser creator = *_clients[connection].user;
    const QJsonObject payload = envelope.value(QLatin1String("payload")).toObject();
    const QString channelId = str(payload, "id");
    // The creator is always an accepted admin. Every invitee starts pending, and pending people
    // are not counted as members until they accept.
    QJsonArray members {memberRecord(creator.userId, QStringLiteral("admin"), QStringLiteral("accepted"))};
    for (const QJsonValue &invitee : payload.value(QLatin1String("initial_members")).toArray())
        members.append(memberRecord(invitee.toString(), QStringLiteral("member"), QStringLiteral("pending")));
    // The stored "scope" is read from the payload's "workspace_scope".
    QJsonObject channel {{QStringLiteral("id"), channelId},
                         {QStringLiteral("name"), payload.value(QLatin1String("name"))},
                         {QStringLiteral("type"), payload.value(QLatin1String("type"))},
                         {QStringLiteral("topic"), payload.value(QLatin1String("topic"))},
                         {QStringLiteral("creator_id"), creator.userId},
                         {QStringLiteral("members"), members},
                         {QStringLiteral("privacy"), payload.value(QLatin1String("privacy"))},
                         {QStringLiteral("is_private"), payload.value(QLatin1String("is_private"))},
                         {QStringLiteral("scope"), payload.value(QLatin1String("workspace_scope"))}};
    // A repeated id keeps its place in the order. Creation is refused earlier for an existing id.
    if (!_channels.contains(channelId))
        _channelOrder.append(channelId);
    _channels.insert(channelId, channel);
    // The channel goes only to the creator's connections. Invitees get an invitation instead, and
    // only those who are known people.
    sendToUsers({key(creator.userId)}, makeEnvelope(QStringLiteral("create_channel"), channel, channelId));
    for (const QJsonValue &invitee : payload.value(QLatin1String("initial_members")).toArray()) {
        if (const auto user = findUser(invitee.toString()))
            sendToUsers({key(user->userId)}, groupInvite(channel, creator.name));
    }
}

QJsonObject FakeChatServer::groupInvite(const QJsonObject &channel, const QString &inviterName)
{
    const QString channelId = str(channel, "id");
    return makeEnvelope(QStringLiteral("group_invite"),
                        QJsonObject {{QStringLiteral("channel_id"), channelId},
                                     {QStringLiteral("channel_name"), channel.value(QLatin1String("name"))},
                                     {QStringLiteral("inviter_name"), inviterName}},
                        channelId);
}

bool FakeChatServer::isPendingMember(const QJsonObject &channel, const QString &userId) const
{
    // True only for a member record, matched to this person, whose status is "pending".
    const std::optional<QJsonObject> member = memberOf(channel, userId);
    return member && str(*member, "status") == QLatin1String("pending");
}

std::optional<QJsonObject> FakeChatServer::memberOf(const QJsonObject &channel, const QString &userId) const
{
    for (const QJsonValue &value : channel.value(QLatin1String("members")).toArray()) {
        const QJsonObject member = value.toObject();
        // Each record is matched through `findUser`, by id or by email, so a record for an unknown
        // person never matches anyone.
        const auto user
            = findUser(str(member, "user_id").isEmpty() ? str(member, "email") : str(member, "user_id"));
        if (user && key(user->userId) == key(userId))
            return member;
    }
    return std::nullopt;
}

void FakeChatServer::onGroupChange(int connection, const QJsonObject &envelope)
{
    const QString type = str(envelope, "type");
    const QString channelId = str(envelope, "channel_id");
    if (!_channels.contains(channelId) || !mayChangeGroup(str(envelope, "sender_id"), envelope))
        return;
    // Changes are made to copies of the channel and its members and written back together at the
    // end.
    QJsonObject channel = _channels.value(channelId);
    const QJsonObject payload = envelope.value(QLatin1String("payload")).toObject();
    QJsonArray members = channel.value(QLatin1String("members")).toArray();
    // Matches a raw id or email directly against a record's "user_id" or "email", so even records
    // of unknown people can be found.
    const auto memberIndex = [&members](const QString &id) {
        for (qsizetype i = 0; i < members.size(); ++i) {
            const QJsonObject member = members[i].toObject();
            if (key(str(member, "user_id")) == key(id) || key(str(member, "email")) == key(id))
                return i;
        }
        return qsizetype(-1);
    };
    const QSet<QString> before = channelMembers(channelId);
    // Whom the change brings into the channel: an added person is invited, an accepter gets the channel.
    std::optional<FakeChatUser> invited;
    std::optional<FakeChatUser> accepter;
    if (type == QLatin1String("update_group_info")) {
        channel.insert(QStringLiteral("name"), payload.value(QLatin1String("name")));
        channel.insert(QStringLiteral("topic"), payload.value(QLatin1String("topic")));
    } else if (type == QLatin1String("update_group_privacy")) {
        channel.insert(QStringLiteral("privacy"), payload);
        channel.insert(QStringLiteral("is_private"), payload.value(QLatin1String("is_private")));
    } else if (type == QLatin1String("add_group_member")) {
        const QString email = str(payload, "target_email");
        // Adding someone already listed changes nothing and sends no invitation. The role is taken
        // from the payload as given.
        if (memberIndex(email) < 0) {
            members.append(
                memberRecord(email, payload.value(QLatin1String("role")), QStringLiteral("pending")));
            // Only a known person is invited. An unknown email stays as a pending record.
            invited = findUser(email);
        }
    } else if (type == QLatin1String("remove_group_member")) {
        const qsizetype index = memberIndex(str(payload, "target_user_id"));
        if (index >= 0)
            members.removeAt(index);
    } else if (type == QLatin1String("update_group_role")) {
        const qsizetype index = memberIndex(str(payload, "target_user_id"));
        if (index >= 0) {
            QJsonObject member = members[index].toObject();
            member.insert(QStringLiteral("role"), payload.value(QLatin1String("role")));
            members[index] = member;
        }
    } else if (type == QLatin1String("group_invite_response")) {
        // The responder's own record is found by the sender id that the server stamped.
        const qsizetype index = memberIndex(str(envelope, "sender_id"));
        if (index >= 0) {
            // Any action other than "accept" removes the record, which counts as a decline.
            if (str(payload, "action") == QLatin1String("accept")) {
                QJsonObject member = members[index].toObject();
                member.insert(QStringLiteral("status"), QStringLiteral("accepted"));
                members[index] = member;
                accepter = findUser(str(envelope, "sender_id"));
            } else {
                members.removeAt(index);
            }
        }
    }
    channel.insert(QStringLiteral("members"), members);
    // The channel is written back before `after` is worked out, because `channelMembers` reads
    // `_channels`.
    _channels.insert(channelId, channel);
    const QSet<QString> after = channelMembers(channelId);
    // Someone removed is told once, by the channel they are no longer in, and gets nothing more.
    for (const QString &gone : before - after)
        takeOut(gone, channelId);
    QSet<QString> told = before | after;
    if (accepter) {
        // The accepter has no copy of the channel to update: it arrives whole, as for its creator.
        told.remove(key(accepter->userId));
        sendToUsers({key(accepter->userId)},
                    makeEnvelope(QStringLiteral("create_channel"), channel, channelId));
    }
    if (invited) {
        told.remove(key(invited->userId));
        sendToUsers({key(invited->userId)}, groupInvite(channel, _clients[connection].user->name));
    }
    sendToUsers(told, makeEnvelope(QStringLiteral("channel_updated"), channel, channelId));
}

void FakeChatServer::stampAvatar(const QString &userId, QJsonObject &envelope) const
{
    const QString avatar = _avatars.value(key(userId));
    const QString avatarKey = avatarKeyOf(str(envelope, "type"));
    // Nothing changes when the sender has no known avatar, when the type carries no avatar key, or
    // when the payload is not an object. The client's own value then stays.
    if (avatar.isEmpty() || avatarKey.isEmpty() || !envelope.value(QLatin1String("payload")).isObject())
        return;
    QJsonObject payload = envelope.value(QLatin1String("payload")).toObject();
    payload.insert(avatarKey, avatar);
    envelope.insert(QStringLiteral("payload"), payload);
}

QJsonObject FakeChatServer::memberRecord(const QString &identifier, const QJsonValue &role,
                                         const QString &status) const
{
    // An unknown identifier is kept as both email and name, with an empty "user_id".
    const std::optional<FakeChatUser> user = findUser(identifier);
    QJsonObject member {{QStringLiteral("user_id"), user ? user->userId : QString()},
                        {QStringLiteral("email"), user ? user->email : identifier},
                        {QStringLiteral("user_name"), user ? user->name : identifier},
                        {QStringLiteral("role"), role},
                        {QStringLiteral("status"), status}};
    if (user && !_avatars.value(key(user->userId)).isEmpty())
        member.insert(QStringLiteral("avatar"), _avatars.value(key(user->userId)));
    return member;
}

QJsonArray FakeChatServer::servedHistory(const QString &channelId) const
{
    // A message deleted for everyone is served marked, with no word of it; an edit already replaced the
    // text.
    const QJsonArray served = _history.value(channelId);
    // A limit of zero or less serves everything.
    if (_historyLimit <= 0 || served.size() <= _historyLimit)
        return served;
    QJsonArray newest;
    // Only the newest entries are served. For example, 10 entries with a limit of 3 serve indices
    // 7 to 9.
    for (qsizetype i = served.size() - _historyLimit; i < served.size(); ++i)
        newest.append(served.at(i));
    return newest;
}

void FakeChatServer::onHuddle(int connection, const QJsonObject &envelope, bool join)
{
    const QString channelId = str(envelope, "channel_id");
    const QString userId = _clients[connection].user->userId;
    QStringList &participants = _huddles[channelId];
    // Removing first prevents duplicates and moves a returning joiner to the end. Leaving still
    // triggers an update even for someone who was not in the room.
    participants.removeAll(userId);
    if (join)
        participants.append(userId);
    // With updates off, the room still changes, but nobody is told and the recording state is not
    // sent.
    if (!_sendsHuddleUpdates)
        return;
    sendHuddleUpdate(channelId);
    // A joiner (a returning one too) learns whether the huddle is being recorded, as those already in
    // it did when it began.
    if (join)
        tellRecordingState(channelId, {key(userId)});
}

void FakeChatServer::sendHuddleUpdate(const QString &channelId)
{
    const QStringList participants = _huddles.value(channelId);
    // The room's people by name, for the sidebar, and by id, for the call.
    QStringList names;
    for (const QString &participant : participants) {
        // A participant who is not a known person is listed by their raw id as the name.
        const std::optional<FakeChatUser> known = findUser(participant);
        names.append(known ? known->name : participant);
    }
    const QJsonObject update {{QStringLiteral("huddle_id"), channelId},
                              {QStringLiteral("users"), QJsonArray::fromStringList(names)},
                              {QStringLiteral("user_ids"), QJsonArray::fromStringList(participants)},
                              {QStringLiteral("use_sfu"), false}};
    const QJsonObject envelope = makeEnvelope(QStringLiteral("huddle_update"), update, channelId);
    // Who talks in a closed channel's room is for its people only.
    if (isClosed(channelId)) {
        sendToUsers(roomOf(channelId), envelope);
        return;
    }
    // An open channel's room is announced to every signed-in connection.
    for (auto it = _clients.cbegin(); it != _clients.cend(); ++it) {
        if (it->user)
            sendEnvelope(it.key(), envelope);
    }
}

void FakeChatServer::tellRecordingState(const QString &channelId, const QSet<QString> &to)
{
    // "recorded_by" carries the name stored when the recording began, and appears only while
    // recording.
    const bool recording = _recordings.contains(channelId);
    QJsonObject state {{QStringLiteral("is_recording"), recording},
                       {QStringLiteral("channel_id"), channelId}};
    if (recording)
        state.insert(QStringLiteral("recorded_by"), _recordings.value(channelId));
    QSet<QString> huddle = to;
    // Without named people, the state goes to everyone in the huddle.
    if (to.isEmpty()) {
        for (const QString &participant : _huddles.value(channelId))
            huddle.insert(key(participant));
    }
    sendToUsers(huddle, makeEnvelope(QStringLiteral("huddle_recording_state"), state, channelId));
}

QSet<QString> FakeChatServer::roomOf(const QString &channelId) const
{
    // The room is the channel's members plus everyone currently in its huddle, even those who are
    // not members.
    QSet<QString> room = channelMembers(channelId);
    for (const QString &participant : _huddles.value(channelId))
        room.insert(key(participant));
    return room;
}

void FakeChatServer::onRecording(int connection, const QJsonObject &envelope, bool start)
{
    const QString channelId = str(envelope, "channel_id");
    const FakeChatUser user = *_clients[connection].user;
    const QStringList room = _huddles.value(channelId);
    // This outside check matters only when huddles are forgotten on drop. Someone whose connection
    // dropped out of the room cannot start a recording.
    const bool outside = std::none_of(room.cbegin(), room.cend(), [&user](const QString &participant) {
        return key(participant) == key(user.userId);
    });
    // Stopping is never denied.
    if (start && (_deniesRecording || (_forgetsHuddlesOnDrop && outside))) {
        // With outright denial, the reason is the configured one, or none if it is empty. Being
        // outside the room gives a fixed reason.
        QJsonObject denial;
        if (!_deniesRecording)
            denial.insert(QStringLiteral("reason"), QStringLiteral("Você não está nesta sala."));
        else if (!_denialReason.isEmpty())
            denial.insert(QStringLiteral("reason"), _denialReason);
        sendEnvelope(connection, makeEnvelope(QStringLiteral("huddle_record_denied"), denial, channelId));
        return;
    }
    // The recording is kept under the starter's name, so `takeOut` ends it when that person
    // leaves.
    if (start)
        _recordings.insert(channelId, user.name);
    else
        _recordings.remove(channelId);
    // A huddle's recording concerns the people in it: the channel's other members are not recorded.
    QSet<QString> huddle {key(user.userId)};
    for (const QString &participant : _huddles.value(channelId))
        huddle.insert(key(participant));
    tellRecordingState(channelId, huddle);
}

HttpFakeServer::Reply FakeChatServer::meetingMinutes(const HttpFakeServer::Request &request)
{
    // The request authenticates by the X-Auth-Token header against `_tokens`. Anything other than
    // 202 as the configured status fails every authorised request with that status.
    const auto uploader = _tokens.find(QString::fromUtf8(request.header("X-Auth-Token")));
    if (uploader == _tokens.end())
        return HttpFakeServer::Reply::json(R"({"error":"unauthorized"})", 401);
    if (_minutesStatus != 202)
        return HttpFakeServer::Reply::json(R"({"error":"minutes failed"})", _minutesStatus);
    QString channelId;
    qsizetype audioBytes = 0;
    // The last "channel_id" and "audio" parts win. Only the size of the audio part matters.
    for (const FormPart &part : FakeChatFiles::parseForm(request.header("Content-Type"), request.body)) {
        if (part.name == QLatin1String("channel_id"))
            channelId = QString::fromUtf8(part.data);
        else if (part.name == QLatin1String("audio"))
            audioBytes = part.data.size();
    }
    // A missing channel or an empty audio part gives 400, and the entry check after it gives 403.
    if (channelId.isEmpty() || audioBytes == 0)
        return HttpFakeServer::Reply::json(R"({"error":"channel_id and audio are required"})", 400);
    if (!mayEnter(uploader->userId, channelId))
        return HttpFakeServer::Reply::json(R"({"error":"forbidden"})", 403);
    // The minutes come later, as a message of the channel, like the real service's job.
    const QJsonObject minutes {
        {QStringLiteral("title"), QString(QStringLiteral("Reunião de ") + uploader->name)},
        {QStringLiteral("summary"), QStringLiteral("%1 bytes de áudio resumidos.").arg(audioBytes)},
        {QStringLiteral("decisions"), QJsonValue(QJsonArray())},
        {QStringLiteral("action_items"), QJsonValue(QJsonArray())}};
    // The id counts the channel's entries at request time. For example, with 4 entries stored, the
    // id is "minutes-4".
    const QJsonObject payload {
        {QStringLiteral("id"), QStringLiteral("minutes-%1").arg(_history[channelId].size())},
        {QStringLiteral("sender_name"), QStringLiteral("Vesk IA")},
        {QStringLiteral("content"), minutes.value(QLatin1String("title"))},
        {QStringLiteral("kind"), QStringLiteral("meeting_minutes")},
        {QStringLiteral("meeting_minutes"), minutes}};
    QJsonObject envelope = makeEnvelope(QStringLiteral("chat_message"), payload, channelId);
    envelope.insert(QStringLiteral("sender_id"), QStringLiteral("vesk-ai"));
    envelope.insert(QStringLiteral("timestamp"), QDateTime::currentMSecsSinceEpoch());
    // The envelope is copied into the timer. It is stored and sent to the room on a later
    // event-loop turn, after the 202 reply has been built.
    QTimer::singleShot(0, this, [this, channelId, envelope] {
        storeHistory(channelId,
                     QJsonObject {{QStringLiteral("sender_id"), envelope.value(QLatin1String("sender_id"))},
                                  {QStringLiteral("timestamp"), envelope.value(QLatin1String("timestamp"))},
                                  {QStringLiteral("payload"), envelope.value(QLatin1String("payload"))}});
        sendToUsers(roomOf(channelId), envelope);
    });
    return HttpFakeServer::Reply::json(R"({"status":"queued"})", 202);
}

void FakeChatServer::sendContacts(int connection)
{
    QJsonArray list;
    for (const Contact &contact : _contacts.value(key(_clients[connection].user->userId))) {
        // Contacts use camelCase keys. "avatarUrl" appears only when it is set.
        QJsonObject element {{QStringLiteral("contactEmail"), contact.email},
                             {QStringLiteral("contactName"), contact.name},
                             {QStringLiteral("contactAvatar"), contact.avatar},
                             {QStringLiteral("nickname"), contact.nickname}};
        if (!contact.avatarUrl.isEmpty())
            element.insert(QStringLiteral("avatarUrl"), contact.avatarUrl);
        list.append(element);
    }
    sendEnvelope(connection, makeEnvelope(QStringLiteral("contacts_list"), list));
}

void FakeChatServer::sendChannelList(int connection)
{
    const QString userId = key(_clients[connection].user->userId);
    QJsonArray list;
    // An open channel, one with no listed members, appears only when some connection of this user
    // has already joined it.
    for (const QString &channelId : std::as_const(_channelOrder)) {
        if (channelMembers(channelId).contains(userId))
            list.append(_channels.value(channelId));
    }
    // The user's direct conversations, named after the other person, as the service lists them.
    for (const QString &channelId : std::as_const(_directOrder)) {
        // A direct id reads "dm_<scope>::<first>::<second>". For example, "dm_work::a::b" gives
        // the scope "work". Ids that do not split into exactly three parts are skipped.
        const QStringList parts = channelId.split(QStringLiteral("::"));
        if (parts.size() != 3)
            continue;
        const std::optional<FakeChatUser> first = findUser(parts[1]);
        const std::optional<FakeChatUser> second = findUser(parts[2]);
        const bool firstIsMe = first && key(first->userId) == userId;
        if (!firstIsMe && !(second && key(second->userId) == userId))
            continue;
        const std::optional<FakeChatUser> other = firstIsMe ? second : first;
        // A "personal" scope becomes "personal:" followed by the user's key. Other scopes are
        // passed through.
        const QString scope = parts[0].mid(3);
        list.append(QJsonObject {
            {QStringLiteral("id"), channelId},
            {QStringLiteral("name"), other ? other->name : QString()},
            {QStringLiteral("type"), QStringLiteral("text")},
            {QStringLiteral("scope"),
             scope == QLatin1String("personal") ? QStringLiteral("personal:") + userId : scope}});
    }
    sendEnvelope(connection, makeEnvelope(QStringLiteral("channel_list"), list));
}

void FakeChatServer::sendPendingInvites(int connection)
{
    // An invitation not yet answered is waiting at every sign-in, whether or not its sender is connected.
    const QString userId = _clients[connection].user->userId;
    for (const QString &channelId : std::as_const(_channelOrder)) {
        const QJsonObject channel = _channels.value(channelId);
        // Each channel where this user is still a pending member sends one invitation, named after
        // the creator if the creator is known.
        if (!isPendingMember(channel, userId))
            continue;
        const std::optional<FakeChatUser> creator = findUser(str(channel, "creator_id"));
        sendEnvelope(connection, groupInvite(channel, creator ? creator->name : QString()));
    }
}

std::optional<FakeChatUser> FakeChatServer::findUser(const QString &identifier) const
{
    // A person matches by id or email, ignoring case. Token holders are searched before `_known`,
    // and the first match wins.
    for (const FakeChatUser &user : _tokens) {
        if (key(user.userId) == key(identifier) || key(user.email) == key(identifier))
            return user;
    }
    for (const FakeChatUser &user : _known) {
        if (key(user.userId) == key(identifier) || key(user.email) == key(identifier))
            return user;
    }
    return std::nullopt;
}

bool FakeChatServer::isClosed(const QString &channelId) const
{
    // Direct conversations and channels with any member record, pending ones included, are closed.
    // An unknown channel counts as open.
    return channelId.startsWith(QLatin1String("dm_"))
        || !_channels.value(channelId).value(QLatin1String("members")).toArray().isEmpty();
}

bool FakeChatServer::mayEnter(const QString &userId, const QString &channelId) const
{
    // Anyone may enter an open channel. A closed one admits only its listed members.
    return !isClosed(channelId) || listedMembers(channelId).contains(key(userId));
}

QSet<QString> FakeChatServer::listedMembers(const QString &channelId) const
{
    QSet<QString> members;
    // Records of unknown people resolve to no one and are left out.
    for (const QJsonValue &member : _channels.value(channelId).value(QLatin1String("members")).toArray()) {
        const QJsonObject object = member.toObject();
        // Someone invited is not in the channel before accepting.
        if (str(object, "status") == QLatin1String("pending"))
            continue;
        if (const auto user
            = findUser(str(object, "user_id").isEmpty() ? str(object, "email") : str(object, "user_id")))
            members.insert(key(user->userId));
    }
    // "dm_<scope>::<first>::<second>" names both people of a direct conversation.
    if (channelId.startsWith(QLatin1String("dm_"))) {
        const QStringList parts = channelId.split(QStringLiteral("::"));
        // Both people named in a direct id are members, while the scope part at index 0 is
        // skipped. A name that is not a known person is left out.
        for (qsizetype i = 1; i < parts.size(); ++i) {
            if (const auto user = findUser(parts[i]))
                members.insert(key(user->userId));
        }
    }
    return members;
}

QSet<QString> FakeChatServer::channelMembers(const QString &channelId) const
{
    // A closed channel's members are exactly its listed ones. Joined connections only add to open
    // channels.
    QSet<QString> members = listedMembers(channelId);
    if (isClosed(channelId))
        return members;
    // A channel nobody listed is open: whoever joined it is in it.
    for (const Client &client : _clients) {
        if (client.user && client.joinedChannels.contains(channelId))
            members.insert(key(client.user->userId));
    }
    return members;
}

void FakeChatServer::takeOut(const QString &userId, const QString &channelId)
{
    // Every connection of the person leaves the channel.
    for (Client &client : _clients) {
        if (client.user && key(client.user->userId) == key(userId))
            client.joinedChannels.remove(channelId);
    }
    QStringList &participants = _huddles[channelId];
    const qsizetype before = participants.size();
    participants.removeIf([&userId](const QString &participant) { return key(participant) == key(userId); });
    // A huddle update is sent only if the person was actually in the room.
    if (participants.size() != before)
        sendHuddleUpdate(channelId);
    const std::optional<FakeChatUser> user = findUser(userId);
    // A recording is ended only when it was kept under this person's name. Those remaining in the
    // huddle are then told it stopped.
    if (user && _recordings.contains(channelId) && _recordings.value(channelId) == user->name) {
        _recordings.remove(channelId);
        tellRecordingState(channelId, {});
    }
}

bool FakeChatServer::isGroupAdmin(const QJsonObject &channel, const QString &userId) const
{
    // The creator counts as an admin even without a member record.
    if (key(str(channel, "creator_id")) == key(userId))
        return true;
    const std::optional<QJsonObject> member = memberOf(channel, userId);
    return member && str(*member, "status") == QLatin1String("accepted")
        && str(*member, "role") == QLatin1String("admin");
}

bool FakeChatServer::mayChangeGroup(const QString &userId, const QJsonObject &envelope) const
{
    const QString type = str(envelope, "type");
    const QJsonObject channel = _channels.value(str(envelope, "channel_id"));
    const QJsonObject payload = envelope.value(QLatin1String("payload")).toObject();
    const std::optional<QJsonObject> self = memberOf(channel, userId);
    const bool accepted = self && str(*self, "status") == QLatin1String("accepted");
    const bool admin = isGroupAdmin(channel, userId);
    // A rule the group never set is the strict one.
    const auto onlyAdmins = [&channel](const char *rule) {
        const QJsonValue value
            = channel.value(QLatin1String("privacy")).toObject().value(QLatin1String(rule));
        return value.isBool() ? value.toBool() : true;
    };
    const auto target = findUser(str(payload, "target_user_id"));
    // When the target is not a known person, the raw ids are compared instead.
    const bool targetIsSelf
        = target ? key(target->userId) == key(userId) : key(str(payload, "target_user_id")) == key(userId);
    const bool targetIsCreator = target
        ? key(target->userId) == key(str(channel, "creator_id"))
        : key(str(payload, "target_user_id")) == key(str(channel, "creator_id"));
    if (type == QLatin1String("group_invite_response"))
        return self && str(*self, "status") == QLatin1String("pending");
    if (type == QLatin1String("add_group_member"))
        return admin || (accepted && !onlyAdmins("only_admins_can_invite"));
    if (type == QLatin1String("update_group_info"))
        return admin || (accepted && !onlyAdmins("only_admins_can_edit_info"));
    if (type == QLatin1String("update_group_privacy"))
        return admin;
    // Anyone may leave; nobody takes the creator out or changes the creator's role.
    if (type == QLatin1String("remove_group_member"))
        return (self && targetIsSelf) || (admin && !targetIsCreator);
    if (type == QLatin1String("update_group_role"))
        return admin && !targetIsCreator;
    // Any other type is refused.
    return false;
}

bool FakeChatServer::mayDeleteChannel(const QString &userId, const QString &channelId) const
{
    // A listed channel may be deleted only by its admins. A direct conversation with no channel
    // record may be deleted by either of its two people.
    if (_channels.contains(channelId))
        return isGroupAdmin(_channels.value(channelId), userId);
    return channelId.startsWith(QLatin1String("dm_")) && listedMembers(channelId).contains(key(userId));
}

bool FakeChatServer::isTakenId(const QString &channelId) const
{
    // Ids starting with "dm_" are reserved for direct conversations. An id that already has
    // history is taken even without a channel record.
    return channelId.isEmpty() || _channels.contains(channelId) || channelId.startsWith(QLatin1String("dm_"))
        || !_history.value(channelId).isEmpty();
}

bool FakeChatServer::mayRelay(const QString &userId, const QJsonObject &envelope) const
{
    static const QSet<QString> personToPerson {QStringLiteral("call_invite"),
                                               QStringLiteral("call_accept"),
                                               QStringLiteral("call_decline"),
                                               QStringLiteral("call_cancel"),
                                               QStringLiteral("call_end"),
                                               QStringLiteral("huddle_invite"),
                                               QStringLiteral("huddle_invite_declined"),
                                               QStringLiteral("webrtc_offer"),
                                               QStringLiteral("webrtc_answer"),
                                               QStringLiteral("webrtc_ice"),
                                               QStringLiteral("screen_annotation"),
                                               QStringLiteral("camera_layout_change")};
    const QString type = str(envelope, "type");
    // Only these person-to-person types are relayed. Any other envelope with a "target_id" is
    // dropped.
    if (!personToPerson.contains(type))
        return false;
    // An invitation into a huddle comes from someone who may be in it.
    if (type == QLatin1String("huddle_invite"))
        return mayEnter(userId, str(envelope.value(QLatin1String("payload")).toObject(), "channel_id"));
    return true;
}

void FakeChatServer::notePostedFile(const QString &channelId, const QJsonObject &payload,
                                    const QString &poster)
{
    const QString path = QUrl(str(payload, "attachment_url")).path();
    if (path.isEmpty())
        return;
    // Posting an address someone could not read gives nobody that file.
    if (!poster.isEmpty() && !_files.mayRead(poster, path))
        return;
    // A file may be shared in several channels. Any one of them that a reader may enter is enough.
    _postedIn[path].insert(channelId);
}

void FakeChatServer::noteProfilePhoto(const QString &userId, const QJsonObject &payload)
{
    const QString path = QUrl(str(payload, "avatar_url")).path();
    // Once a photo that its sender could read is announced, its path becomes readable by everyone.
    if (!path.isEmpty() && _files.mayRead(userId, path))
        _profilePhotos.insert(path);
}

bool FakeChatServer::sharedWith(const QString &userId, const QString &path) const
{
    if (_profilePhotos.contains(path))
        return true;
    const QSet<QString> conversations = _postedIn.value(path);
    // A path with no shares denies everyone, unless it is a profile photo.
    return std::any_of(conversations.cbegin(), conversations.cend(),
                       [&](const QString &channelId) { return mayEnter(userId, channelId); });
}

void FakeChatServer::sendToUsers(const QSet<QString> &userIds, const QJsonObject &envelope)
{
    // The ids must already be normalized with `key`. Each signed-in connection of a listed person
    // gets the envelope.
    for (auto it = _clients.cbegin(); it != _clients.cend(); ++it) {
        if (it->user && userIds.contains(key(it->user->userId)))
            sendEnvelope(it.key(), envelope);
    }
}

void FakeChatServer::sendEnvelope(int connection, const QJsonObject &envelope)
{
    // Each envelope goes out as one compact JSON text message. An unknown connection is skipped.
    if (_clients.contains(connection))
        _clients[connection].socket->sendTextMessage(
            QString::fromUtf8(QJsonDocument(envelope).toJson(QJsonDocument::Compact)));
}

void FakeChatServer::broadcastPresence(const FakeChatUser &user, bool online, int except)
{
    const QJsonObject update {{QStringLiteral("user_id"), user.userId},
                              {QStringLiteral("is_online"), online}};
    for (auto it = _clients.cbegin(); it != _clients.cend(); ++it) {
        // Every signed-in connection except `except` is told, including other connections of the
        // same person.
        if (it.key() != except && it->user)
            sendEnvelope(it.key(), makeEnvelope(QStringLiteral("presence_update"), update));
    }
}

} // namespace vesk::fakes
