/*
 * Wires the root of the main window. The constructor builds the scope from the owned stores, tells
 * it how to read the window's size, titles the top-level window and guards quitting while messages
 * are unsent. It also reports a full disk when preferences fail to save, and fills the view with
 * the page navigator holding the auth gate. The destructor deletes the screens before it tears the
 * scope down.
 */
#include "corvanek_zorp_app.h"

#include "core/page_navigator.h"
#include "core/preferences_store.h"
#include "features/chat/data/zorp_server_client.h"
#include "features/family/data/family_local_data_source.h"
#include "features/family/data/family_repository_impl.h"
#include "runtime/engine.h"
#include "tulvane/tulvane_overlay.h"
#include "tulvane/tulvane_theme.h"
#include "unsent_quit_guard.h"
#include "zorp_auth_gate.h"

#include <QLocale>
#include <QVBoxLayout>
#include <QWidget>

namespace vesk {

namespace {

// The window's own messenger unless the caller gave one.
AppServices withMessenger(AppServices services, Engine &engine)
{
    // Only an empty messenger is replaced. The services are taken by value, so the caller's copy
    // stays as it was given.
    if (!services.messenger)
        services.messenger = engine.appMessenger();
    return services;
}

} // namespace

// The scope is made from *_preferences and *_familyRepository. Both are declared before _scope, so
// they are already moved in when it is built.
CorvanekZorpApp::CorvanekZorpApp(Engine &engine, std::unique_ptr<PreferencesStore> preferences,
                                 std::unique_ptr<FamilyLocalDataSource> familyStore,
                                 std::unique_ptr<FamilyRepositoryImpl> familyRepository, AppOptions options)
    : QObject(&engine)
    , _preferences(std::move(preferences))
    , _familyStore(std::move(familyStore))
    , _familyRepository(std::move(familyRepository))
    , _scope(std::make_unique<AppScope>(*_preferences, *_familyRepository,
                                        withMessenger(std::move(options.services), engine)))
{
    QWidget *view = engine.view();
    QPointer<QWidget> viewGuard(view);
    // The size is read on each call and becomes nullopt once the view is gone. It is the size of
    // the view's top-level window, not of the view.
    _scope->setMainWindow(engine.windowId(), [viewGuard]() -> std::optional<QSizeF> {
        if (!viewGuard)
            return std::nullopt;
        return QSizeF(viewGuard->window()->size());
    });
    // Only when the view sits inside a separate top-level window does that window get the title
    // and the quit guard.
    if (QWidget *window = engine.topLevelWindow(); window && window != view) {
        window->setWindowTitle(QLatin1String(kTitle));
        AppScope *scope = _scope.get();
        new UnsentQuitGuard(window, view, [scope] {
            // Without a server client in the scope, the guard counts no unsent messages.
            return scope->has<ZorpServerClient>() ? scope->serverClient().unsentMessageCount() : 0;
        });
    }
    // Told once per run of failures: every later change fails the same way until the disk has room.
    connect(_preferences.get(), &PreferencesStore::writeFailed, view, [view](const FileWriteResult &result) {
        // Failures other than a full disk show nothing.
        if (!result.diskFull())
            return;
        tulvane::TulvaneOverlay::of(view).showSnackbar(tulvane::TulvaneNotice(
            result.userMessage(
                QStringLiteral("As últimas alterações das suas preferências ainda não foram salvas.")),
            tulvane::TulvaneNotice::Kind::Failure, 8000));
    });
    view->setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    view->setPalette(tulvane::TulvaneTheme::buildDark().palette());
    view->setAutoFillBackground(true);
    view->setMinimumSize(kMinimumSize);

    auto *layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    _gate = new ZorpAuthGate(*_scope, options.splashDurationMs);
    _home = new PageNavigator(_gate, view);
    _home->setObjectName(QStringLiteral("home"));
    _home->setAutoFillBackground(true);
    layout->addWidget(_home);
}

CorvanekZorpApp::~CorvanekZorpApp()
{
    // Screens read the holders, so they go before the holders are closed.
    delete _home.data();
    _scope->teardown();
}

} // namespace vesk
