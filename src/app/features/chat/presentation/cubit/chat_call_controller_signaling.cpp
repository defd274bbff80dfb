/*
 * Routes WebRTC call signaling between the chat server client and the call cubit, for direct peer
 * calls and for huddles. subscribe wires incoming server signaling, call-control events, locally
 * gathered ICE candidates and call-state changes into the handlers here. Two shared fields pick
 * the mode: a set `_callPeerId` means a peer-to-peer call (direct, or a two-person huddle), and
 * `_callHuddleId` without a peer means the huddle runs through the media server. The offer,
 * answer, media-server join and renegotiation steps are coroutines that hold a QPointer to the
 * controller and do nothing after their await if it was destroyed. endActiveHuddleCall resets this
 * shared state and hangs up.
 */
#include "chat_call_controller.h"
#include "chat_state_port.h"
#include "core/log.h"
#include "features/call/domain/call_repository.h"
#include "features/call/presentation/call_cubit.h"
#include "features/chat/data/zorp_server_client.h"

#include <QPointer>
#include <algorithm>

namespace vesk {

namespace {

const char *const kSignalingLog = "ChatCubitCall";

// Ids are compared trimmed and lower-cased, so " Bob" and "bob" count as the same user.
QString normalized(const QString &id)
{
    return id.trimmed().toLower();
}

// Linear scan that normalizes both sides; an empty list gives false.
bool containsId(const QStringList &ids, const QString &id)
{
    const QString wanted = normalized(id);
    return std::any_of(ids.cbegin(), ids.cend(),
                       [&wanted](const QString &each) { return normalized(each) == wanted; });
}

// False when `a` holds no id, so no incoming id can match an absent peer.
bool sameId(const std::optional<QString> &a, const QString &b)
{
    return a && normalized(*a) == normalized(b);
}

// Copies only the three candidate keys, in a fixed order; a key missing from `source` yields an
// undefined QJsonValue, which is added as is.
OrderedJsonObject candidatePayload(const QJsonObject &source)
{
    OrderedJsonObject payload;
    payload.add(QStringLiteral("candidate"), source.value(QLatin1String("candidate")));
    payload.add(QStringLiteral("sdp_mid"), source.value(QLatin1String("sdp_mid")));
    payload.add(QStringLiteral("sdp_mline_index"), source.value(QLatin1String("sdp_mline_index")));
    return payload;
}

OrderedJsonObject sdpPayload(const QString &sdp)
{
    OrderedJsonObject payload;
    payload.add(QStringLiteral("sdp"), sdp);
    return payload;
}

// Log text only: an absent sdp prints "null", a 2450-character one prints "2450 chars".
QString sdpLength(const std::optional<QString> &sdp)
{
    if (!sdp)
        return QStringLiteral("null");
    return QString::number(sdp->size()) + QStringLiteral(" chars");
}

} // namespace

// Returns the four connection handles so the caller can disconnect them later.
QList<QMetaObject::Connection> ChatCallController::subscribe()
{
    return {
        connect(&_server, &ZorpServerClient::onSignaling, this, &ChatCallController::handleIncomingSignaling),
        connect(&_server, &ZorpServerClient::onCallControl, this,
                &ChatCallController::handleIncomingCallControl),
        connect(&_call.repository(), &CallRepository::onICECandidate, this,
                &ChatCallController::handleLocalCandidate),
        connect(&_call, &CallCubit::changed, this, &ChatCallController::handleCallState),
    };
}

// The peer id is checked first: in a two-person huddle both ids are set and the candidate goes to
// the peer as webrtc_ice. Only a huddle without a peer sends sfu_ice, addressed to the channel.
// With neither set, the candidate is dropped.
void ChatCallController::handleLocalCandidate(const QJsonObject &payload)
{
    if (_callPeerId) {
        sendTo(QStringLiteral("webrtc_ice"), *_callPeerId, candidatePayload(payload));
    } else if (_callHuddleId) {
        _server.sendEnvelope(QStringLiteral("sfu_ice"), EnvelopeAddress {.channelId = *_callHuddleId},
                             candidatePayload(payload));
    }
}

void ChatCallController::handleCallState()
{
    const CallSessionEntity &session = _call.state().session;
    // Only a move into idle or error ends the call: a stale error from a failed boot must not end a
    // call that was just accepted.
    const bool lost = session.status != _lastCallStatus
        && (session.status == CallStatus::idle || session.status == CallStatus::error);
    // Stored on every change so the next call compares against this status, not an older one.
    _lastCallStatus = session.status;
    if (lost && state().activeDirectCallPeerId)
        endDirectCall(true, false);

    // Camera state is sent only on the media-server path and only when it differs from the last
    // value sent. Because endActiveHuddleCall resets the stored value to false, the first
    // camera-on after a join is always sent.
    if (_callHuddleId && !_callPeerId && session.isCameraOn != _lastSentCameraState) {
        _lastSentCameraState = session.isCameraOn;
        OrderedJsonObject payload;
        payload.add(QStringLiteral("active"), session.isCameraOn);
        _server.sendEnvelope(QStringLiteral("sfu_camera_state"),
                             EnvelopeAddress {.channelId = *_callHuddleId}, payload);
    }
}

// Each branch checks that the message comes from the party this call expects. Peer messages must
// come from `_callPeerId` (offers are checked in handleOffer). Media-server messages must carry
// the joined huddle's channel id.
void ChatCallController::handleIncomingSignaling(const SignalingEvent &signal)
{
    const std::optional<QString> &sender = signal.senderId;
    const std::optional<QString> &sdp = signal.sdp;
    // Media-server messages count only for the huddle this client joined through the media server.
    const bool fromMediaServer
        = signal.channelId && _callHuddleId && !_callPeerId && *signal.channelId == *_callHuddleId;

    switch (signal.kind) {
    case SignalingKind::webrtcOffer:
        // No sender check here: handleOffer accepts only the active direct peer or a participant
        // of the active huddle.
        if (sdp && sender)
            handleOffer(*sender, *sdp);
        break;
    case SignalingKind::webrtcAnswer:
        if (sdp && sender && sameId(_callPeerId, *sender))
            _call.acceptRemoteAnswer(*sdp);
        break;
    case SignalingKind::sfuAnswer:
        if (sdp && fromMediaServer)
            _call.acceptRemoteAnswer(*sdp);
        break;
    case SignalingKind::sfuOffer:
        if (sdp && fromMediaServer)
            renegotiate(*signal.channelId, *sdp);
        break;
    case SignalingKind::webrtcIce:
    case SignalingKind::sfuIce: {
        // The peer kind must come from the current peer id; the media-server kind must come from
        // the joined huddle.
        const bool fromPeer = signal.kind == SignalingKind::webrtcIce ? sender && sameId(_callPeerId, *sender)
                                                                      : fromMediaServer;
        if (signal.candidate && fromPeer)
            _call.addRemoteICECandidate(*signal.candidate, signal.sdpMLineIndex, signal.sdpMid);
        break;
    }
    case SignalingKind::sfuCameraState:
        if (!sender)
            return;
        // Keyed by the sender id exactly as received, not normalized; a later message from the
        // same sender overwrites the earlier value.
        _sfuCameraStates.insert(*sender, signal.cameraActive);
        Q_EMIT mediaPeerChanged();
        break;
    case SignalingKind::screenAnnotation:
    case SignalingKind::cameraLayoutChange:
        // The call-control window's driver draws these.
        break;
    }
}

// An offer from the active direct peer or from a listed participant of the active huddle makes
// that sender the call peer before the answer is produced. Any other offer is ignored.
void ChatCallController::handleOffer(const QString &sender, const QString &sdp)
{
    const ChatState &s = state();
    const bool expected = sameId(s.activeDirectCallPeerId, sender)
        || (s.activeHuddleChannelId && containsId(s.activeHuddleParticipantIds, sender));
    if (!expected)
        return;
    _callPeerId = sender;
    Q_EMIT mediaPeerChanged();
    logLine(kSignalingLog,
            QStringLiteral("webrtc_offer from ") + sender + QStringLiteral(" — calling answerCall"));
    answerOffer(sender, sdp);
}

// `peer` is taken by value so it stays valid across the suspension. The QPointer stops afterOffer
// from running on a destroyed controller.
QCoro::Task<void> ChatCallController::offerTo(QString peer)
{
    QPointer<ChatCallController> self(this);
    const std::optional<QString> sdp = co_await _call.startCall(peer);
    if (self)
        self->afterOffer(peer, sdp);
}

void ChatCallController::afterOffer(const QString &peer, const std::optional<QString> &sdp)
{
    logLine(kSignalingLog, QStringLiteral("startCall resolved, sdp=") + sdpLength(sdp));
    // A failed startCall gives no sdp: it is logged above and nothing is sent.
    if (!sdp)
        return;
    sendTo(QStringLiteral("webrtc_offer"), peer, sdpPayload(*sdp));
    logLine(kSignalingLog, QStringLiteral("sent webrtc_offer to ") + peer);
}

// Same pattern as offerTo: the arguments are copied, and the continuation runs only if the
// controller still exists.
QCoro::Task<void> ChatCallController::answerOffer(QString sender, QString sdp)
{
    QPointer<ChatCallController> self(this);
    const std::optional<QString> answer = co_await _call.answerCall(sdp, sender);
    if (self)
        self->afterAnswer(sender, answer);
}

void ChatCallController::afterAnswer(const QString &sender, const std::optional<QString> &sdp)
{
    logLine(kSignalingLog, QStringLiteral("answerCall resolved, sdp=") + sdpLength(sdp));
    if (!sdp)
        return;
    sendTo(QStringLiteral("webrtc_answer"), sender, sdpPayload(*sdp));
    logLine(kSignalingLog, QStringLiteral("sent webrtc_answer to ") + sender);
}

// Sends the local offer from joinHuddleSFU as sfu_join together with the workspace scope. Nothing
// is sent if the controller is gone or no sdp was produced.
QCoro::Task<void> ChatCallController::joinMediaServer(QString huddleId, QString scope)
{
    QPointer<ChatCallController> self(this);
    const std::optional<QString> sdp = co_await _call.joinHuddleSFU(huddleId);
    if (!self || !sdp)
        co_return;
    OrderedJsonObject payload = sdpPayload(*sdp);
    payload.add(QString::fromLatin1("workspace_scope"), scope);
    self->_server.sendEnvelope(QString::fromLatin1("sfu_join"), EnvelopeAddress {.channelId = huddleId},
                               payload);
}

// Answers a media-server offer on the same channel with sfu_answer, built from renegotiateSFU's
// result.
QCoro::Task<void> ChatCallController::renegotiate(QString channelId, QString sdp)
{
    QPointer<ChatCallController> self(this);
    const std::optional<QString> answer = co_await _call.renegotiateSFU(sdp);
    if (!self || !answer)
        co_return;
    self->_server.sendEnvelope(QString::fromLatin1("sfu_answer"), EnvelopeAddress {.channelId = channelId},
                               sdpPayload(*answer));
}

// Decides the call mode for a huddle update. It returns early when isBusy() is true and the update
// is for another huddle, or when the user's own id is unknown. A user who is not listed ends the
// call if it was this huddle. The media-server path is delegated; otherwise a peer call exists
// only for exactly two participants.
void ChatCallController::reconcileHuddleCall(const QString &huddleId, const QStringList &participants,
                                             bool useSfu)
{
    if (isBusy() && _callHuddleId != huddleId)
        return;
    const QString me = normalized(_server.userId().value_or(QString()));
    if (me.isEmpty())
        return;
    if (!containsId(participants, me)) {
        if (_callHuddleId == huddleId)
            endActiveHuddleCall();
        return;
    }
    if (useSfu) {
        reconcileSFUCall(huddleId, participants);
        return;
    }
    if (_callHuddleId == huddleId) {
        // The same two people are still present, so the running peer call is kept; any other
        // change ends it and starts over.
        if (_callPeerId && participants.size() == 2 && containsId(participants, *_callPeerId))
            return;
        endActiveHuddleCall();
    }
    emitState(state().copyWith({.activeHuddleParticipantIds = participants}));
    // The participant list is stored even when there is no peer call: any count but two leaves the
    // call unstarted.
    if (participants.size() != 2)
        return;
    const auto peer = std::find_if(participants.cbegin(), participants.cend(),
                                   [&me](const QString &id) { return normalized(id) != me; });
    // Both entries name the user (for example a duplicate id), so there is no peer.
    if (peer == participants.cend())
        return;
    _callHuddleId = huddleId;
    _callPeerId = *peer;
    Q_EMIT mediaPeerChanged();
    // The lower id (lower-cased) offers; the other side answers its offer.
    if (me < normalized(*peer))
        offerTo(*peer);
}

// Already on the media server for this huddle: only the participant list is refreshed. A peer call
// in the same huddle is ended first, then the client joins through the media server.
void ChatCallController::reconcileSFUCall(const QString &huddleId, const QStringList &participants)
{
    if (_callHuddleId == huddleId && !_callPeerId) {
        emitState(state().copyWith({.activeHuddleParticipantIds = participants}));
        return;
    }
    if (_callHuddleId == huddleId)
        endActiveHuddleCall();
    _callHuddleId = huddleId;
    emitState(state().copyWith({.activeHuddleParticipantIds = participants}));
    Q_EMIT mediaPeerChanged();
    joinMediaServer(huddleId, state().workspaceScope());
}

void ChatCallController::endActiveHuddleCall()
{
    // A recording outlives its media connection: it ends when its recorder stops it or leaves.
    if (!_callHuddleId)
        return;
    // The ids are cleared before hangup, so a state change that hangup may emit finds no huddle
    // and sends no camera state.
    _callHuddleId.reset();
    _callPeerId.reset();
    _lastSentCameraState = false;
    _sfuCameraStates.clear();
    _call.hangup();
    emitState(state().copyWith({.clearActiveHuddleParticipants = true}));
    Q_EMIT mediaPeerChanged();
}

} // namespace vesk
