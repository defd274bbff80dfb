#pragma once

#include <QObject>
#include <QString>
#include <memory>

class QMenu;
class QSystemTrayIcon;

namespace vesk {

class BinaryMessenger;
class MethodChannel;

// The main window's tray icon and its two calls to the host on "corvanek_zorp/window_control":
// "show" (a left click, an incoming call or invitation) and "quit" (the menu's "Sair"). The host's
// answer is never needed: a failed call is a log line.
class TrayService : public QObject
{
    Q_OBJECT

public:
    static constexpr const char *kChannel = "corvanek_zorp/window_control";

    explicit TrayService(BinaryMessenger *messenger, QObject *parent = nullptr);
    ~TrayService() override;

    // data/assets/images/tray_icon.png beside the running program.
    static QString installedIcon();

    // Listens to the icon, then sets its image, tooltip and menu and shows it. Without a tray or the
    // image the rest is skipped, with a log line; nothing fails.
    void init(const QString &iconPath = installedIcon());

    void show();
    void quit();

    // The icon (made by init), for the notifier's balloons.
    QSystemTrayIcon *trayIcon() const { return _icon; }
    QMenu *menu() const { return _menu.get(); }

private:
    void invoke(const QString &method, const QString &errorPrefix);

    std::unique_ptr<MethodChannel> _channel;
    QSystemTrayIcon *_icon = nullptr;
    std::unique_ptr<QMenu> _menu;
};

} // namespace vesk
