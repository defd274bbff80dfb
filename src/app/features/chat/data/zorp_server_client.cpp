#include "zorp_server_client.h"

#include "core/build_settings.h"
#include "core/json_values.h"
#include "core/log.h"
#include "inbound_event.h"
#include "socket_open_wait.h"
#include "zorp_inbound_decoder.h"

#include <QNetworkRequest>
#include <QTimer>
#include <QUrlQuery>
#include <QWebSocket>
#include <algorithm>
#include <qcoro/qcorosignal.h>

namespace vesk {

namespace {

constexpr const char *logName = "ZorpServerClient";
// How long a signed-out connection may take to close before it is cut.
constexpr std::chrono::seconds kGracefulCloseLimit {5};

// What waits for the socket while it is down: edits and reactions, contact, channel and group changes,
// entering or leaving a huddle, which the server would otherwise hold the user in, and starting or
// stopping its recording, which it would otherwise keep naming the user for (own messages wait as
// unconfirmed ones). Call, media and annotation signalling is stale by then and is never replayed.
bool isQueueable(const QString &type)
{
    static const QSet<QString> types {
        QStringLiteral("huddle_join"),          QStringLiteral("huddle_leave"),
        QStringLiteral("chat_message_edit"),    QStringLiteral("chat_message_delete"),
        QStringLiteral("chat_reaction"),        QStringLiteral("chat_nudge"),
        QStringLiteral("get_contacts"),         QStringLiteral("save_contact"),
        QStringLiteral("delete_contact"),       QStringLiteral("contact_request"),
        QStringLiteral("contact_response"),     QStringLiteral("create_channel"),
        QStringLiteral("delete_channel"),       QStringLiteral("join_channel"),
        QStringLiteral("add_group_member"),     QStringLiteral("remove_group_member"),
        QStringLiteral("update_group_role"),    QStringLiteral("update_group_info"),
        QStringLiteral("update_group_privacy"), QStringLiteral("group_invite_response"),
        QStringLiteral("huddle_record_start"),  QStringLiteral("huddle_record_stop"),
    };
    return types.contains(type);
}

QString normalisedId(const QString &id)
{
    return id.trimmed().toLower();
}

} // namespace

ZorpServerClient::ZorpServerClient(TokenSource tokenSource, QObject *parent)
    : ZorpServerClient(std::move(tokenSource), BuildSettings::chatServerUrl(), Timing {}, parent)
{ }

ZorpServerClient::ZorpServerClient(TokenSource tokenSource, const QUrl &serverBaseUrl, Timing timing,
                                   QObject *parent)
    : QObject(parent)
    , _tokenSource(std::move(tokenSource))
    , _serverBaseUrl(serverBaseUrl)
    , _timing(timing)
    , _reconnectTimer(new QTimer(this))
    , _pingTimer(new QTimer(this))
{
    _reconnectTimer->setSingleShot(true);
    _reconnectTimer->setInterval(_timing.reconnectDelay);
    QObject::connect(_reconnectTimer, &QTimer::timeout, this, [this] {
        if (_isConnected || _manualDisconnect)
            return;
        logLine(logName, QStringLiteral("Attempting auto-reconnect..."));
        runConnection();
    });
    _pingTimer->setInterval(_timing.pingInterval);
    QObject::connect(_pingTimer, &QTimer::timeout, this, &ZorpServerClient::onPingDue);
}

ZorpServerClient::~ZorpServerClient()
{
    if (_socket) {
        _socket->QObject::disconnect(this);
        _socket->abort();
    }
}

int ZorpServerClient::unsentMessageCount() const
{
    qsizetype count = _unconfirmed.size();
    for (const std::deque<Outbound> &kept : _unconfirmedOfSignedOut)
        count += qsizetype(kept.size());
    return int(count);
}

QCoro::Task<bool> ZorpServerClient::connect(std::optional<QString> avatarUrl, QString userId,
                                            QString userName)
{
    // Whatever was waiting belongs to the previous user; own messages wait for that user's next sign-in,
    // and those this user left unconfirmed at an earlier sign-out go out on this connection.
    if (_identity.userId && normalisedId(*_identity.userId) != normalisedId(userId)) {
        _queue.clear();
        if (!_unconfirmed.empty())
            _unconfirmedOfSignedOut.insert(normalisedId(*_identity.userId), std::move(_unconfirmed));
        _unconfirmed = _unconfirmedOfSignedOut.take(normalisedId(userId));
    }
    QUrl server = _serverBaseUrl;
    server.setScheme(server.scheme() == QLatin1String("https") ? QStringLiteral("wss")
                                                               : QStringLiteral("ws"));
    server.setPath(QStringLiteral("/ws"));
    _serverUrl = server;
    _identity.userId = std::move(userId);
    _identity.userName = std::move(userName);
    _identity.avatar = QStringLiteral("🐕");
    _avatarUrl = std::move(avatarUrl);
    _manualDisconnect = false;
    _hasConnected = true;
    _connectionsSinceConnect = 0;
    _reconnectTimer->stop();
    // A token that cannot be read is not replaced by the previous session's: the server refuses instead.
    _token = _tokenSource ? _tokenSource() : std::nullopt;
    return runConnection();
}

QCoro::Task<bool> ZorpServerClient::forceReconnect()
{
    if (!_serverUrl || !_identity.userId || _manualDisconnect)
        co_return false;
    logLine(logName, QStringLiteral("forceReconnect() requested"));
    _reconnectTimer->stop();
    _isConnected = false;
    co_return co_await runConnection();
}

void ZorpServerClient::disconnect()
{
    _manualDisconnect = true;
    _reconnectTimer->stop();
    _queue.clear();
    // A session ended (by the user or a refused token) does not take the user's words with it: they go
    // out when the same user connects again.
    if (!_unconfirmed.empty())
        logLine(logName,
                QStringLiteral("%1 own messages not confirmed, kept until %2 connects again")
                    .arg(_unconfirmed.size())
                    .arg(_identity.userId.value_or(QString())));
    retireSocket(true);
    _isConnected = false;
}

QUrl ZorpServerClient::socketUrl() const
{
    QUrl url = *_serverUrl;
    if (_token && !_token->isEmpty()) {
        QUrlQuery query(url);
        query.removeAllQueryItems(QStringLiteral("token"));
        query.addQueryItem(QStringLiteral("token"), *_token);
        url.setQuery(query);
    }
    return url;
}

QString ZorpServerClient::redacted(const QString &text) const
{
    if (!_token || _token->isEmpty())
        return text;
    QString copy = text;
    return copy.replace(*_token, QStringLiteral("***"));
}

void ZorpServerClient::retireSocket(bool graceful)
{
    _pingTimer->stop();
    _authenticated = false;
    if (!_socket)
        return;
    // Unhooked first, so closing it schedules no reconnection; a routine still opening it deletes it.
    QWebSocket *old = _socket;
    old->QObject::disconnect(this);
    _socket = nullptr;
    if (old->property("vesk_opening").toBool()) {
        old->abort();
        return;
    }
    if (graceful && old->state() == QAbstractSocket::ConnectedState) {
        // What was just written (a sign-out's call hang-ups) leaves before the close frame; an abort
        // would drop whatever the kernel had not sent yet. A server that never lets go is cut off.
        QObject::connect(old, &QWebSocket::disconnected, old, &QObject::deleteLater);
        QTimer::singleShot(kGracefulCloseLimit, old, [old] {
            old->abort();
            old->deleteLater();
        });
        old->close(QWebSocketProtocol::CloseCodeNormal);
        return;
    }
    old->abort();
    old->deleteLater();
}

QCoro::Task<bool> ZorpServerClient::runConnection()
{
    if (!_serverUrl || !_identity.userId)
        co_return false;
    retireSocket();
    const QUrl url = socketUrl();
    QPointer<QWebSocket> socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    socket->setProperty("vesk_opening", true);
    socket->setMaxAllowedIncomingMessageSize(maxIncomingMessageBytes);
    _socket = socket;
    QPointer<ZorpServerClient> self(this);
    {
        // Waits on the state rather than on "connected": an abort while opening must end the wait too.
        SocketOpenWait wait(socket);
        socket->open(QNetworkRequest(url));
        if (!wait.isSettled())
            co_await qCoro(&wait, &SocketOpenWait::settled);
    }
    const bool opened = socket && socket->state() == QAbstractSocket::ConnectedState;
    if (!self)
        co_return false;
    if (socket)
        socket->setProperty("vesk_opening", false);
    if (!socket || _socket != socket) {
        // Replaced while opening: the newer routine owns the connection now.
        if (socket)
            socket->deleteLater();
        co_return false;
    }
    if (!opened) {
        logLine(logName, QStringLiteral("Failed to connect: ") + redacted(socket->errorString()));
        _isConnected = false;
        scheduleReconnect();
        co_return false;
    }

    _isConnected = true;
    // Strokes, typing and call signals are small and live: sent at once, not held by Nagle until the
    // server acknowledges the previous segment. The WebSocket owns its TCP socket as a child.
    if (auto *tcp = socket->findChild<QAbstractSocket *>())
        tcp->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    logLine(logName,
            QStringLiteral("Connected to %1 as %2 (%3)")
                .arg(_serverUrl->toString(), _identity.userName.value_or(QString()), *_identity.userId));
    QObject::connect(socket, &QWebSocket::textMessageReceived, this, &ZorpServerClient::handleFrame);
    QObject::connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
                     [this, socket](QAbstractSocket::SocketError) {
                         onSocketLost(QStringLiteral("Connection error: ")
                                      + redacted(socket ? socket->errorString() : QString()));
                     });
    QObject::connect(socket, &QWebSocket::disconnected, this,
                     [this] { onSocketLost(QStringLiteral("Disconnected from server")); });
    QObject::connect(socket, &QWebSocket::pong, this, [this] { _pingsWithoutPong = 0; });

    OrderedJsonObject auth;
    auth.add(QStringLiteral("user_id"), *_identity.userId)
        .add(QStringLiteral("user_name"), orNull(_identity.userName))
        .add(QStringLiteral("avatar"), orNull(_identity.avatar))
        .add(QStringLiteral("token"), _token.value_or(QString()));
    OrderedJsonObject envelope;
    envelope.add(QStringLiteral("type"), QStringLiteral("auth"))
        .add(QStringLiteral("channel_id"), QJsonValue())
        .add(QStringLiteral("target_id"), QJsonValue())
        .add(QStringLiteral("payload"), auth);
    socket->sendTextMessage(QString::fromUtf8(envelope.toJson()));
    _authenticated = true;
    _pingsWithoutPong = 0;
    _pingTimer->start();
    resendUnconfirmed();
    // Listeners rejoin the huddle room first: what waited (a recording's start, say) may need the user
    // to be in it again, as a server that forgot the old socket's rooms sees it.
    if (++_connectionsSinceConnect > 1) {
        dropRestatedRoomChanges();
        Q_EMIT onReconnected();
        if (!self)
            co_return false;
    }
    while (!_queue.empty() && canWrite()) {
        write(_queue.front().envelope);
        _queue.pop_front();
    }
    co_return true;
}

void ZorpServerClient::dropRestatedRoomChanges()
{
    // The room the user is in now is joined again on onReconnected, so a waiting join would be a second
    // one, and a waiting leave of a room joined again after it would take the user out of it.
    std::deque<Outbound> kept;
    for (auto it = _queue.begin(); it != _queue.end(); ++it) {
        if (it->room.isEmpty()) {
            kept.push_back(*it);
            continue;
        }
        const bool joinsLater = std::any_of(std::next(it), _queue.end(), [&it](const Outbound &later) {
            return later.joinsRoom && later.room == it->room;
        });
        if (!it->joinsRoom && !joinsLater)
            kept.push_back(*it);
    }
    _queue = std::move(kept);
}

void ZorpServerClient::resendUnconfirmed()
{
    // Messages written to an earlier socket may have died with it; the server's copy (same id) confirms
    // them, so one that did arrive is merged by id everywhere. Those still queued go out in queue order.
    QSet<QString> queued;
    for (const Outbound &outbound : _queue) {
        if (!outbound.messageId.isEmpty())
            queued.insert(outbound.messageId);
    }
    for (const Outbound &outbound : _unconfirmed) {
        if (!queued.contains(outbound.messageId) && canWrite())
            write(outbound.envelope);
    }
}

void ZorpServerClient::confirm(const QList<MessageEntity> &echoes)
{
    if (_unconfirmed.empty())
        return;
    QSet<QString> ids;
    for (const MessageEntity &echo : echoes)
        ids.insert(echo.id);
    std::erase_if(_unconfirmed,
                  [&ids](const Outbound &outbound) { return ids.contains(outbound.messageId); });
}

void ZorpServerClient::onSocketLost(const QString &logText)
{
    logLine(logName, logText);
    _isConnected = false;
    _authenticated = false;
    _pingTimer->stop();
    scheduleReconnect();
}

void ZorpServerClient::onPingDue()
{
    if (!_socket || !_isConnected)
        return;
    // A half-open socket (sleep, a changed network) reports nothing; two intervals without a pong do.
    if (_pingsWithoutPong >= 2) {
        retireSocket();
        onSocketLost(QStringLiteral("No answer to two pings, connection treated as dropped"));
        return;
    }
    ++_pingsWithoutPong;
    _socket->ping();
}

void ZorpServerClient::scheduleReconnect()
{
    if (_manualDisconnect || _reconnectTimer->isActive())
        return;
    _reconnectTimer->start();
}

bool ZorpServerClient::canWrite() const
{
    return _socket && _isConnected && _authenticated && _socket->state() == QAbstractSocket::ConnectedState;
}

void ZorpServerClient::write(const QByteArray &envelope)
{
    _socket->sendTextMessage(QString::fromUtf8(envelope));
}

QByteArray ZorpServerClient::encodeEnvelope(const QString &type, const EnvelopeAddress &address,
                                            const OrderedJsonObject &payload) const
{
    OrderedJsonObject envelope;
    envelope.add(QStringLiteral("type"), type)
        .add(QStringLiteral("channel_id"), orNull(address.channelId))
        .add(QStringLiteral("target_id"), orNull(address.targetId));
    if (address.senderId)
        envelope.add(QStringLiteral("sender_id"), *address.senderId);
    envelope.add(QStringLiteral("payload"), payload);
    return envelope.toJson();
}

void ZorpServerClient::sendEnvelope(const QString &type, const EnvelopeAddress &address,
                                    const OrderedJsonObject &payload)
{
    if (!_hasConnected)
        return;
    Outbound outbound {.envelope = encodeEnvelope(type, address, payload)};
    if (type == QLatin1String("huddle_join") || type == QLatin1String("huddle_leave")) {
        outbound.room = address.channelId.value_or(QString());
        outbound.joinsRoom = type == QLatin1String("huddle_join");
    }
    deliver(type, outbound);
}

void ZorpServerClient::deliver(const QString &type, const Outbound &outbound)
{
    if (canWrite()) {
        write(outbound.envelope);
        return;
    }
    if (_manualDisconnect || (!isQueueable(type) && outbound.messageId.isEmpty())) {
        logLine(logName, QStringLiteral("Not connected, dropped ") + type);
        return;
    }
    if (int(_queue.size()) >= maxQueuedEnvelopes) {
        logLine(logName, QStringLiteral("Outbound queue full, dropped ") + type);
        return;
    }
    _queue.push_back(outbound);
}

void ZorpServerClient::sendOwnMessage(const QString &messageId, const QByteArray &envelope)
{
    if (!_hasConnected)
        return;
    const QString type = QStringLiteral("chat_message");
    const bool live = canWrite();
    if (!live && (_manualDisconnect || int(_queue.size()) >= maxQueuedEnvelopes)) {
        deliver(type, Outbound {.envelope = envelope, .messageId = messageId}); // logs why it is dropped
        return;
    }
    if (int(_unconfirmed.size()) >= maxQueuedEnvelopes) {
        if (!live) {
            logLine(logName, QStringLiteral("Outbound queue full, dropped ") + type);
            return;
        }
        logLine(logName,
                QStringLiteral("No confirmation of ") + _unconfirmed.front().messageId
                    + QStringLiteral(", no longer kept for a resend"));
        _unconfirmed.pop_front();
    }
    _unconfirmed.push_back(Outbound {.envelope = envelope, .messageId = messageId});
    deliver(type, _unconfirmed.back());
}

void ZorpServerClient::handleFrame(const QString &frame)
{
    // Decode the whole frame first, then deliver: a listener may disconnect or reconnect us.
    std::vector<InboundEvent> events;
    {
        // Its UTF-8 copy goes before delivery: a long history's takes megabytes.
        const QByteArray bytes = frame.toUtf8();
        for (const QByteArrayView line : ZorpInboundDecoder::splitFrame(bytes)) {
            ZorpInboundDecoder::Result result = ZorpInboundDecoder::decodeLine(line, _identity);
            if (!result.error.isEmpty())
                logLine(logName, QStringLiteral("Failed to parse message: ") + result.error);
            else if (!result.dropped.isEmpty())
                logLine(logName, QStringLiteral("Dropped ") + result.dropped);
            else if (result.event)
                events.push_back(std::move(*result.event));
        }
    }
    QPointer<ZorpServerClient> self(this);
    for (const InboundEvent &event : events) {
        dispatch(event);
        if (!self)
            return;
    }
}

void ZorpServerClient::dispatch(const InboundEvent &event)
{
    switch (event.family) {
    case InboundFamily::message:
        confirm({std::get<MessageEntity>(event.value)});
        Q_EMIT onMessage(std::get<MessageEntity>(event.value));
        break;
    case InboundFamily::chatReaction:
        Q_EMIT onChatReaction(std::get<ReactionEvent>(event.value));
        break;
    case InboundFamily::chatMessageEdited:
        Q_EMIT onChatMessageEdited(std::get<MessageEditEvent>(event.value));
        break;
    case InboundFamily::chatMessageDeleted:
        Q_EMIT onChatMessageDeleted(std::get<MessageDeleteEvent>(event.value));
        break;
    case InboundFamily::chatMessageActionResult:
        Q_EMIT onChatMessageActionResult(std::get<MessageActionResultEvent>(event.value));
        break;
    case InboundFamily::nudge:
        Q_EMIT onNudge(std::get<NudgeEvent>(event.value));
        break;
    case InboundFamily::huddleUpdate:
        Q_EMIT onHuddleUpdate(std::get<HuddleUpdateEvent>(event.value));
        break;
    case InboundFamily::presence:
        Q_EMIT onPresence(std::get<PresenceEvent>(event.value));
        break;
    case InboundFamily::avatarChanged:
        Q_EMIT onAvatarChanged(std::get<AvatarChangeEvent>(event.value));
        break;
    case InboundFamily::signaling:
        Q_EMIT onSignaling(std::get<SignalingEvent>(event.value));
        break;
    case InboundFamily::callControl:
        Q_EMIT onCallControl(std::get<CallControlEvent>(event.value));
        break;
    case InboundFamily::channelList: {
        QPointer<ZorpServerClient> self(this);
        Q_EMIT onChannelList(std::get<QList<ChannelEntity>>(event.value));
        if (self)
            sendEnvelope(QStringLiteral("get_contacts"));
        break;
    }
    case InboundFamily::channelCreated:
        Q_EMIT onChannelCreated(std::get<ChannelEntity>(event.value));
        break;
    case InboundFamily::channelUpdated:
        Q_EMIT onChannelUpdated(std::get<ChannelEntity>(event.value));
        break;
    case InboundFamily::groupInvite:
        Q_EMIT onGroupInvite(std::get<GroupInviteEvent>(event.value));
        break;
    case InboundFamily::channelDeleted:
        Q_EMIT onChannelDeleted(std::get<QString>(event.value));
        break;
    case InboundFamily::channelHistory:
        confirm(std::get<ChannelHistoryEvent>(event.value).messages);
        Q_EMIT onChannelHistory(std::get<ChannelHistoryEvent>(event.value));
        break;
    case InboundFamily::contactRequest:
        Q_EMIT onContactRequest(std::get<ContactRequestEvent>(event.value));
        break;
    case InboundFamily::contactResponse:
        Q_EMIT onContactResponse(std::get<ContactResponseEvent>(event.value));
        break;
    case InboundFamily::contactRequestResult:
        Q_EMIT onContactRequestResult(std::get<ContactLookupResult>(event.value));
        break;
    case InboundFamily::contactsList:
        Q_EMIT onContactsList(std::get<QList<ServerContactRecord>>(event.value));
        break;
    case InboundFamily::huddleRecordingState:
        Q_EMIT onHuddleRecordingState(std::get<HuddleRecordingStateEvent>(event.value));
        break;
    case InboundFamily::huddleRecordDenied:
        Q_EMIT onHuddleRecordDenied(std::get<HuddleRecordDeniedEvent>(event.value));
        break;
    case InboundFamily::authError:
        logLine(logName, QStringLiteral("Server error: ") + std::get<QString>(event.value));
        Q_EMIT onAuthError(std::get<QString>(event.value));
        break;
    }
}

} // namespace vesk
