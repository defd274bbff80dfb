/*
 * Drives the desktop side of a ringing call through optional services held by QPointer, so a
 * service that is absent or already destroyed is skipped. At most one call notification is kept:
 * its random key stays until stop withdraws it or the next ring replaces it.
 */
#include "call_alerts.h"

#include "core/services/desktop_notifier.h"
#include "core/services/ringtone_player.h"
#include "core/services/tray_service.h"

#include <QUuid>

namespace vesk {

CallAlerts::CallAlerts(RingtonePlayer *ringtone, DesktopNotifier *notifier, TrayService *tray)
    : _ringtone(ringtone)
    , _notifier(notifier)
    , _tray(tray)
{ }

void CallAlerts::startRinging(const QString &name)
{
    startDialing();
    if (!_notifier)
        return;
    // A repeated ring withdraws the earlier notification before posting a new one under a fresh
    // key.
    if (!_notificationKey.isEmpty())
        _notifier->withdraw(_notificationKey);
    _notificationKey = QUuid::createUuid().toString(QUuid::WithoutBraces);
    _notifier->notify(_notificationKey, QStringLiteral("Chamada de ") + name,
                      QStringLiteral("Toque para atender no Vesk"));
}

void CallAlerts::startDialing()
{
    if (_ringtone)
        _ringtone->play();
}

void CallAlerts::stop()
{
    if (_ringtone)
        _ringtone->stop();
    if (_notifier && !_notificationKey.isEmpty())
        _notifier->withdraw(_notificationKey);
    // The key is cleared even without a notifier, so the next ring never withdraws a stale key.
    _notificationKey.clear();
}

void CallAlerts::showWindow()
{
    if (_tray)
        _tray->show();
}

} // namespace vesk
