#pragma once

#include "chat_state.h"
#include "core/ordered_json.h"
#include "features/chat/data/inbound_records.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QTimer;

namespace vesk {

class CallAlerts;
class CallCubit;
class ChatStatePort;
class ZorpServerClient;
enum class CallStatus;

// The call side of the chat controller: one-to-one calls (ringing, busy rule, call logs), the media
// signalling between the chat server and the call holder (offers, answers, candidates, the huddle's
// mesh of two or media-server connection) and huddle invitations. It sees the chat state through its
// port and reaches the rooms and conversations only through its hooks.
class ChatCallController : public QObject
{
    Q_OBJECT

public:
    struct Hooks
    {
        // Epoch milliseconds: when a call started, as shown.
        std::function<qint64()> clock;
        // Monotonic milliseconds: how long a call lasted, which a clock set forward or back leaves alone.
        std::function<qint64()> steadyClock;
        // The direct conversation with a person, where the call logs go.
        std::function<QString(const QString &peerId)> directMessageChannelId;
        // The rooms and conversations an invitation or a sign-out moves between.
        std::function<void(const QString &workspaceId)> selectWorkspace;
        std::function<void(const QString &channelId)> selectChannel;
        std::function<void(const QString &channelId)> toggleHuddle;
        std::function<void()> leaveHuddle;
    };
    // One-shot timers owned by the chat controller (its close() stops them), already timed.
    struct Timers
    {
        QTimer *ring = nullptr;
        QTimer *invite = nullptr;
        QTimer *dial = nullptr;
    };

    ChatCallController(ChatStatePort &state, ZorpServerClient &server, CallCubit &call, CallAlerts &alerts,
                       Timers timers, Hooks hooks, QObject *parent = nullptr);
    ~ChatCallController() override;

    // The stream subscriptions, for the chat controller to own.
    QList<QMetaObject::Connection> subscribe();

    // Direct calls. initiateDirectCall says whether the call was placed.
    bool initiateDirectCall(const WorkspaceMemberEntity &member);
    void cancelOutgoingCall();
    void acceptDirectCall();
    void declineDirectCall(bool automatic);
    void endDirectCall(bool notifyPeer, bool sendLog);
    // A call peer, an incoming or outgoing call, or a pending invitation.
    bool isBusy() const;

    // Huddle media, run by the huddle-room events and operations.
    void reconcileHuddleCall(const QString &huddleId, const QStringList &participants, bool useSfu);
    void endActiveHuddleCall();

    // Huddle invitations.
    void startChannelHuddle(const ChannelEntity &channel, const QStringList &memberEmails);
    void acceptHuddleInvite();
    void declineHuddleInvite();

    // Sign-out: every call, ring and invitation ends as its buttons would end it.
    void endAllActivity();
    // The controller closes: no ring outlives it.
    void shutdown();

    // For the call-control window's sync.
    const std::optional<QString> &callPeerId() const { return _callPeerId; }
    const std::optional<QString> &callHuddleId() const { return _callHuddleId; }
    const QHash<QString, bool> &sfuCameraStates() const { return _sfuCameraStates; }

Q_SIGNALS:
    // The media peer or the participants' cameras changed: the call-control window and the peer's
    // avatar follow.
    void mediaPeerChanged();

private:
    const ChatState &state() const;
    void emitState(ChatState next);
    QString ownName(const QString &fallback) const;
    QString ownAvatar() const;
    void sendTo(const QString &type, const QString &peer, const OrderedJsonObject &payload = {});
    void sendCallLogMessage(const QString &peerId, const QString &result, qint64 seconds);

    void handleIncomingCallControl(const CallControlEvent &control);
    void handleIncomingInvite(const QString &sender, const CallControlEvent &invite);
    // The caller's call id when it may name the log; nothing when the log needs one of its own.
    std::optional<QString> soundCallId(const std::optional<QString> &callerId) const;
    // By value: accepting replaces the state the caller's id is read from.
    void handleCallAccepted(QString sender);
    void handleIncomingHuddleInvite(const CallControlEvent &invite, const QString &sender);
    void handleIncomingSignaling(const SignalingEvent &signal);
    void handleOffer(const QString &sender, const QString &sdp);
    void handleLocalCandidate(const QJsonObject &payload);
    void handleCallState();
    void reconcileSFUCall(const QString &huddleId, const QStringList &participants);

    void onRingTimeout();
    void onInviteTimeout();
    void onDialTimeout();

    QCoro::Task<void> offerTo(QString peer);
    void afterOffer(const QString &peer, const std::optional<QString> &sdp);
    QCoro::Task<void> answerOffer(QString sender, QString sdp);
    void afterAnswer(const QString &sender, const std::optional<QString> &sdp);
    QCoro::Task<void> joinMediaServer(QString huddleId, QString scope);
    QCoro::Task<void> renegotiate(QString channelId, QString sdp);

    ChatStatePort &_state;
    ZorpServerClient &_server;
    CallCubit &_call;
    CallAlerts &_alerts;
    Timers _timers;
    Hooks _hooks;

    std::optional<QString> _callPeerId;
    // When the direct call was answered, on the steady clock.
    qint64 _callAnsweredAt = 0;
    // The id of the latest direct call placed or rung, which its log takes.
    std::optional<QString> _callLogId;
    std::optional<QString> _callHuddleId;
    bool _lastSentCameraState = false;
    QHash<QString, bool> _sfuCameraStates;
    // Who each running timer is about: a time-out for someone else does nothing.
    QString _ringingFor;
    QString _invitedBy;
    QString _dialing;
    CallStatus _lastCallStatus;
};

} // namespace vesk
