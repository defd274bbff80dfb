/*
 * Keeps the floating call-control window's state in step with the main window. The main window
 * pushes calls through the inbox that start() installs, and handleCall() applies them. After each
 * snapshot push, syncSockets() opens or drops frame sockets to match the snapshot's ports, and
 * then changed() tells the views. The user's actions go back with send(), which does not wait for
 * a reply. The share flow is the only action that awaits replies: it asks for targets, shows a
 * picker and starts the chosen target.
 */
#include "call_control_window_model.h"

#include "core/log.h"
#include "core/method_call_awaiter.h"
#include "engine/remote_screen_socket.h"
#include "features/call/presentation/widgets/call_device_menus.h"
#include "features/call/presentation/widgets/call_icons.h"
#include "features/call/presentation/widgets/device_picker_menu.h"
#include "runtime/engine.h"
#include "runtime/multi_window.h"
#include "tulvane/tulvane_colors.h"

#include <QDateTime>
#include <QJsonObject>
#include <cmath>

namespace vesk {

namespace {

// Accepts only numeric variants holding a whole number from 1 to 65535. For example, 8080.0 gives
// 8080, while 8080.5, 0 or the string "8080" give nothing.
std::optional<quint16> portOf(const QVariant &value)
{
    const auto type = value.typeId();
    if (type != QMetaType::LongLong && type != QMetaType::Int && type != QMetaType::Double)
        return std::nullopt;
    const double number = value.toDouble();
    // The floor comparison rejects fractions, so a port is never silently truncated.
    if (number < 1 || number > 65535 || number != std::floor(number))
        return std::nullopt;
    return quint16(number);
}

// Unlike portOf, fractions are allowed and truncated toward zero by the cast, so 3.7 gives 3.
// Non-finite values and magnitudes above 9.0e15 give nothing.
std::optional<qint64> idOf(const QVariant &value)
{
    const auto type = value.typeId();
    if (type != QMetaType::LongLong && type != QMetaType::Int && type != QMetaType::Double)
        return std::nullopt;
    const double number = value.toDouble();
    if (!std::isfinite(number) || std::abs(number) > 9.0e15)
        return std::nullopt;
    return qint64(number);
}

QString portText(const std::optional<quint16> &port)
{
    return port ? QString::number(*port) : QStringLiteral("null");
}

// Builds the arguments of "startScreenShareWithTarget", a "kind" of "window" or "display" plus the
// target's JSON as "info".
QVariantMap shareArguments(const FloatingShareTarget &target)
{
    if (const auto *window = std::get_if<WindowInfo>(&target))
        return {{QStringLiteral("kind"), QStringLiteral("window")},
                {QStringLiteral("info"), window->toJson().toVariantMap()}};
    return {{QStringLiteral("kind"), QStringLiteral("display")},
            {QStringLiteral("info"), std::get<DisplayInfo>(target).toJson().toVariantMap()}};
}

// Entries keep the order of targets.items, so the index the picker returns can be used directly
// with items.at().
QList<DevicePickerEntry> pickerEntries(const FloatingShareTargets &targets)
{
    QList<DevicePickerEntry> entries;
    for (const FloatingShareTarget &target : targets.items) {
        const bool selected = targets.isSelected(target);
        entries.append({shareTargetLabel(target), selected,
                        selected
                            ? CallIcons::icon(CallIcons::Kind::checkCircle, tulvane::colors::accent)
                            : CallIcons::icon(CallIcons::Kind::emptyCircle, tulvane::colors::mutedText)});
    }
    return entries;
}

} // namespace

// Displays come first, then windows. An entry that DisplayInfo or WindowInfo cannot parse is
// dropped without failing the whole reply. A missing or non-numeric selected id becomes none.
std::optional<FloatingShareTargets> FloatingShareTargets::fromReply(const QVariant &reply)
{
    if (reply.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap map = reply.toMap();
    const QVariant displays = map.value(QStringLiteral("displays"));
    const QVariant windows = map.value(QStringLiteral("windows"));
    if (displays.typeId() != QMetaType::QVariantList || windows.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    FloatingShareTargets targets;
    for (const QVariant &entry : displays.toList()) {
        if (const auto display = DisplayInfo::fromJson(QJsonObject::fromVariantMap(entry.toMap())))
            targets.items.append(*display);
    }
    for (const QVariant &entry : windows.toList()) {
        if (const auto window = WindowInfo::fromJson(QJsonObject::fromVariantMap(entry.toMap())))
            targets.items.append(*window);
    }
    targets.selectedDisplayId = idOf(map.value(QStringLiteral("selectedDisplayId")));
    targets.selectedWindowId = idOf(map.value(QStringLiteral("selectedWindowId")));
    return targets;
}

// A selected window wins over any display. With selectedWindowId 7 and selectedDisplayId 1, only
// window 7 is marked, and display 1 is not. A display counts as selected only while no window id
// is selected.
bool FloatingShareTargets::isSelected(const FloatingShareTarget &target) const
{
    if (const auto *window = std::get_if<WindowInfo>(&target))
        return selectedWindowId == window->id;
    return !selectedWindowId && selectedDisplayId == std::get<DisplayInfo>(target).id;
}

CallControlWindowModel::CallControlWindowModel(Engine &engine, qint64 mainWindowId, QVariantMap initialState,
                                               QObject *parent)
    : QObject(parent)
    , _engine(engine)
    , _mainWindowId(mainWindowId)
    , _snapshot(std::move(initialState))
    , _clock([] { return QDateTime::currentMSecsSinceEpoch(); })
{ }

// Clears the handler only if this window's engine is still this model's engine, so a handler
// installed by another engine for the same window id is left alone.
CallControlWindowModel::~CallControlWindowModel()
{
    if (MultiWindowPlugin::instance().engine(_engine.windowId()) == &_engine)
        MultiWindowPlugin::instance().setMethodHandler(_engine.windowId(), {});
}

// Size goes out first. Once the inbox is installed, the initial snapshot's sockets open, whether
// or not the window is shown.
void CallControlWindowModel::start()
{
    announceSize();
    QPointer<CallControlWindowModel> self(this);
    MultiWindowPlugin::instance().setMethodHandler(
        _engine.windowId(), [self](qint64, const MethodCall &call, MethodChannel::ResultCallback reply) {
            // The handler can outlive the model, so a call that arrives after destruction still
            // gets a success reply rather than no reply.
            if (!self) {
                reply(MethodResult::success());
                return;
            }
            reply(self->handleCall(call));
        });
    syncSockets();
}

// Only numeric, non-null, non-string values are sent, each scaled by 0.8. For example, windowWidth
// 400 becomes width 320.0, and a missing windowHeight sends no height at all.
void CallControlWindowModel::announceSize()
{
    QVariantMap announcement {{QStringLiteral("kind"), QStringLiteral("call_control")}};
    // Sent as doubles: the host takes integers for no size at all.
    for (const auto &[key, wire] :
         {std::pair {"windowWidth", "width"}, std::pair {"windowHeight", "height"}}) {
        const QVariant value = _snapshot.value(QLatin1String(key));
        if (value.canConvert<double>() && !value.isNull() && value.typeId() != QMetaType::QString)
            announcement.insert(QLatin1String(wire), 0.8 * value.toDouble());
    }
    MethodChannel(kSizingChannel, _engine.appMessenger())
        .invokeMethod(QStringLiteral("announceKind"), announcement);
}

QString CallControlWindowModel::title() const
{
    const QVariant value = _snapshot.value(QStringLiteral("title"));
    return value.typeId() == QMetaType::QString ? value.toString() : QStringLiteral("Chamada");
}

QString CallControlWindowModel::peerName() const
{
    const QVariant value = _snapshot.value(QStringLiteral("peerName"));
    return value.typeId() == QMetaType::QString ? value.toString() : QStringLiteral("Chamada");
}

bool CallControlWindowModel::isScreenSharing() const
{
    return _snapshot.value(QStringLiteral("isScreenSharing")).toBool();
}

// Needs both isCameraOn and a valid cameraPushPort. A camera that is on with a bad port gives
// none.
std::optional<quint16> CallControlWindowModel::ownCameraPort() const
{
    if (!_snapshot.value(QStringLiteral("isCameraOn")).toBool())
        return std::nullopt;
    return portOf(_snapshot.value(QStringLiteral("cameraPushPort")));
}

QString CallControlWindowModel::ownCameraFailure() const
{
    if (_snapshot.value(QStringLiteral("isCameraOn")).toBool())
        return {};
    const QVariant value = _snapshot.value(QStringLiteral("cameraFailure"));
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

// Unknown methods are accepted and ignored with a success reply. Only syncState, remoteStroke and
// showNotice check their argument type.
MethodResult CallControlWindowModel::handleCall(const MethodCall &call)
{
    const QString &method = call.method;
    if (method == QLatin1String("syncState")) {
        if (call.arguments.typeId() != QMetaType::QVariantMap)
            return MethodResult::error(QStringLiteral("bad-arguments"),
                                       QStringLiteral("syncState: not a map"));
        // The snapshot is replaced whole, not merged, so any key the main window leaves out
        // reverts to its fallback, such as title().
        _snapshot = call.arguments.toMap();
        ++_snapshotRevision;
        // Sockets first: the views read them when told of the change.
        syncSockets();
        Q_EMIT changed();
    } else if (method == QLatin1String("remoteStroke")) {
        if (call.arguments.typeId() != QMetaType::QVariantMap)
            return MethodResult::error(QStringLiteral("bad-arguments"),
                                       QStringLiteral("remoteStroke: not a map"));
        // The stroke is timestamped with the injectable clock, so tests can fix its time through
        // setClock().
        _strokes.append(LaserStroke::fromVariantMap(call.arguments.toMap(), _clock()));
        Q_EMIT changed();
    } else if (method == QLatin1String("presenterCameraLayout")) {
        // A non-map argument reads as overlayOnScreen false.
        _overlayOnScreen = call.arguments.toMap().value(QStringLiteral("overlayOnScreen")).toBool();
        Q_EMIT changed();
    } else if (method == QLatin1String("showNotice")) {
        if (call.arguments.typeId() != QMetaType::QString)
            return MethodResult::error(QStringLiteral("bad-arguments"),
                                       QStringLiteral("showNotice: not a text"));
        Q_EMIT noticeRequested(call.arguments.toString());
    } else if (method == QLatin1String("stopAllMedia")) {
        // Replaces the snapshot with every port nulled. The syncSockets() call below therefore
        // closes the screen, camera and all group sockets. Other keys such as title fall back to
        // their defaults.
        _snapshot = {{QStringLiteral("isCameraOn"), false},
                     {QStringLiteral("cameraPushPort"), QVariant()},
                     {QStringLiteral("remoteCameraPort"), QVariant()},
                     {QStringLiteral("remoteScreenPort"), QVariant()},
                     {QStringLiteral("groupParticipants"), QVariant()}};
        ++_snapshotRevision;
        syncSockets();
        Q_EMIT changed();
    }
    return MethodResult::success();
}

void CallControlWindowModel::send(const QString &method, const QVariant &arguments)
{
    // Replies and failures of actions are not reported: the main window may be gone.
    MultiWindowPlugin::instance().invokeMethod(_engine.windowId(), _mainWindowId, method, arguments);
}

void CallControlWindowModel::toggleMic()
{
    send(QStringLiteral("toggleMic"));
}

void CallControlWindowModel::toggleCameraVideo()
{
    send(QStringLiteral("toggleCameraVideo"));
}

void CallControlWindowModel::hangup()
{
    send(QStringLiteral("hangup"));
}

void CallControlWindowModel::toggleHuddleRecording()
{
    send(QStringLiteral("toggleHuddleRecording"));
}

void CallControlWindowModel::expandScreenView()
{
    send(QStringLiteral("expandScreenView"));
}

// The stroke appears locally before the main window hears of it, and no reply is awaited.
void CallControlWindowModel::finishStroke(const LaserStroke &stroke)
{
    _strokes.append(stroke);
    Q_EMIT changed();
    send(QStringLiteral("drawStroke"), stroke.toVariantMap());
}

void CallControlWindowModel::toggleCameraLayout()
{
    _overlayOnScreen = !_overlayOnScreen;
    Q_EMIT changed();
    // A viewer's choice stays local; the presenter's travels to the viewers.
    if (isScreenSharing())
        send(QStringLiteral("setPresenterCameraLayout"),
             QVariantMap {{QStringLiteral("overlayOnScreen"), _overlayOnScreen}});
}

void CallControlWindowModel::setLaserEnabled(bool enabled)
{
    _laserEnabled = enabled;
    Q_EMIT changed();
}

void CallControlWindowModel::setLaserColor(quint32 argb)
{
    _laserColor = argb;
    Q_EMIT changed();
}

void CallControlWindowModel::clearStrokes()
{
    _strokes.clear();
    Q_EMIT changed();
}

void CallControlWindowModel::toggleStats()
{
    _showStats = !_showStats;
    Q_EMIT changed();
}

void CallControlWindowModel::toggleOwnCameraSide()
{
    _ownCameraOnLeft = !_ownCameraOnLeft;
    Q_EMIT changed();
}

// While sharing, pressing the button just asks the main window to toggle the share off; no targets
// are listed.
QCoro::Task<void> CallControlWindowModel::handleScreenSharePressed(QWidget *anchor)
{
    if (isScreenSharing()) {
        send(QString::fromLatin1("toggleScreenShare"));
        co_return;
    }
    QPointer<CallControlWindowModel> self(this);
    QPointer<QWidget> anchorGuard(anchor);
    const qint64 from = _engine.windowId();
    const qint64 to = _mainWindowId;
    const MethodResult reply = co_await awaitWindowCall(from, to, QString::fromLatin1("listShareTargets"));
    // The anchor is checked as well as the model, because the picker menu needs the widget to
    // attach to.
    if (!self || !anchorGuard || !reply.isSuccess())
        co_return;
    const std::optional<FloatingShareTargets> targets = FloatingShareTargets::fromReply(reply.value);
    // An empty target list ends the flow without showing a menu.
    if (!targets || targets->items.isEmpty())
        co_return;
    const std::optional<int> chosen = co_await showDevicePickerMenu(anchor, pickerEntries(*targets));
    if (!self || !chosen)
        co_return;
    // The index from the picker maps straight back into items, because pickerEntries keeps their
    // order. The reply of "startScreenShareWithTarget" is not checked.
    const QVariantMap arguments = shareArguments(targets->items.at(*chosen));
    co_await awaitWindowCall(from, to, QString::fromLatin1("startScreenShareWithTarget"), arguments);
}

// The socket is parented to the model, so it is destroyed with the model if no sync removes it
// first.
RemoteScreenSocket *CallControlWindowModel::openSocket(quint16 port, QObject *parent)
{
    auto *socket = new RemoteScreenSocket(parent);
    // Not awaited: a later snapshot may dispose of the socket while it connects.
    socket->connectToPort(port);
    return socket;
}

// Runs after every snapshot change and once at start. Each part compares against the port it last
// opened, so a repeated snapshot costs nothing.
void CallControlWindowModel::syncSockets()
{
    syncScreenSocket();
    syncCameraSocket();
    syncGroupCameraSockets();
}

// An unchanged port keeps the live socket. A changed one deletes the old socket before opening the
// new one, and a port of none just closes it.
void CallControlWindowModel::syncScreenSocket()
{
    const std::optional<quint16> port = portOf(_snapshot.value(QStringLiteral("remoteScreenPort")));
    if (port == _screenPort)
        return;
    // Deleting a null QPointer target is a no-op, which covers the first sync and the no-socket
    // case.
    delete _screenSocket.data();
    _screenPort = port;
    if (port)
        _screenSocket = openSocket(*port, this);
}

void CallControlWindowModel::syncCameraSocket()
{
    const std::optional<quint16> port = portOf(_snapshot.value(QStringLiteral("remoteCameraPort")));
    if (port == _cameraPort)
        return;
    logLine("CallControlWindow",
            QStringLiteral("remoteCameraPort changed: %1 -> %2").arg(portText(_cameraPort), portText(port)));
    delete _cameraSocket.data();
    _cameraPort = port;
    if (port)
        _cameraSocket = openSocket(*port, this);
}

// First builds the wanted user-to-port map, then closes sockets of users no longer wanted, then
// opens sockets for new users.
void CallControlWindowModel::syncGroupCameraSockets()
{
    QHash<QString, quint16> wanted;
    const QVariant participants = _snapshot.value(QStringLiteral("groupParticipants"));
    for (const QVariant &entry : participants.toList()) {
        const QVariantMap participant = entry.toMap();
        const auto port = portOf(participant.value(QStringLiteral("cameraPort")));
        const QVariant id = participant.value(QStringLiteral("userId"));
        // A non-string userId is keyed as an empty string. When two participants share a key, the
        // later one's port replaces the earlier one in wanted.
        if (port)
            wanted.insert(id.typeId() == QMetaType::QString ? id.toString() : QString(), *port);
    }
    for (auto it = _groupSockets.begin(); it != _groupSockets.end();) {
        if (wanted.contains(it.key())) {
            ++it;
            continue;
        }
        delete it->socket.data();
        it = _groupSockets.erase(it);
    }
    // A participant that keeps a socket keeps it even when its port changed: it is replaced only
    // after a snapshot without it.
    for (auto it = wanted.cbegin(); it != wanted.cend(); ++it) {
        if (!_groupSockets.contains(it.key()))
            _groupSockets.insert(it.key(), {openSocket(it.value(), this), it.value()});
    }
}

// Reports the ports sockets were opened for, which can differ from the snapshot's current ports
// (see the note above the last loop).
QHash<QString, quint16> CallControlWindowModel::groupCameraPorts() const
{
    QHash<QString, quint16> ports;
    for (auto it = _groupSockets.cbegin(); it != _groupSockets.cend(); ++it)
        ports.insert(it.key(), it->port);
    return ports;
}

// An unknown user id yields a default entry whose socket pointer is null.
RemoteScreenSocket *CallControlWindowModel::groupCameraSocket(const QString &userId) const
{
    return _groupSockets.value(userId).socket;
}

} // namespace vesk
