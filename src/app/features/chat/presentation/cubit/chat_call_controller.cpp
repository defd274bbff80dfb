/*
 * Runs one-to-one calls from invite to call log and answers the peers' call-control records;
 * huddle invitations live in their own file. A call moves through the chat state:
 * outgoingCallPeerId or incomingCallPeerId while it rings, then activeDirectCallPeerId, with
 * _callPeerId set on answer and cleared on end. Each step stops the matching timer and the alerts
 * before the state changes. mediaPeerChanged is emitted whenever the media peer is set or cleared,
 * so the call-control window follows.
 */
#include "chat_call_controller.h"

#include "call_alerts.h"
#include "chat_state_port.h"
#include "core/log.h"
#include "features/call/presentation/call_cubit.h"
#include "features/chat/data/zorp_inbound_decoder.h"
#include "features/chat/data/zorp_server_client.h"

#include <QTimer>
#include <QUuid>

namespace vesk {

namespace {

const char *const kCallControllerLog = "ChatCubitCall";

// Makes an absent id readable in the log lines, such as "outgoingCallPeerId is null".
QString textOrNullWord(const std::optional<QString> &value)
{
    return value.value_or(QStringLiteral("null"));
}

} // namespace

// The three timers are connected once here and started again for each call. Their handlers check
// who the timer was started for, so a late time-out does nothing.
ChatCallController::ChatCallController(ChatStatePort &state, ZorpServerClient &server, CallCubit &call,
                                       CallAlerts &alerts, Timers timers, Hooks hooks, QObject *parent)
    : QObject(parent)
    , _state(state)
    , _server(server)
    , _call(call)
    , _alerts(alerts)
    , _timers(timers)
    , _hooks(std::move(hooks))
    , _lastCallStatus(call.state().session.status)
{
    connect(_timers.ring, &QTimer::timeout, this, &ChatCallController::onRingTimeout);
    connect(_timers.invite, &QTimer::timeout, this, &ChatCallController::onInviteTimeout);
    connect(_timers.dial, &QTimer::timeout, this, &ChatCallController::onDialTimeout);
}

ChatCallController::~ChatCallController() = default;

const ChatState &ChatCallController::state() const
{
    return _state.current();
}

void ChatCallController::emitState(ChatState next)
{
    _state.apply(std::move(next));
}

// An empty name counts as missing, as does no name at all, so the peer always gets a caller name.
QString ChatCallController::ownName(const QString &fallback) const
{
    const std::optional<QString> &name = _server.userName();
    return name && !name->isEmpty() ? *name : fallback;
}

QString ChatCallController::ownAvatar() const
{
    const std::optional<QString> &avatar = _server.avatar();
    return avatar && !avatar->isEmpty() ? *avatar : QStringLiteral("🐕");
}

void ChatCallController::sendTo(const QString &type, const QString &peer, const OrderedJsonObject &payload)
{
    _server.sendEnvelope(type, EnvelopeAddress {.targetId = peer}, payload);
}

// A pending huddle invitation also counts, so a direct call cannot ring over it. Any one of the
// four is enough.
bool ChatCallController::isBusy() const
{
    const ChatState &s = state();
    return _callPeerId || s.incomingCallPeerId || s.outgoingCallPeerId || s.incomingHuddleInviteInviterId;
}

bool ChatCallController::initiateDirectCall(const WorkspaceMemberEntity &member)
{
    // An offline member is refused before anything is sent, so no invite, state or timer is left
    // behind.
    if (isBusy() || !member.isOnline)
        return false;
    OrderedJsonObject payload;
    payload.add(QStringLiteral("caller_name"), ownName(QStringLiteral("Você")));
    payload.add(QStringLiteral("caller_avatar"), ownAvatar());
    // A fresh random id goes to the callee as call_id and names this side's log. The callee may
    // then log the same call under it.
    _callLogId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    payload.add(QStringLiteral("call_id"), *_callLogId);
    sendTo(QStringLiteral("call_invite"), member.email, payload);
    emitState(state().copyWith({.outgoingCallPeerId = member.email,
                                .outgoingCallPeerName = member.name,
                                .outgoingCallPeerAvatar = member.avatar}));
    // The dial timer's handler compares the outgoing peer with _dialing. Without this, a time-out
    // started for an earlier callee could cancel a later call.
    _alerts.startDialing();
    // A callee whose client died never declines: the caller gives up as if it had cancelled.
    _dialing = member.email;
    _timers.dial->start();
    return true;
}

void ChatCallController::cancelOutgoingCall()
{
    // Copied, because the emitted state clears the outgoing call.
    const std::optional<QString> peer = state().outgoingCallPeerId;
    if (!peer)
        return;
    _timers.dial->stop();
    sendTo(QStringLiteral("call_cancel"), *peer);
    _alerts.stop();
    emitState(state().copyWith({.clearOutgoingCall = true}));
}

void ChatCallController::acceptDirectCall()
{
    const ChatState &s = state();
    if (!s.incomingCallPeerId)
        return;
    // Copied before the state changes: the copyWith below clears the incoming call in the same
    // step that reads its name.
    const QString caller = *s.incomingCallPeerId;
    _timers.ring->stop();
    _alerts.stop();
    sendTo(QStringLiteral("call_accept"), caller);
    _callPeerId = caller;
    // Both clocks are read: the steady one to measure the length for the log, and the epoch one
    // for the start time shown.
    _callAnsweredAt = _hooks.steadyClock();
    emitState(state().copyWith({.activeDirectCallPeerId = caller,
                                .activeDirectCallPeerName = state().incomingCallPeerName,
                                .activeDirectCallStartedAt = QDateTime::fromMSecsSinceEpoch(_hooks.clock()),
                                .clearIncomingCall = true}));
    Q_EMIT mediaPeerChanged();
}

// automatic is true for a ring that timed out and for sign-out. The log then says "missed" instead
// of "declined", with zero seconds.
void ChatCallController::declineDirectCall(bool automatic)
{
    const std::optional<QString> caller = state().incomingCallPeerId;
    if (!caller)
        return;
    _timers.ring->stop();
    _alerts.stop();
    sendTo(QStringLiteral("call_decline"), *caller);
    sendCallLogMessage(*caller, automatic ? QStringLiteral("missed") : QStringLiteral("declined"), 0);
    emitState(state().copyWith({.clearIncomingCall = true}));
}

void ChatCallController::endDirectCall(bool notifyPeer, bool sendLog)
{
    const ChatState &s = state();
    if (!s.activeDirectCallPeerId)
        return;
    const QString peer = *s.activeDirectCallPeerId;
    // The length is whole seconds on the steady clock, clamped at zero. For example, answered at
    // 5000 ms and hung up at 67500 ms gives 62500 ms, so 62 seconds.
    if (sendLog && s.activeDirectCallStartedAt) {
        const qint64 elapsedMs = _hooks.steadyClock() - _callAnsweredAt;
        sendCallLogMessage(peer, QStringLiteral("answered"), std::max<qint64>(0, elapsedMs / 1000));
    }
    if (notifyPeer)
        sendTo(QStringLiteral("call_end"), peer);
    // Cleared before the state and the signal, so listeners of mediaPeerChanged see no peer.
    _callPeerId.reset();
    _call.hangup();
    emitState(state().copyWith({.clearActiveDirectCall = true}));
    Q_EMIT mediaPeerChanged();
}

// The text is "call:" plus the result (answered, missed or declined), and the length goes in
// audioDuration. Without a call id, a new random one keeps the log from matching another message.
void ChatCallController::sendCallLogMessage(const QString &peerId, const QString &result, qint64 seconds)
{
    ChatMessageOptions options;
    options.kind = QStringLiteral("call_log");
    options.audioDuration = seconds;
    // Both sides may log one call (each hangs up while the service cannot carry "call_end", or signs
    // out holding its log unsent): under the call's id the service keeps one of them.
    _server.sendChatMessage(_hooks.directMessageChannelId(peerId), QStringLiteral("call:") + result,
                            _callLogId.value_or(QUuid::createUuid().toString(QUuid::WithoutBraces)),
                            state().workspaceScope(), options);
}

void ChatCallController::handleIncomingCallControl(const CallControlEvent &control)
{
    if (!control.senderId)
        return;
    const QString &sender = *control.senderId;
    logLine(kCallControllerLog,
            QStringLiteral("incoming call control: ") + ZorpInboundDecoder::typeName(control.kind)
                + QStringLiteral(" from ") + sender);
    // The peer a record must come from, compared as offers are: trimmed and lower-cased.
    const auto from = [&sender](const std::optional<QString> &expected) {
        return expected && expected->trimmed().toLower() == sender.trimmed().toLower();
    };

    switch (control.kind) {
    case CallControlKind::callInvite:
        handleIncomingInvite(sender, control);
        break;
    case CallControlKind::callAccept:
        // An accept from anyone but the person being dialled is only logged.
        if (from(state().outgoingCallPeerId))
            handleCallAccepted(*state().outgoingCallPeerId);
        else
            logLine(kCallControllerLog,
                    QStringLiteral("ignoring call_accept from ") + sender
                        + QStringLiteral(" — outgoingCallPeerId is ")
                        + textOrNullWord(state().outgoingCallPeerId));
        break;
    case CallControlKind::callDecline:
        // The callee logs its own decline, so the caller only stops dialling.
        if (from(state().outgoingCallPeerId)) {
            _timers.dial->stop();
            _alerts.stop();
            emitState(state().copyWith({.clearOutgoingCall = true}));
        }
        break;
    case CallControlKind::callCancel:
        if (from(state().incomingCallPeerId)) {
            _timers.ring->stop();
            _alerts.stop();
            emitState(state().copyWith({.clearIncomingCall = true}));
        }
        break;
    case CallControlKind::callEnd:
        // The peer already hung up: no call_end goes back, and no log is sent from this side.
        if (from(state().activeDirectCallPeerId))
            endDirectCall(false, false);
        break;
    case CallControlKind::huddleInvite:
        handleIncomingHuddleInvite(control, sender);
        break;
    // Nothing to do: the inviter keeps no state for its invitations.
    case CallControlKind::huddleInviteDeclined:
        break;
    }
}

std::optional<QString> ChatCallController::soundCallId(const std::optional<QString> &callerId) const
{
    // The log takes the caller's id only when it is random and new: one that dates itself, or that the
    // service already stores (a former call's log, someone's message), would make it drop the log as a
    // repeat of that message.
    const QUuid id = QUuid::fromString(callerId.value_or(QString()));
    // Only version-4 (random) UUIDs of the DCE variant pass. A time-based one is rejected, as are
    // an unparsable one and an empty one, which gives a null id.
    if (id.isNull() || id.variant() != QUuid::DCE || id.version() != QUuid::Random)
        return std::nullopt;
    const QString text = id.toString(QUuid::WithoutBraces);
    if (state().holdsMessage(text))
        return std::nullopt;
    return text;
}

void ChatCallController::handleIncomingInvite(const QString &sender, const CallControlEvent &invite)
{
    // A busy callee declines at once. It changes no state and writes no log, so the current call
    // is untouched.
    if (isBusy()) {
        logLine(kCallControllerLog,
                QStringLiteral("busy (peer=") + textOrNullWord(_callPeerId) + QStringLiteral(" incoming=")
                    + textOrNullWord(state().incomingCallPeerId) + QStringLiteral(" outgoing=")
                    + textOrNullWord(state().outgoingCallPeerId) + QStringLiteral("), declining ") + sender);
        sendTo(QStringLiteral("call_decline"), sender);
        return;
    }
    const QString callerName = invite.callerName.value_or(QStringLiteral("Contato"));
    // It may be nullopt. The log then gets a fresh id when it is sent.
    _callLogId = soundCallId(invite.callId);
    emitState(
        state().copyWith({.incomingCallPeerId = sender,
                          .incomingCallPeerName = callerName,
                          .incomingCallPeerAvatar = invite.callerAvatar.value_or(QStringLiteral("👤"))}));
    _alerts.startRinging(callerName);
    _alerts.showWindow();
    _ringingFor = sender;
    _timers.ring->start();
}

void ChatCallController::handleCallAccepted(QString sender)
{
    // The dial timer stops first, so a time-out cannot cancel a call that was just answered.
    _timers.dial->stop();
    _callPeerId = sender;
    _callAnsweredAt = _hooks.steadyClock();
    _alerts.stop();
    emitState(state().copyWith({.activeDirectCallPeerId = sender,
                                .activeDirectCallPeerName = state().outgoingCallPeerName,
                                .activeDirectCallStartedAt = QDateTime::fromMSecsSinceEpoch(_hooks.clock()),
                                .clearOutgoingCall = true}));
    Q_EMIT mediaPeerChanged();
    logLine(kCallControllerLog,
            QStringLiteral("call_accept from ") + sender + QStringLiteral(" — calling startCall"));
    // The offer is started, not awaited. The state and signal above are already out when the media
    // offer begins.
    offerTo(sender);
}

void ChatCallController::onRingTimeout()
{
    if (state().incomingCallPeerId == _ringingFor)
        declineDirectCall(true);
}

void ChatCallController::onDialTimeout()
{
    if (state().outgoingCallPeerId == _dialing)
        cancelOutgoingCall();
}

// Each step returns early when it has nothing to end, so they can all run in turn. A ringing call
// is logged as missed, and an active call notifies the peer and is logged.
void ChatCallController::endAllActivity()
{
    cancelOutgoingCall();
    declineDirectCall(true);
    endDirectCall(true, true);
    declineHuddleInvite();
    if (state().activeHuddleChannelId)
        _hooks.leaveHuddle();
    _alerts.stop();
}

// Only the alerts stop here; the timers belong to the chat controller, which stops them.
void ChatCallController::shutdown()
{
    _alerts.stop();
}

} // namespace vesk
