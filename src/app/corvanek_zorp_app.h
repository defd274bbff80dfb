#pragma once

#include "app_scope.h"
#include "core/page_navigator.h"
#include "features/auth/presentation/views/zorp_splash_screen.h"
#include "zorp_auth_gate.h"

#include <QObject>
#include <QPointer>
#include <QSize>
#include <memory>

namespace vesk {

class Engine;
class FamilyLocalDataSource;
class FamilyRepositoryImpl;
class PreferencesStore;

// What the root's services talk to, and how long the splash plays.
struct AppOptions
{
    AppServices services = AppServices::fromBuild();
    int splashDurationMs = ZorpSplashScreen::kDurationMs;
};

// The root of the main window: owns the preferences store, the family store and repository the entry
// point made, and the scope of long-lived services and state holders; sets up the frame (title, the
// dark theme, the pt_BR locale) with the authentication gate as the first page. It lives as long as
// the window's engine; tearing it down removes the screens first, then closes the holders newest first.
class CorvanekZorpApp : public QObject
{
    Q_OBJECT

public:
    static constexpr const char *kTitle = "Corvanek Vesk";
    // The smallest window every screen lays out in (the narrow layout from 360 px wide); the window
    // declares it, so the window manager shrinks it no further.
    static constexpr QSize kMinimumSize {360, 600};

    CorvanekZorpApp(Engine &engine, std::unique_ptr<PreferencesStore> preferences,
                    std::unique_ptr<FamilyLocalDataSource> familyStore,
                    std::unique_ptr<FamilyRepositoryImpl> familyRepository, AppOptions options = {});
    ~CorvanekZorpApp() override;

    AppScope &scope() { return *_scope; }
    PreferencesStore &preferences() { return *_preferences; }
    // The page stack whose first page is the gate.
    PageNavigator *home() const { return _home; }
    ZorpAuthGate *gate() const { return _gate; }

private:
    std::unique_ptr<PreferencesStore> _preferences;
    std::unique_ptr<FamilyLocalDataSource> _familyStore;
    std::unique_ptr<FamilyRepositoryImpl> _familyRepository;
    std::unique_ptr<AppScope> _scope;
    QPointer<PageNavigator> _home;
    QPointer<ZorpAuthGate> _gate;
};

} // namespace vesk
