#pragma once

#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

class QSystemTrayIcon;

namespace vesk {

// The desktop's notifications: the freedesktop notification service on the session bus where one
// answers, else the tray icon's balloon, else a log line. Each notification is known by a key of the
// caller's, so the caller can withdraw it (the ring ends, the notification goes).
class DesktopNotifier : public QObject
{
    Q_OBJECT

public:
    static constexpr const char *kAppName = "Corvanek Vesk";

    explicit DesktopNotifier(QDBusConnection bus = QDBusConnection::sessionBus(), QObject *parent = nullptr);
    ~DesktopNotifier() override;

    // Where the balloon goes when no notification service answers.
    void setFallbackTray(QSystemTrayIcon *tray);

    // `title` is plain text; the body is ours (services may read it as markup). No actions.
    void notify(const QString &key, const QString &title, const QString &body);
    void withdraw(const QString &key);

Q_SIGNALS:
    // Where the last notification went: "service", "tray" or "log".
    void delivered(const QString &key, const QString &route);

private:
    void fallBack(const QString &key, const QString &title, const QString &body, const QString &why);

    QDBusConnection _bus;
    QPointer<QSystemTrayIcon> _tray;
    // The service's id of each shown notification, and the keys withdrawn before their id came.
    QHash<QString, uint> _ids;
    QSet<QString> _pending;
    QSet<QString> _withdrawnEarly;
};

} // namespace vesk
