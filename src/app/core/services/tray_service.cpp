/*
 * Puts the application's icon in the system tray and forwards its left click and menu choices to
 * the host as "show" and "quit" calls on a method channel. init creates the icon once; a later
 * call sets the image again and builds a new menu. show and quit both go through invoke, which
 * sends the call and only logs a failed answer.
 */
#include "tray_service.h"

#include "core/log.h"
#include "runtime/method_channel.h"

#include <QCoreApplication>
#include <QIcon>
#include <QImageReader>
#include <QMenu>
#include <QPixmap>
#include <QSystemTrayIcon>

namespace vesk {

namespace {

const char *const kTrayLog = "TrayService";

QString describe(const MethodResult &result)
{
    if (result.isNotImplemented())
        return QStringLiteral("not implemented");
    return result.errorCode + QStringLiteral(": ") + result.errorMessage;
}

} // namespace

TrayService::TrayService(BinaryMessenger *messenger, QObject *parent)
    : QObject(parent)
    , _channel(std::make_unique<MethodChannel>(QString::fromLatin1(kChannel), messenger))
{ }

TrayService::~TrayService() = default;

QString TrayService::installedIcon()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/data/assets/images/tray_icon.png");
}

void TrayService::init(const QString &iconPath)
{
    // The icon and its click connection are made only on the first call, so calling init again
    // does not connect the click twice.
    if (!_icon) {
        _icon = new QSystemTrayIcon(this);
        // A left click raises the window; Qt itself opens the menu on a right click.
        connect(_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::Trigger)
                show();
        });
    }
    // Read as the PNG it is: probing its format would load every image plug-in (and their libraries)
    // into a client that may never show another picture.
    QImageReader reader(iconPath, "png");
    reader.setAutoDetectImageFormat(false);
    const QIcon icon(QPixmap::fromImage(reader.read()));
    // A missing or undecodable file gives a null image, and the icon is then left with no image,
    // tooltip or menu.
    if (icon.isNull() || icon.availableSizes().isEmpty()) {
        logLine(kTrayLog, QStringLiteral("TrayService.init error: cannot read the icon ") + iconPath);
        return;
    }
    _icon->setIcon(icon);
    _icon->setToolTip(QStringLiteral("Corvanek Vesk"));
    // The menu has no QObject parent, so this unique_ptr owns it, and assigning a new one destroys
    // the menu from an earlier init.
    _menu = std::make_unique<QMenu>();
    connect(_menu->addAction(QStringLiteral("Abrir Corvanek Vesk")), &QAction::triggered, this,
            &TrayService::show);
    _menu->addSeparator();
    connect(_menu->addAction(QStringLiteral("Sair")), &QAction::triggered, this, &TrayService::quit);
    _icon->setContextMenu(_menu.get());
    // The menu is already attached when this check fails, so menu() returns it even without a
    // tray.
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        logLine(kTrayLog, QStringLiteral("TrayService.init error: no system tray is available"));
        return;
    }
    _icon->show();
}

void TrayService::show()
{
    invoke(QStringLiteral("show"), QStringLiteral("TrayService._show error: "));
}

void TrayService::quit()
{
    invoke(QStringLiteral("quit"), QStringLiteral("TrayService._quit error: "));
}

void TrayService::invoke(const QString &method, const QString &errorPrefix)
{
    // The callback captures only a copy of the prefix, not this, so it does not refer to the
    // service when the answer arrives.
    _channel->invokeMethod(method, QVariant(), [errorPrefix](const MethodResult &result) {
        if (!result.isSuccess())
            logLine(kTrayLog, errorPrefix + describe(result));
    });
}

} // namespace vesk
