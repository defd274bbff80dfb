/*
 * Keeps track of the one presenter overlay window that belongs to a main window, and drives it
 * through the multi-window plugin. On first show, or after the overlay was closed, it creates a
 * window whose launch argument is compact JSON carrying the main window id and the target display,
 * then shows it. On later shows it shows the existing window and sends it "updateDisplay" with the
 * new display. The plugin's windowClosed signal clears the stored window id. Strokes are forwarded
 * as "remoteStroke" only while a window exists.
 */
#include "presenter_overlay_window_manager.h"

#include "core/log.h"
#include "runtime/multi_window.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace vesk {

namespace {

// An absent display becomes JSON null, so the "displayId" key is present in every launch argument.
QJsonValue displayValue(std::optional<qint64> displayId)
{
    return displayId ? QJsonValue(*displayId) : QJsonValue(QJsonValue::Null);
}

} // namespace

// The connection lives as long as this object, so a closed overlay is forgotten and the next
// show() creates a new one.
PresenterOverlayWindowManager::PresenterOverlayWindowManager(qint64 mainWindowId, QObject *parent)
    : QObject(parent)
    , _mainWindowId(mainWindowId)
{
    connect(&MultiWindowPlugin::instance(), &MultiWindowPlugin::windowClosed, this, [this](qint64 closed) {
        if (_windowId == closed)
            _windowId.reset();
    });
}

QString PresenterOverlayWindowManager::launchArgument(qint64 mainWindowId, std::optional<qint64> displayId)
{
    QJsonObject argument;
    argument.insert(QStringLiteral("kind"), QStringLiteral("presenter_overlay"));
    // Written as decimal text because a JSON number is held as a double, which cannot carry every
    // qint64 exactly.
    argument.insert(QStringLiteral("mainWindowId"), QString::number(mainWindowId));
    argument.insert(QStringLiteral("displayId"), displayValue(displayId));
    argument.insert(QStringLiteral("displayIndex"), QJsonValue(QJsonValue::Null));
    return QString::fromUtf8(QJsonDocument(argument).toJson(QJsonDocument::Compact));
}

void PresenterOverlayWindowManager::show(std::optional<qint64> displayId)
{
    // Recorded before creation is tried, so wantedVisible() stays true even when the window could
    // not be made.
    _wantedVisible = true;
    if (!_windowId) {
        const auto created = WindowController::create(launchArgument(_mainWindowId, displayId));
        if (!created) {
            logLine("PresenterOverlayWindowManager",
                    QStringLiteral("the presenter overlay could not be created"));
            return;
        }
        _windowId = created->windowId();
        created->show();
        return;
    }
    // An existing overlay only receives the new display; the launch argument is never sent again.
    WindowController(*_windowId).show();
    MultiWindowPlugin::instance().invokeMethod(
        _mainWindowId, *_windowId, QStringLiteral("updateDisplay"),
        QVariantMap {{QStringLiteral("displayId"), displayId ? QVariant(*displayId) : QVariant()},
                     {QStringLiteral("displayIndex"), QVariant()}});
}

void PresenterOverlayWindowManager::hide()
{
    // Cleared even when there is no window, so a later closed-and-recreated overlay does not count
    // as wanted.
    _wantedVisible = false;
    if (_windowId)
        WindowController(*_windowId).hide();
}

void PresenterOverlayWindowManager::pushAnnotation(const QVariantMap &stroke)
{
    // Strokes that arrive while no overlay exists are dropped, not queued.
    if (_windowId)
        MultiWindowPlugin::instance().invokeMethod(_mainWindowId, *_windowId, QStringLiteral("remoteStroke"),
                                                   stroke);
}

} // namespace vesk
