#pragma once

#include "core/provider_scope.h"

#include <QUrl>
#include <memory>

namespace vesk {

class AuthCubit;
class AuthRepositoryImpl;
class DataProtector;
class FamilyCubit;
class FamilyRepository;
class HttpClient;
class PreferencesStore;
class SosCubit;

// Where the main window's services talk to and how the session file is sealed.
struct AppServices
{
    QUrl accountServer;
    QUrl chatServer;
    // Seals the session file; none means the desktop's secret service.
    std::shared_ptr<DataProtector> sessionProtector;

    // The addresses compiled into this build, sealed by the secret service.
    static AppServices fromBuild();
};

// The main window's scope: one HTTP client and one account-server repository, and the sign-in, family
// and SOS holders over them, each made on its first read. Screens are handed the scope and never
// create a holder of their own.
class AppScope : public ProviderScope
{
public:
    AppScope(PreferencesStore &preferences, FamilyRepository &familyRepository, AppServices services);
    ~AppScope();

    PreferencesStore &preferences() const { return _preferences; }
    const AppServices &services() const { return _services; }

    HttpClient &httpClient();
    AuthRepositoryImpl &authRepository();
    // Restores the stored session as soon as it exists.
    AuthCubit &authCubit();
    // Loads the family data as soon as it exists.
    FamilyCubit &familyCubit();
    SosCubit &sosCubit();

private:
    PreferencesStore &_preferences;
    FamilyRepository &_familyRepository;
    AppServices _services;
};

} // namespace vesk
