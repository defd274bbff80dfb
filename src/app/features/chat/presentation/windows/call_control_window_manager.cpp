/*
 * Runs on the main window's side of the call-control window. It creates the second window from a
 * JSON launch argument carrying the snapshot, then sends it state, strokes, layout and notices by
 * method calls, and answers the calls that window makes back. Those calls arrive through a route
 * added to the main window's inbox on the first show, and only calls from the current window id
 * are taken. The window id is cleared when that window closes, so the next show creates a new one.
 * show and hide record the wanted visibility whether or not a window exists.
 */
#include "call_control_window_manager.h"

#include "core/log.h"
#include "main_window_inbox.h"
#include "runtime/multi_window.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace vesk {

namespace {

// Waits for the share-target list, then replies once, either with the map or with a share-targets
// error carrying the failure text.
QCoro::Task<void> answerShareTargets(std::function<QCoro::Task<Outcome<QVariantMap>>()> list,
                                     std::function<void(const MethodResult &)> reply)
{
    const Outcome<QVariantMap> targets = co_await list();
    if (targets.ok())
        reply(MethodResult::success(targets.value()));
    else
        reply(MethodResult::error(QString::fromLatin1("share-targets"), targets.error()));
}

MethodResult badArguments(const QString &method)
{
    return MethodResult::error(QStringLiteral("bad-arguments"),
                               QStringLiteral("%1: arguments of the wrong shape").arg(method));
}

} // namespace

CallControlWindowManager::CallControlWindowManager(qint64 mainWindowId, Actions actions, QObject *parent)
    : QObject(parent)
    , _mainWindowId(mainWindowId)
    , _actions(std::move(actions))
{
    connect(&MultiWindowPlugin::instance(), &MultiWindowPlugin::windowClosed, this, [this](qint64 closed) {
        // Only the window this manager made is forgotten; closing any other window leaves the id.
        if (_windowId == closed)
            _windowId.reset();
    });
}

QString CallControlWindowManager::launchArgument(qint64 mainWindowId, const QVariantMap &initialState)
{
    QJsonObject argument;
    argument.insert(QStringLiteral("kind"), QStringLiteral("call_control"));
    // The id is sent as text, which readLaunch on the window side parses back into a 64-bit
    // number.
    argument.insert(QStringLiteral("mainWindowId"), QString::number(mainWindowId));
    argument.insert(QStringLiteral("initialState"), QJsonObject::fromVariantMap(initialState));
    return QString::fromUtf8(QJsonDocument(argument).toJson(QJsonDocument::Compact));
}

void CallControlWindowManager::ensureInbox()
{
    if (_inboxReady)
        return;
    // The flag is set before the route is added, so each manager adds its route only once.
    _inboxReady = true;
    MainWindowInbox::forWindow(_mainWindowId)
        .addRoute(this, [this](qint64 from, const MethodCall &call, MainWindowInbox::Reply reply) {
            return route(from, call.method, call.arguments, std::move(reply));
        });
}

bool CallControlWindowManager::route(qint64 from, const QString &method, const QVariant &arguments,
                                     std::function<void(const MethodResult &)> reply)
{
    // Returning false leaves the call to other routes: calls from other windows, or any call
    // before a window exists.
    if (!_windowId || from != *_windowId)
        return false;
    // The parameterless methods share one path: the pointer picks the action, the call is
    // acknowledged, and an empty action is skipped.
    const std::function<void()> *simple = nullptr;
    if (method == QLatin1String("toggleMic"))
        simple = &_actions.toggleMic;
    else if (method == QLatin1String("toggleScreenShare"))
        simple = &_actions.toggleScreenShare;
    else if (method == QLatin1String("toggleCameraVideo"))
        simple = &_actions.toggleCameraVideo;
    else if (method == QLatin1String("hangup"))
        simple = &_actions.hangup;
    else if (method == QLatin1String("toggleHuddleRecording"))
        simple = &_actions.toggleHuddleRecording;
    else if (method == QLatin1String("expandScreenView"))
        simple = &_actions.expandScreenView;
    if (simple) {
        // The reply goes out before the action runs, so the caller is answered whatever the action
        // then does.
        reply(MethodResult::success());
        if (*simple)
            (*simple)();
        return true;
    }
    if (method == QLatin1String("drawStroke")) {
        if (arguments.typeId() != QMetaType::QVariantMap) {
            reply(badArguments(method));
            return true;
        }
        reply(MethodResult::success());
        if (_actions.drawStroke)
            _actions.drawStroke(arguments.toMap());
        return true;
    }
    if (method == QLatin1String("setPresenterCameraLayout")) {
        // A missing or null argument is accepted and reads as overlayOnScreen false; only a
        // non-map value is refused.
        if (arguments.isValid() && !arguments.isNull() && arguments.typeId() != QMetaType::QVariantMap) {
            reply(badArguments(method));
            return true;
        }
        reply(MethodResult::success());
        if (_actions.setPresenterCameraLayout)
            _actions.setPresenterCameraLayout(
                arguments.toMap().value(QStringLiteral("overlayOnScreen")).toBool());
        return true;
    }
    if (method == QLatin1String("listShareTargets")) {
        // For a non-empty list action, the reply is sent later by the coroutine; returning true
        // here only claims the call.
        if (!_actions.listShareTargets)
            reply(MethodResult::error(QStringLiteral("share-targets"), QStringLiteral("no share targets")));
        else
            answerShareTargets(_actions.listShareTargets, std::move(reply));
        return true;
    }
    if (method == QLatin1String("startScreenShareWithTarget")) {
        const QVariantMap map = arguments.toMap();
        // Kind must be a text and info a map before the action receives them.
        if (arguments.typeId() != QMetaType::QVariantMap
            || map.value(QStringLiteral("kind")).typeId() != QMetaType::QString
            || map.value(QStringLiteral("info")).typeId() != QMetaType::QVariantMap) {
            reply(badArguments(method));
            return true;
        }
        reply(MethodResult::success());
        if (_actions.startScreenShareWithTarget)
            _actions.startScreenShareWithTarget(map.value(QStringLiteral("kind")).toString(),
                                                map.value(QStringLiteral("info")).toMap());
        return true;
    }
    return false;
}

void CallControlWindowManager::show(const QVariantMap &snapshot)
{
    _wantedVisible = true;
    ensureInbox();
    if (!_windowId) {
        // The window's app runs before create() returns: no creation is ever pending.
        const auto created = WindowController::create(launchArgument(_mainWindowId, snapshot));
        if (!created) {
            // Not kept: the next show tries again.
            logLine("CallControlWindowManager",
                    QStringLiteral("the call-control window could not be created"));
            return;
        }
        // The launch argument already carries the snapshot, so no state push follows creation.
        _windowId = created->windowId();
        if (_wantedVisible)
            created->show();
        else
            created->hide();
        return;
    }
    // An existing window gets the new snapshot as syncState and is then shown.
    pushState(snapshot);
    if (_wantedVisible)
        WindowController(*_windowId).show();
}

void CallControlWindowManager::invoke(const QString &method, const QVariant &arguments)
{
    // Calls are dropped while no window exists.
    if (_windowId)
        MultiWindowPlugin::instance().invokeMethod(_mainWindowId, *_windowId, method, arguments);
}

void CallControlWindowManager::pushState(const QVariantMap &snapshot)
{
    invoke(QStringLiteral("syncState"), snapshot);
}

void CallControlWindowManager::hide()
{
    _wantedVisible = false;
    if (!_windowId)
        return;
    // The window is told to stop all media before it is hidden; the window id is kept, so a later
    // show reuses the same window.
    invoke(QStringLiteral("stopAllMedia"));
    WindowController(*_windowId).hide();
}

void CallControlWindowManager::pushAnnotation(const QVariantMap &stroke)
{
    invoke(QStringLiteral("remoteStroke"), stroke);
}

void CallControlWindowManager::pushPresenterCameraLayout(bool overlayOnScreen)
{
    invoke(QStringLiteral("presenterCameraLayout"),
           QVariantMap {{QStringLiteral("overlayOnScreen"), overlayOnScreen}});
}

bool CallControlWindowManager::pushNotice(const QString &text)
{
    // False tells the caller the notice was not sent: there is no window, or the window is meant
    // to be hidden.
    if (!_windowId || !_wantedVisible)
        return false;
    invoke(QStringLiteral("showNotice"), text);
    return true;
}

} // namespace vesk
