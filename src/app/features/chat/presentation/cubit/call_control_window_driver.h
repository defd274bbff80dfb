#pragma once

#include "core/outcome.h"
#include "features/chat/data/inbound_records.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QSet>
#include <QSizeF>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

namespace vesk {

class AuthenticatedMedia;
class CallCubit;
class CallControlWindowManager;
class ChatStatePort;
class PresenterOverlayWindowManager;
class ZorpServerClient;

// The chat controller's driving of the floating call-control window and the presenter overlay: after
// every change of the chat state and on the call holder's streams it decides whether they are shown,
// builds the call-control snapshot, fetches the avatars it shows, answers the window's actions and
// carries laser strokes and the presenter's camera layout between the windows and the peers.
class CallControlWindowDriver : public QObject
{
    Q_OBJECT

public:
    // What the driver reads of the call signalling and the root, each optional.
    struct Hooks
    {
        // The peer of the current one-to-one media connection.
        std::function<std::optional<QString>()> callPeerId;
        // Camera flags other huddle participants announced.
        std::function<QHash<QString, bool>()> sfuCameraStates;
        // The window's hang-up: the direct call ends, or the huddle's room is left.
        std::function<void()> endDirectCall;
        std::function<void()> leaveHuddle;
        std::function<void()> toggleHuddleRecording;
        std::function<std::optional<QString>()> sessionEmail;
        // The main window's size in logical pixels; none when there is no view.
        std::function<std::optional<QSizeF>()> mainWindowSize;
    };

    CallControlWindowDriver(ChatStatePort &state, CallCubit &call, ZorpServerClient &server,
                            qint64 mainWindowId, std::shared_ptr<AuthenticatedMedia> media, Hooks hooks,
                            QObject *parent = nullptr);
    ~CallControlWindowDriver() override;

    // The sync rule, run on the call holder's streams and, by the chat controller, on every chat
    // state change.
    void sync();
    // Shows the window again during a call after the user closed (hid) it.
    void showAgain();
    // A failure notice in the window, while it is shown; false when it is not.
    bool showNotice(const QString &text);
    QVariantMap buildSnapshot(bool inHuddle) const;

    CallControlWindowManager &callControlWindow() const { return *_callControlWindow; }
    PresenterOverlayWindowManager &presenterOverlay();
    bool callControlWindowShown() const { return _callControlWindowShown; }
    bool presenterOverlayShown() const { return _presenterOverlayShown; }

    // The share picker's two actions.
    QCoro::Task<Outcome<QVariantMap>> listShareTargets();
    QCoro::Task<void> startScreenShareFromFloatingWindow(QString kind, QVariantMap info);

    // Strokes and the presenter's layout to the call's peers, and from them (only the call's peer or
    // a participant of the joined huddle is heard).
    void sendStroke(const QVariantMap &stroke);
    void sendCameraLayout(bool overlayOnScreen);
    void handleSignaling(const SignalingEvent &signal);

private:
    void initCallListeners();
    void resolvePeerAvatar();
    void resolveMyAvatar();
    void resolveGroupAvatars();
    void onAvatarFile(const QString &forPeer, std::optional<QString> path);
    void onMyAvatarFile(std::optional<QString> path);
    void onGroupAvatarFile(const QString &participant, std::optional<QString> path);
    bool isCallParty(const QString &sender) const;
    std::optional<QString> callPeerId() const;
    QString myUserId() const;
    QString myUserName() const;
    void sendToCall(const QString &type, const QJsonObject &payload);

    ChatStatePort &_state;
    CallCubit &_call;
    ZorpServerClient &_server;
    qint64 _mainWindowId;
    std::shared_ptr<AuthenticatedMedia> _media;
    Hooks _hooks;
    CallControlWindowManager *_callControlWindow;
    PresenterOverlayWindowManager *_presenterOverlayWindow = nullptr;

    bool _callControlWindowShown = false;
    bool _presenterOverlayShown = false;
    std::optional<QString> _peerAvatarPath;
    std::optional<QString> _peerAvatarFor;
    std::optional<QString> _myAvatarPath;
    bool _myAvatarRequested = false;
    std::optional<QJsonObject> _frameStats;
    QHash<QString, QString> _groupAvatarPaths;
    QSet<QString> _groupAvatarRequested;
    QSet<QString> _speakingParticipants;
    QHash<QString, quint16> _participantCameraPorts;
};

} // namespace vesk
