/*
 * Keeps track of the one remote-screen viewer opened from the main window and of the frame port it
 * was created for. showForPort needs setMainWindowId first; it registers a route in the main
 * window's inbox once, replaces the viewer when the port changes, and then shows it. That inbox
 * route takes "drawStroke" calls only from the current viewer and hands their map to the stroke
 * callback. pushAnnotation sends strokes the other way as "remoteStroke". When the plugin reports
 * the viewer closed, both the id and the port are cleared.
 */
#include "remote_screen_window_manager.h"

#include "core/log.h"
#include "main_window_inbox.h"
#include "runtime/multi_window.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace vesk {

RemoteScreenWindowManager::RemoteScreenWindowManager(QObject *parent)
    : QObject(parent)
{
    // Clearing the port as well means a closed viewer is never treated as a match for the same
    // port.
    connect(&MultiWindowPlugin::instance(), &MultiWindowPlugin::windowClosed, this, [this](qint64 closed) {
        if (_windowId == closed) {
            _windowId.reset();
            _port.reset();
        }
    });
}

void RemoteScreenWindowManager::setMainWindowId(qint64 mainWindowId)
{
    _mainWindowId = mainWindowId;
}

QString RemoteScreenWindowManager::launchArgument(quint16 port, qint64 mainWindowId, const QString &userName,
                                                  const QString &userId)
{
    QJsonObject argument;
    argument.insert(QStringLiteral("kind"), QStringLiteral("remote_screen"));
    argument.insert(QStringLiteral("port"), qint64(port));
    argument.insert(QStringLiteral("mainWindowId"), QString::number(mainWindowId));
    argument.insert(QStringLiteral("currentUserName"), userName);
    argument.insert(QStringLiteral("currentUserId"), userId);
    return QString::fromUtf8(QJsonDocument(argument).toJson(QJsonDocument::Compact));
}

// Runs at most once, and only after a main window id is set; before then it does nothing and later
// calls try again.
void RemoteScreenWindowManager::ensureInbox()
{
    if (_inboxReady || !_mainWindowId)
        return;
    _inboxReady = true;
    MainWindowInbox::forWindow(*_mainWindowId)
        .addRoute(this, [this](qint64 from, const MethodCall &call, MainWindowInbox::Reply reply) {
            // Returning false leaves the call to other routes, including drawStroke calls from
            // windows other than the current viewer.
            if (!_windowId || from != *_windowId || call.method != QLatin1String("drawStroke"))
                return false;
            if (call.arguments.typeId() != QMetaType::QVariantMap) {
                reply(MethodResult::error(QStringLiteral("bad-arguments"),
                                          QStringLiteral("drawStroke: not a map")));
                return true;
            }
            // The viewer is answered before the callback runs, so a slow or throwing callback
            // cannot hold back the reply.
            reply(MethodResult::success());
            if (_onStroke)
                _onStroke(call.arguments.toMap());
            return true;
        });
}

void RemoteScreenWindowManager::showForPort(quint16 port, const QString &userId, const QString &userName)
{
    if (!_mainWindowId) {
        logLine("RemoteScreenWindowManager", QStringLiteral("no main window to open the remote screen from"));
        return;
    }
    ensureInbox();
    // The id is cleared before close(), so a windowClosed for the old id no longer matches and
    // cannot wipe the replacement.
    if (_windowId && _port != port) {
        // The old window would still hold the ended stream's last picture.
        const qint64 old = *std::exchange(_windowId, std::nullopt);
        WindowController(old).close();
    }
    if (!_windowId) {
        const auto created = WindowController::create(launchArgument(port, *_mainWindowId, userName, userId));
        if (!created) {
            logLine("RemoteScreenWindowManager",
                    QStringLiteral("the remote-screen window could not be created"));
            return;
        }
        _windowId = created->windowId();
        _port = port;
    }
    // The same port reuses the open viewer and just shows it again.
    WindowController(*_windowId).show();
}

void RemoteScreenWindowManager::hide()
{
    if (_windowId)
        WindowController(*_windowId).hide();
}

void RemoteScreenWindowManager::pushAnnotation(const QVariantMap &stroke)
{
    // Strokes need both a viewer and a main window id to send from.
    if (_windowId && _mainWindowId)
        MultiWindowPlugin::instance().invokeMethod(*_mainWindowId, *_windowId, QStringLiteral("remoteStroke"),
                                                   stroke);
}

} // namespace vesk
