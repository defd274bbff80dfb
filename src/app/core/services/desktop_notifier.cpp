/*
 * Shows notifications through the freedesktop notification service over the given bus,
 * asynchronously, falling back to the tray balloon and then to a log line. Three collections
 * follow each key: `_pending` holds keys whose Notify call has not answered, `_withdrawnEarly`
 * those withdrawn while pending, and `_ids` the service's id of each shown one. `notify` first
 * withdraws the key's earlier notification, and every route ends by emitting `delivered`.
 */
#include "desktop_notifier.h"

#include "core/log.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QSystemTrayIcon>
#include <QVariantMap>

namespace vesk {

namespace {

const char *const kNotifierLog = "DesktopNotifier";
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

QDBusMessage call(const QString &method)
{
    return QDBusMessage::createMethodCall(kService, kPath, kService, method);
}

} // namespace

DesktopNotifier::DesktopNotifier(QDBusConnection bus, QObject *parent)
    : QObject(parent)
    , _bus(std::move(bus))
{
    if (!_bus.isConnected())
        logLine(kNotifierLog, QStringLiteral("localNotifier setup error: ") + _bus.lastError().message());
}

DesktopNotifier::~DesktopNotifier() = default;

void DesktopNotifier::setFallbackTray(QSystemTrayIcon *tray)
{
    _tray = tray;
}

void DesktopNotifier::notify(const QString &key, const QString &title, const QString &body)
{
    withdraw(key);
    if (!_bus.isConnected()) {
        fallBack(key, title, body, QStringLiteral("no session bus"));
        return;
    }
    QDBusMessage message = call(QStringLiteral("Notify"));
    // Notify's arguments in the freedesktop order: app name, replaced id 0 (a new notification),
    // no icon, summary, body, no actions, no hints, timeout -1 (the service's default).
    message << QString::fromLatin1(kAppName) << uint(0) << QString() << title << body << QStringList()
            << QVariantMap() << int(-1);
    _pending.insert(key);
    auto *watcher = new QDBusPendingCallWatcher(_bus.asyncCall(message), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, key, title, body](QDBusPendingCallWatcher *w) {
                w->deleteLater();
                _pending.remove(key);
                const QDBusPendingReply<uint> reply = *w;
                if (reply.isError()) {
                    // Withdrawn before the failure came: nothing is wanted on screen, so no
                    // fallback runs.
                    if (!_withdrawnEarly.remove(key))
                        fallBack(key, title, body, reply.error().message());
                    return;
                }
                // Withdrawn while the call was under way: only now is there an id to close, so it
                // is closed at once and never stored.
                if (_withdrawnEarly.remove(key)) {
                    QDBusMessage close = call(QStringLiteral("CloseNotification"));
                    close << reply.value();
                    _bus.asyncCall(close);
                    return;
                }
                _ids.insert(key, reply.value());
                Q_EMIT delivered(key, QStringLiteral("service"));
            });
}

void DesktopNotifier::withdraw(const QString &key)
{
    // No id exists yet to close; the reply handler closes it once the id arrives.
    if (_pending.contains(key)) {
        _withdrawnEarly.insert(key);
        return;
    }
    const auto id = _ids.find(key);
    if (id == _ids.end())
        return;
    QDBusMessage close = call(QStringLiteral("CloseNotification"));
    close << *id;
    _ids.erase(id);
    _bus.asyncCall(close);
}

void DesktopNotifier::fallBack(const QString &key, const QString &title, const QString &body,
                               const QString &why)
{
    // The balloon needs a tray that is set, visible and able to show messages; otherwise the title
    // goes to the log.
    if (_tray && _tray->isVisible() && QSystemTrayIcon::supportsMessages()) {
        _tray->showMessage(title, body, QSystemTrayIcon::Information);
        Q_EMIT delivered(key, QStringLiteral("tray"));
        return;
    }
    logLine(kNotifierLog, QStringLiteral("Notification not shown (") + why + QStringLiteral("): ") + title);
    Q_EMIT delivered(key, QStringLiteral("log"));
}

} // namespace vesk
