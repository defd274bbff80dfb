/*
 * Keeps the floating call-control window, the presenter overlay and the remote-screen window in
 * step with the chat state and the call cubit. It also relays laser strokes and camera-layout
 * changes between the parties of a call. The window's buttons call back into the cubit or into
 * hooks supplied by the owner. Every cubit change, frame-stat, speaking or camera event runs sync,
 * which shows, updates or blanks the windows and starts avatar downloads whose results trigger
 * another sync. Inbound annotations and layout changes are accepted only from a party of the
 * current call.
 */
#include "call_control_window_driver.h"

#include "call_control_snapshot.h"
#include "chat_state_port.h"
#include "core/log.h"
#include "core/ordered_json.h"
#include "core/services/authenticated_media.h"
#include "features/call/domain/laser_stroke.h"
#include "features/call/presentation/call_cubit.h"
#include "features/chat/data/zorp_inbound_decoder.h"
#include "features/chat/data/zorp_server_client.h"
#include "features/chat/presentation/windows/call_control_window_manager.h"
#include "features/chat/presentation/windows/presenter_overlay_window_manager.h"
#include "features/chat/presentation/windows/remote_screen_window_manager.h"

#include <QDateTime>
#include <QJsonArray>
#include <QPointer>
#include <algorithm>

namespace vesk {

namespace {

constexpr const char *kWindowDriverLog = "CallControlWindowDriver";

QString normalised(const QString &id)
{
    return id.trimmed().toLower();
}

// The coroutine copies its arguments, so the shared media object lives through the wait. The
// driver's QPointer is checked after the download, so done is skipped once the driver is gone. A
// failed download still calls done with an empty path, which each caller ignores.
QCoro::Task<void> fetchAvatar(QPointer<CallControlWindowDriver> driver,
                              std::shared_ptr<AuthenticatedMedia> media, QString url, QString prefix,
                              std::function<void(std::optional<QString>)> done)
{
    const std::optional<QString> path = co_await media->downloadToCache(url, prefix);
    if (driver)
        done(path);
}

// A stroke's keys in their wire order, anything else after them.
OrderedJsonObject orderedStroke(const QJsonObject &stroke)
{
    // Keys listed here go first and in this order, whatever order the incoming object had. Keys
    // that are not listed follow in the source object's iteration order.
    static const QStringList kOrder {QStringLiteral("id"),        QStringLiteral("user_id"),
                                     QStringLiteral("user_name"), QStringLiteral("color"),
                                     QStringLiteral("points"),    QStringLiteral("created_at_ms"),
                                     QStringLiteral("fade_ms")};
    OrderedJsonObject ordered;
    for (const QString &key : kOrder) {
        if (stroke.contains(key))
            ordered.add(key, stroke.value(key));
    }
    for (auto it = stroke.begin(); it != stroke.end(); ++it) {
        if (!kOrder.contains(it.key()))
            ordered.add(it.key(), it.value());
    }
    return ordered;
}

} // namespace

CallControlWindowDriver::CallControlWindowDriver(ChatStatePort &state, CallCubit &call,
                                                 ZorpServerClient &server, qint64 mainWindowId,
                                                 std::shared_ptr<AuthenticatedMedia> media, Hooks hooks,
                                                 QObject *parent)
    : QObject(parent)
    , _state(state)
    , _call(call)
    , _server(server)
    , _mainWindowId(mainWindowId)
    , _media(std::move(media))
    , _hooks(std::move(hooks))
{
    // Each action captures this, which stays valid because the manager built below is a child of
    // this driver.
    CallControlWindowManager::Actions actions;
    actions.toggleMic = [this] { _call.toggleMic(); };
    actions.toggleScreenShare = [this] { _call.toggleScreenShare(); };
    actions.toggleCameraVideo = [this] { _call.toggleCameraVideo(); };
    // Hang-up leaves the huddle whenever one is active and otherwise ends the direct call; when
    // the matching hook is missing, the button does nothing.
    actions.hangup = [this] {
        if (_state.current().activeHuddleChannelId) {
            if (_hooks.leaveHuddle)
                _hooks.leaveHuddle();
        } else if (_hooks.endDirectCall) {
            _hooks.endDirectCall();
        }
    };
    actions.expandScreenView = [this] { _call.expandScreenView(myUserId(), myUserName()); };
    actions.drawStroke = [this](const QVariantMap &stroke) { sendStroke(stroke); };
    actions.setPresenterCameraLayout = [this](bool overlay) { sendCameraLayout(overlay); };
    actions.toggleHuddleRecording = [this] {
        if (_hooks.toggleHuddleRecording)
            _hooks.toggleHuddleRecording();
    };
    actions.listShareTargets = [this] { return listShareTargets(); };
    actions.startScreenShareWithTarget = [this](const QString &kind, const QVariantMap &info) {
        startScreenShareFromFloatingWindow(kind, info);
    };
    _callControlWindow = new CallControlWindowManager(mainWindowId, std::move(actions), this);

    RemoteScreenWindowManager &remote = _call.remoteScreenWindowManager();
    remote.setMainWindowId(mainWindowId);
    // The remote-screen manager belongs to the cubit, so its callback checks a QPointer and drops
    // strokes once this driver is gone.
    remote.setStrokeCallback([self = QPointer<CallControlWindowDriver>(this)](const QVariantMap &stroke) {
        if (self)
            self->sendStroke(stroke);
    });
    initCallListeners();
}

CallControlWindowDriver::~CallControlWindowDriver() = default;

PresenterOverlayWindowManager &CallControlWindowDriver::presenterOverlay()
{
    // The overlay is built on first use, so a call without screen sharing never creates it.
    if (!_presenterOverlayWindow)
        _presenterOverlayWindow = new PresenterOverlayWindowManager(_mainWindowId, this);
    return *_presenterOverlayWindow;
}

void CallControlWindowDriver::initCallListeners()
{
    // Direct: the window follows each state as it is emitted, never a later one.
    connect(&_call, &CallCubit::changed, this, &CallControlWindowDriver::sync, Qt::DirectConnection);
    connect(&_call, &CallCubit::onFrameStats, this, [this](const QJsonObject &payload) {
        _frameStats = payload;
        sync();
    });
    connect(&_call, &CallCubit::onRemoteParticipantAudio, this, [this](const QJsonObject &payload) {
        const QString id = payload.value(QStringLiteral("participant_id")).toString();
        if (id.isEmpty())
            return;
        // Only a JSON true marks a participant as speaking; any other value, including a missing
        // key, removes the id.
        if (payload.value(QStringLiteral("active")) == QJsonValue(true))
            _speakingParticipants.insert(id);
        else
            _speakingParticipants.remove(id);
        sync();
    });
    connect(&_call, &CallCubit::onRemoteParticipantVideo, this, [this](const QJsonObject &payload) {
        const QString id = payload.value(QStringLiteral("participant_id")).toString();
        if (id.isEmpty())
            return;
        const QJsonValue port = payload.value(QStringLiteral("port"));
        if (payload.value(QStringLiteral("active")) == QJsonValue(true)) {
            // A port is stored only when it is a JSON number from 1 to 65535; 70000 or the text
            // "5000" is ignored and leaves any earlier port in place. An inactive event always
            // removes the port.
            const double number = port.toDouble(-1);
            if (port.isDouble() && number >= 1 && number <= 65535)
                _participantCameraPorts.insert(id, quint16(number));
        } else {
            _participantCameraPorts.remove(id);
        }
        sync();
    });
    // Every signaling event reaches handleSignaling, which keeps only annotations and
    // camera-layout changes.
    connect(&_server, &ZorpServerClient::onSignaling, this, &CallControlWindowDriver::handleSignaling);
}

std::optional<QString> CallControlWindowDriver::callPeerId() const
{
    return _hooks.callPeerId ? _hooks.callPeerId() : std::nullopt;
}

// The own id prefers the chat server's user id, then the session e-mail, then empty text; the sent
// strokes and the screen view both use it.
QString CallControlWindowDriver::myUserId() const
{
    if (_server.userId())
        return *_server.userId();
    if (_hooks.sessionEmail) {
        if (const auto email = _hooks.sessionEmail())
            return *email;
    }
    return {};
}

QString CallControlWindowDriver::myUserName() const
{
    return _server.userName().value_or(QStringLiteral("Você"));
}

void CallControlWindowDriver::sync()
{
    const ChatState &state = _state.current();
    const bool inHuddle = state.activeHuddleChannelId.has_value();
    const bool inDirectCall = state.activeDirectCallPeerId.has_value();
    // During a huddle or a direct call, sync refreshes avatars, the presenter overlay and the
    // window. Otherwise it clears the per-call caches and blanks and hides whatever is shown.
    if (inHuddle || inDirectCall) {
        resolvePeerAvatar();
        resolveMyAvatar();
        // Group avatars are fetched only above two participants, the same threshold at which
        // CallControlSnapshot::build emits groupParticipants.
        if (state.activeHuddleParticipantIds.size() > 2)
            resolveGroupAvatars();
        const bool sharing = _call.state().session.isScreenSharing;
        // The flag shows the overlay once when sharing starts and hides it once when it stops,
        // instead of on every sync.
        if (sharing && !_presenterOverlayShown) {
            _presenterOverlayShown = true;
            std::optional<qint64> display;
            if (_call.selectedDisplay())
                display = _call.selectedDisplay()->id;
            presenterOverlay().show(display);
        } else if (!sharing && _presenterOverlayShown) {
            _presenterOverlayShown = false;
            presenterOverlay().hide();
        }
        const QVariantMap snapshot = buildSnapshot(inHuddle);
        // The first snapshot of a call opens the window with show; later ones replace its state
        // with pushState.
        if (_callControlWindowShown) {
            _callControlWindow->pushState(snapshot);
        } else {
            _callControlWindowShown = true;
            _callControlWindow->show(snapshot);
        }
        return;
    }
    // The own avatar path and its request flag survive this reset, so the user's picture is
    // fetched at most once per driver.
    _peerAvatarPath.reset();
    _peerAvatarFor.reset();
    _groupAvatarPaths.clear();
    _groupAvatarRequested.clear();
    _speakingParticipants.clear();
    _participantCameraPorts.clear();
    // The blanking push goes out before hide, so the hidden window no longer holds the ended
    // call's data.
    if (_callControlWindowShown) {
        _callControlWindowShown = false;
        _callControlWindow->pushState(CallControlSnapshot::blanking());
        _callControlWindow->hide();
    }
    if (_presenterOverlayShown) {
        _presenterOverlayShown = false;
        presenterOverlay().hide();
    }
}

// Reopens the window with a fresh snapshot during a call and does nothing otherwise. It sets the
// shown flag, so the next sync sends pushState instead of show.
void CallControlWindowDriver::showAgain()
{
    const ChatState &state = _state.current();
    const bool inHuddle = state.activeHuddleChannelId.has_value();
    if (!inHuddle && !state.activeDirectCallPeerId)
        return;
    _callControlWindowShown = true;
    _callControlWindow->show(buildSnapshot(inHuddle));
}

bool CallControlWindowDriver::showNotice(const QString &text)
{
    return _callControlWindow->pushNotice(text);
}

// Gathers every input at the moment of the call. Hooks that are not set leave their fields empty,
// which build turns into null keys. The chat pointer refers to the current state and is used only
// inside build.
QVariantMap CallControlWindowDriver::buildSnapshot(bool inHuddle) const
{
    CallControlSnapshotInputs in;
    in.chat = &_state.current();
    in.inHuddle = inHuddle;
    in.session = _call.state().session;
    in.callPeerId = callPeerId();
    if (_hooks.mainWindowSize)
        in.mainWindowSize = _hooks.mainWindowSize();
    in.remoteScreenPort = _call.remoteScreenPort();
    in.cameraPushPort = _call.cameraPushPort();
    in.remoteCameraPort = _call.remoteCameraPort();
    in.peerAvatarPath = _peerAvatarPath;
    in.myAvatarPath = _myAvatarPath;
    in.frameStats = _frameStats;
    if (_hooks.sessionEmail)
        in.sessionEmail = _hooks.sessionEmail();
    in.serverUserId = _server.userId();
    in.serverUserName = _server.userName();
    in.selectedDisplay = _call.selectedDisplay();
    in.selectedWindow = _call.selectedWindow();
    in.groupAvatarPaths = _groupAvatarPaths;
    in.speakingParticipants = _speakingParticipants;
    in.participantCameraPorts = _participantCameraPorts;
    if (_hooks.sfuCameraStates)
        in.sfuCameraStates = _hooks.sfuCameraStates();
    return CallControlSnapshot::build(in);
}

void CallControlWindowDriver::resolvePeerAvatar()
{
    const ChatState &state = _state.current();
    std::optional<QString> peer = callPeerId();
    if (!peer)
        peer = state.activeDirectCallPeerId;
    // The peer is remembered before any fetch starts, so later syncs for the same peer return
    // early, even while the download runs or when none could start. Resetting the path keeps a
    // previous peer's picture from showing.
    if (!peer || peer == _peerAvatarFor)
        return;
    _peerAvatarFor = peer;
    _peerAvatarPath.reset();
    const QString wanted = normalised(*peer);
    // The peer is matched against each member's e-mail or id, ignoring case and spaces. Only the
    // first match is used, and when nobody matches the peer simply has no avatar.
    for (const WorkspaceMemberEntity &member : state.members) {
        if (normalised(member.email) != wanted && normalised(member.id) != wanted)
            continue;
        if (_media && member.avatarUrl && !member.avatarUrl->isEmpty()) {
            const QString forPeer = *peer;
            fetchAvatar(this, _media, *member.avatarUrl, QStringLiteral("call_avatar"),
                        [this, forPeer](std::optional<QString> path) { onAvatarFile(forPeer, path); });
        }
        return;
    }
}

void CallControlWindowDriver::onAvatarFile(const QString &forPeer, std::optional<QString> path)
{
    std::optional<QString> current = callPeerId();
    if (!current)
        current = _state.current().activeDirectCallPeerId;
    // A failed download, or a file that arrives after the peer changed, is dropped so the window
    // never shows the wrong picture.
    if (!path || current != forPeer)
        return;
    _peerAvatarPath = path;
    sync();
}

void CallControlWindowDriver::resolveMyAvatar()
{
    // The request is made once per driver, whether or not an address exists or the download
    // succeeds.
    if (_myAvatarRequested)
        return;
    _myAvatarRequested = true;
    const auto url = _server.avatarUrl();
    if (!_media || !url || url->isEmpty())
        return;
    fetchAvatar(this, _media, *url, QStringLiteral("call_avatar_me"),
                [this](std::optional<QString> path) { onMyAvatarFile(path); });
}

void CallControlWindowDriver::onMyAvatarFile(std::optional<QString> path)
{
    if (!path)
        return;
    _myAvatarPath = path;
    sync();
}

void CallControlWindowDriver::resolveGroupAvatars()
{
    const ChatState &state = _state.current();
    const QString me = _server.userId().value_or(QString());
    // Each participant is tried once until the call ends and sync clears the request set. Matching
    // here compares the member's e-mail exactly, unlike the case-insensitive peer lookup.
    for (const QString &id : state.activeHuddleParticipantIds) {
        if (id == me || _groupAvatarRequested.contains(id))
            continue;
        _groupAvatarRequested.insert(id);
        for (const WorkspaceMemberEntity &member : state.members) {
            if (member.email != id)
                continue;
            if (_media && member.avatarUrl && !member.avatarUrl->isEmpty())
                fetchAvatar(this, _media, *member.avatarUrl, QStringLiteral("call_avatar"),
                            [this, id](std::optional<QString> path) { onGroupAvatarFile(id, path); });
            break;
        }
    }
}

void CallControlWindowDriver::onGroupAvatarFile(const QString &participant, std::optional<QString> path)
{
    // A picture is kept only while its participant is still in the huddle.
    if (!path || !_state.current().activeHuddleParticipantIds.contains(participant))
        return;
    _groupAvatarPaths.insert(participant, *path);
    sync();
}

// Awaits the display list and then the window list. A failed listing returns its error. After each
// successful await the QPointer is checked, so a driver destroyed during the wait yields the
// failure "closed".
QCoro::Task<Outcome<QVariantMap>> CallControlWindowDriver::listShareTargets()
{
    QPointer<CallControlWindowDriver> self(this);
    CallCubit *call = &_call;
    const Outcome<QList<DisplayInfo>> displays = co_await call->listDisplays();
    if (!displays.ok())
        co_return Outcome<QVariantMap>::failure(displays.error());
    if (!self)
        co_return Outcome<QVariantMap>::failure(QString::fromLatin1("closed"));
    const Outcome<QList<WindowInfo>> windows = co_await call->listWindows();
    if (!windows.ok())
        co_return Outcome<QVariantMap>::failure(windows.error());
    if (!self)
        co_return Outcome<QVariantMap>::failure(QString::fromLatin1("closed"));
    QVariantList displayList;
    for (const DisplayInfo &display : displays.value())
        displayList.append(display.toJson().toVariantMap());
    QVariantList windowList;
    for (const WindowInfo &window : windows.value())
        windowList.append(window.toJson().toVariantMap());
    QVariantMap answer;
    answer.insert(QString::fromLatin1("displays"), displayList);
    answer.insert(QString::fromLatin1("windows"), windowList);
    // A selection that has not been made is sent as null.
    QVariant selectedDisplay;
    if (call->selectedDisplay())
        selectedDisplay = call->selectedDisplay()->id;
    QVariant selectedWindow;
    if (call->selectedWindow())
        selectedWindow = call->selectedWindow()->id;
    answer.insert(QString::fromLatin1("selectedDisplayId"), selectedDisplay);
    answer.insert(QString::fromLatin1("selectedWindowId"), selectedWindow);
    co_return Outcome<QVariantMap>::success(answer);
}

QCoro::Task<void> CallControlWindowDriver::startScreenShareFromFloatingWindow(QString kind, QVariantMap info)
{
    QPointer<CallControlWindowDriver> self(this);
    CallCubit *call = &_call;
    const QJsonObject json = QJsonObject::fromVariantMap(info);
    // Kind "window" reads a WindowInfo and any other kind a DisplayInfo; info that cannot be read
    // ends the call without changing the selection.
    if (kind == QLatin1String("window")) {
        if (const auto window = WindowInfo::fromJson(json))
            call->switchWindow(*window);
        else
            co_return;
    } else {
        const auto display = DisplayInfo::fromJson(json);
        if (!display)
            co_return;
        call->switchDisplay(*display);
    }
    // While a share runs, a choice only changes what is shared next.
    if (!self || call->state().session.isScreenSharing)
        co_return;
    co_await call->toggleScreenShare();
}

void CallControlWindowDriver::sendToCall(const QString &type, const QJsonObject &payload)
{
    const ChatState &state = _state.current();
    EnvelopeAddress address;
    // The address uses the active huddle's channel, else the selected channel. The target is the
    // call peer, else the direct-call peer, else none.
    address.channelId = state.activeHuddleChannelId.value_or(state.selectedChannelId);
    std::optional<QString> target = callPeerId();
    if (!target)
        target = state.activeDirectCallPeerId;
    address.targetId = target;
    // Strokes go out with their keys in wire order. Any other type carries only overlay_on_screen.
    if (type == QLatin1String("screen_annotation"))
        _server.sendEnvelope(type, address, orderedStroke(payload));
    else
        _server.sendEnvelope(type, address,
                             OrderedJsonObject().add(QStringLiteral("overlay_on_screen"),
                                                     payload.value(QStringLiteral("overlay_on_screen"))));
}

void CallControlWindowDriver::sendStroke(const QVariantMap &stroke)
{
    sendToCall(QStringLiteral("screen_annotation"), QJsonObject::fromVariantMap(stroke));
}

void CallControlWindowDriver::sendCameraLayout(bool overlayOnScreen)
{
    sendToCall(QStringLiteral("camera_layout_change"),
               {{QStringLiteral("overlay_on_screen"), overlayOnScreen}});
}

bool CallControlWindowDriver::isCallParty(const QString &sender) const
{
    const QString who = normalised(sender);
    // A blank sender is never a party of the call.
    if (who.isEmpty())
        return false;
    const ChatState &state = _state.current();
    if (const auto peer = callPeerId(); peer && normalised(*peer) == who)
        return true;
    if (state.activeDirectCallPeerId && normalised(*state.activeDirectCallPeerId) == who)
        return true;
    // Huddle participants count only while a huddle is active.
    if (!state.activeHuddleChannelId)
        return false;
    return std::any_of(state.activeHuddleParticipantIds.begin(), state.activeHuddleParticipantIds.end(),
                       [&who](const QString &id) { return normalised(id) == who; });
}

void CallControlWindowDriver::handleSignaling(const SignalingEvent &signal)
{
    const bool annotation = signal.kind == SignalingKind::screenAnnotation;
    // Every other signaling kind is ignored here.
    if (!annotation && signal.kind != SignalingKind::cameraLayoutChange)
        return;
    const QString sender = signal.senderId.value_or(QString());
    // Anyone else could draw on the presenter's screen under any name.
    if (!isCallParty(sender)) {
        logLine(kWindowDriverLog,
                QStringLiteral("%1 from %2 ignored: not a party of the call")
                    .arg(ZorpInboundDecoder::typeName(signal.kind), sender));
        return;
    }
    if (annotation) {
        // Bounded once here, so an oversized stroke is not copied into every window first.
        const QVariantMap stroke
            = LaserStroke::fromVariantMap(signal.stroke, QDateTime::currentMSecsSinceEpoch()).toVariantMap();
        // The presenter's overlay first: it is where the stroke is drawn over the shared screen.
        if (_presenterOverlayWindow)
            _presenterOverlayWindow->pushAnnotation(stroke);
        // The call-control window and the remote-screen window receive the same bounded stroke
        // after the overlay.
        _callControlWindow->pushAnnotation(stroke);
        _call.remoteScreenWindowManager().pushAnnotation(stroke);
        return;
    }
    // A layout change goes to the call-control window only, carrying the sender's overlayOnScreen
    // value unchanged.
    _callControlWindow->pushPresenterCameraLayout(signal.overlayOnScreen);
}

} // namespace vesk
