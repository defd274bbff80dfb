#pragma once

#include <QPointer>
#include <QString>

namespace vesk {

class DesktopNotifier;
class RingtonePlayer;
class TrayService;

// What a ringing call does to the desktop: the looping ringtone (also the caller's dial tone), the
// notification of an incoming call or invitation, and the request to raise the main window. Each
// service may be absent (tests, secondary set-ups); then that part is skipped.
class CallAlerts
{
public:
    CallAlerts(RingtonePlayer *ringtone, DesktopNotifier *notifier, TrayService *tray);

    // Rings and notifies "Chamada de <name>".
    void startRinging(const QString &name);
    void startDialing();
    // Ends the ring or dial tone and withdraws the notification.
    void stop();
    void showWindow();

private:
    QPointer<RingtonePlayer> _ringtone;
    QPointer<DesktopNotifier> _notifier;
    QPointer<TrayService> _tray;
    QString _notificationKey;
};

} // namespace vesk
