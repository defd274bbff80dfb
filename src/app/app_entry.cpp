/*
 * Chooses, once per window, which application to start from the engine's launch argument, after
 * the per-process and per-window logging set-up. runAppEntry parses the argument: an empty one,
 * one that is not a JSON object, or one with an unknown kind starts the main application. Each
 * known kind goes to its start function instead. Each start function constructs its app object on
 * the engine and returns 0, or 1 when the launch data cannot be read.
 */
#include "app_entry.h"

#include "core/app_paths.h"
#include "core/constants/app_constants.h"
#include "core/debug_line_hook.h"
#include "core/diagnostic_log_sink.h"
#include "core/log.h"
#include "core/preferences_store.h"
#include "core/process_setup.h"
#include "core/services/desktop_notifier.h"
#include "core/services/tray_service.h"
#include "corvanek_zorp_app.h"
#include "features/chat/presentation/windows/call_control_window_app.h"
#include "features/chat/presentation/windows/presenter_overlay_window_app.h"
#include "features/chat/presentation/windows/remote_screen_window_app.h"
#include "features/family/data/family_local_data_source.h"
#include "features/family/data/family_repository_impl.h"
#include "launch_argument.h"
#include "runtime/engine.h"

namespace vesk {

namespace {

int startCallControlWindow(Engine &engine, const QJsonObject &argument)
{
    const auto launch = CallControlWindowApp::readLaunch(argument);
    // readLaunch gives an empty result when the argument cannot be used; returning 1 makes the
    // plug-in drop the window instead of opening one with nothing in it.
    if (!launch) {
        logLine("AppEntry",
                QStringLiteral("window %1: call-control launch argument unusable; closing the window")
                    .arg(engine.windowId()));
        return 1;
    }
    new CallControlWindowApp(engine, launch->mainWindowId, launch->initialState);
    return 0;
}

int startRemoteScreenWindow(Engine &engine, const QJsonObject &argument)
{
    auto launch = RemoteScreenWindowApp::readLaunch(argument);
    if (!launch) {
        logLine("AppEntry",
                QStringLiteral("window %1: remote-screen launch argument unusable; closing the window")
                    .arg(engine.windowId()));
        return 1;
    }
    new RemoteScreenWindowApp(engine, std::move(*launch));
    return 0;
}

int startPresenterOverlayWindow(Engine &engine, const QJsonObject &argument)
{
    // Unlike the other two secondary windows, the overlay's launch is not checked here, so this
    // start always returns 0.
    new PresenterOverlayWindowApp(engine, PresenterOverlayWindowApp::readLaunch(argument));
    return 0;
}

int startMainApplication(Engine &engine)
{
    AppConstants::loadPackageInfo();
    logLine("AppEntry",
            QStringLiteral("window %1: starting Corvanek Vesk %2")
                .arg(engine.windowId())
                .arg(AppConstants::runningVersion()));
    // Notifications and the tray: a failed set-up is a log line and the window opens without it.
    auto *notifier = new DesktopNotifier(QDBusConnection::sessionBus(), &engine);
    auto *tray = new TrayService(engine.appMessenger(), &engine);
    // The tray's icon and menu wait until the window is shown: reading the icon wakes Qt's image
    // plug-ins, and the first frame needs neither.
    QObject::connect(
        &engine, &Engine::frameDrawn, tray,
        [tray, notifier] {
            tray->init();
            notifier->setFallbackTray(tray->trayIcon());
        },
        Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
    auto preferences = PreferencesStore::open(AppPaths::preferencesFile());
    // The store and the repository each keep a reference into the object made before them; moving
    // the unique_ptrs into the app keeps each pointee at its heap address, so those references
    // stay valid.
    auto familyStore = std::make_unique<FamilyLocalDataSource>(*preferences);
    auto familyRepository = std::make_unique<FamilyRepositoryImpl>(*familyStore);
    AppOptions options;
    options.services.tray = tray;
    options.services.notifier = notifier;
    new CorvanekZorpApp(engine, std::move(preferences), std::move(familyStore), std::move(familyRepository),
                        std::move(options));
    return 0;
}

} // namespace

int runAppEntry(Engine &engine)
{
    const QString &argument = engine.launchArgument();
    const bool firstSetup = ProcessSetup::installOnce();

    DiagnosticLogSink &sink = DiagnosticLogSink::instance();
    // True only when the argument is empty, which is the main window's launch.
    sink.ensureOpen(argument.isEmpty());
    DebugLineHook::install(sink);
    // installOnce reports whether this call did the process-wide set-up, so the translation
    // warning is logged once per process rather than once per window.
    if (firstSetup && !ProcessSetup::qtTranslationsLoaded())
        logLine("AppEntry", QStringLiteral("Qt's pt_BR translations (qtbase_pt_BR) could not be loaded"));

    const LaunchArgument launch = LaunchArgument::parse(argument);
    // An empty argument goes straight to the main application; any argument other than a JSON
    // object with a known kind ends up there too, after a log line.
    if (launch.form == LaunchArgument::Form::empty)
        return startMainApplication(engine);
    if (launch.form == LaunchArgument::Form::notObject) {
        logLine("AppEntry",
                QStringLiteral("window %1: launch argument is not a JSON object; starting the "
                               "main application")
                    .arg(engine.windowId()));
        return startMainApplication(engine);
    }
    const QString &kind = launch.kind;
    if (kind == QLatin1String("call_control"))
        return startCallControlWindow(engine, launch.object);
    if (kind == QLatin1String("remote_screen"))
        return startRemoteScreenWindow(engine, launch.object);
    if (kind == QLatin1String("presenter_overlay"))
        return startPresenterOverlayWindow(engine, launch.object);
    logLine("AppEntry",
            QStringLiteral("window %1: kind \"%2\" is none of the secondary windows; starting the "
                           "main application")
                .arg(engine.windowId())
                .arg(kind));
    return startMainApplication(engine);
}

} // namespace vesk
