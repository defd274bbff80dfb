/*
 * Builds the application's shared services and cubits for one scope on first request and hands
 * them out. Each accessor gives provide a factory lambda, and each factory first fetches what it
 * depends on through the other accessors. Asking for chatCubit therefore pulls in the HTTP client,
 * the auth repository, the call stack, the server client and the rest in dependency order. The
 * scope keeps references to the preferences store and the family repository, plus its own copy of
 * AppServices. Session storage is not kept: each request constructs a new one.
 */
#include "app_scope.h"

#include "core/build_settings.h"
#include "core/diagnostic_log_sink.h"
#include "core/services/audio_output_channel.h"
#include "core/services/audio_transcription_service.h"
#include "core/services/authenticated_media.h"
#include "core/services/diagnostic_log_service.h"
#include "core/services/http_client.h"
#include "core/services/media_image_cache.h"
#include "core/services/ringtone_player.h"
#include "core/services/secure_session_storage.h"
#include "core/update/update_service.h"
#include "engine/call_bridge.h"
#include "features/auth/data/auth_repository_impl.h"
#include "features/auth/presentation/auth_cubit.h"
#include "features/call/data/call_repository_impl.h"
#include "features/call/presentation/call_cubit.h"
#include "features/chat/data/zorp_server_client.h"
#include "features/chat/presentation/cubit/chat_cubit.h"
#include "features/family/presentation/family_cubit.h"
#include "features/family/presentation/sos_cubit.h"
#include "runtime/multi_window.h"

namespace vesk {

AppServices AppServices::fromBuild()
{
    // Only the two server URLs come from the build; the remaining member is left null.
    return {BuildSettings::accountServerUrl(), BuildSettings::chatServerUrl(), nullptr};
}

QUrl AppServices::defaultDownloadSite()
{
    return BuildSettings::downloadSiteUrl();
}

AppScope::AppScope(PreferencesStore &preferences, FamilyRepository &familyRepository, AppServices services)
    : _preferences(preferences)
    , _familyRepository(familyRepository)
    , _services(std::move(services))
{ }

AppScope::~AppScope()
{
    // The holders read the references above, so they go first.
    teardown();
}

SecureSessionStorage AppScope::sessionStorage() const
{
    // With a protector, the default file path is paired with it; without one, a
    // default-constructed storage is returned. Every call constructs a new value, and nothing here
    // caches it.
    if (_services.sessionProtector)
        return SecureSessionStorage(SecureSessionStorage::defaultFilePath(), _services.sessionProtector);
    return SecureSessionStorage();
}

HttpClient &AppScope::httpClient()
{
    return provide<HttpClient>([this] {
        return std::make_unique<HttpClient>(QList<QUrl> {_services.chatServer, _services.accountServer});
    });
}

AuthenticatedMedia &AppScope::authenticatedMedia()
{
    return provide<AuthenticatedMedia>([this] {
        // Binding the client to a local before make_unique makes sure it is built first, since the
        // order in which function arguments are evaluated is unspecified; the other factories
        // follow the same pattern.
        HttpClient &http = httpClient();
        return std::make_unique<AuthenticatedMedia>(http, sessionStorage(), _services.chatServer);
    });
}

MediaImageCache &AppScope::mediaImageCache()
{
    return provide<MediaImageCache>([this] {
        HttpClient &http = httpClient();
        AuthenticatedMedia &media = authenticatedMedia();
        return std::make_unique<MediaImageCache>(http, media);
    });
}

UpdateService &AppScope::updateService()
{
    return provide<UpdateService>([this] {
        HttpClient &http = httpClient();
        return std::make_unique<UpdateService>(http, _services.update);
    });
}

DiagnosticLogService &AppScope::diagnosticLogService()
{
    return provide<DiagnosticLogService>([this] {
        HttpClient &http = httpClient();
        return std::make_unique<DiagnosticLogService>(http, sessionStorage(), _services.chatServer,
                                                      DiagnosticLogSink::instance());
    });
}

AudioOutputChannel *AppScope::audioOutputChannel()
{
    // With no messenger this returns null and builds nothing, so every caller must handle a null
    // channel.
    if (!_services.messenger)
        return nullptr;
    return &provide<AudioOutputChannel>(
        [this] { return std::make_unique<AudioOutputChannel>(_services.messenger); });
}

AuthRepositoryImpl &AppScope::authRepository()
{
    return provide<AuthRepositoryImpl>([this] {
        HttpClient &http = httpClient();
        return std::make_unique<AuthRepositoryImpl>(http, sessionStorage(), _services.accountServer,
                                                    _services.chatServer);
    });
}

AuthCubit &AppScope::authCubit()
{
    return provide<AuthCubit>([this] {
        AuthRepositoryImpl &repository = authRepository();
        auto cubit = std::make_unique<AuthCubit>(repository);
        // Not awaited: the state follows the restore.
        cubit->checkAuthStatus();
        return cubit;
    });
}

FamilyCubit &AppScope::familyCubit()
{
    return provide<FamilyCubit>([this] {
        auto cubit = std::make_unique<FamilyCubit>(_familyRepository);
        cubit->loadFamilyData();
        return cubit;
    });
}

SosCubit &AppScope::sosCubit()
{
    return provide<SosCubit>(
        [this] { return std::make_unique<SosCubit>(_familyRepository, _services.sosTickMs); });
}

AudioTranscriptionService &AppScope::transcriptionService()
{
    return provide<AudioTranscriptionService>([this] {
        HttpClient &http = httpClient();
        return std::make_unique<AudioTranscriptionService>(http, sessionStorage(), _preferences,
                                                           _services.chatServer);
    });
}

ZorpServerClient &AppScope::serverClient()
{
    return provide<ZorpServerClient>([this] {
        // The client reads the token when it connects, which is only ever for a signed-in user: the
        // token of that session is the stored one.
        auto token = [this]() -> std::optional<QString> {
            // has<AuthCubit>() is asked first so that reading the token never calls authCubit()
            // when no cubit exists, which would build one and start its status check; with no
            // session there is no token.
            if (!has<AuthCubit>() || !authCubit().state().session)
                return std::nullopt;
            return authCubit().state().session->token;
        };
        return std::make_unique<ZorpServerClient>(token, _services.chatServer, ZorpServerClient::Timing {});
    });
}

void AppScope::setMainWindow(qint64 windowId, std::function<std::optional<QSizeF>()> size)
{
    // callCubit's camera lambda reads _mainWindowId each time it runs, so it sees a later call to
    // this; chatCubit copies both values only when it is first built.
    _mainWindowId = windowId;
    _mainWindowSize = std::move(size);
}

CallBridge &AppScope::callBridge()
{
    return provide<CallBridge>([] { return std::make_unique<CallBridge>(); });
}

CallRepositoryImpl &AppScope::callRepository()
{
    return provide<CallRepositoryImpl>([this] {
        CallBridge &bridge = callBridge();
        return std::make_unique<CallRepositoryImpl>(bridge);
    });
}

CallCubit &AppScope::callCubit()
{
    return provide<CallCubit>([this] {
        CallRepositoryImpl &repository = callRepository();
        auto cubit = std::make_unique<CallCubit>(repository, _preferences);
        // The host registers the camera plug-in in every window: the main window's lists the cameras.
        cubit->setCameraEngine([this]() -> Engine * {
            // This stays null until setMainWindow has run; after that, the main window's engine is
            // looked up by its id on every call.
            if (!_mainWindowId)
                return nullptr;
            return MultiWindowPlugin::instance().engine(*_mainWindowId);
        });
        // Not awaited: the engine boots while the splash shows.
        cubit->bootEngine();
        return cubit;
    });
}

RingtonePlayer &AppScope::ringtonePlayer()
{
    return provide<RingtonePlayer>([] { return std::make_unique<RingtonePlayer>(); });
}

ChatCubit &AppScope::chatCubit()
{
    return provide<ChatCubit>([this] {
        AuthRepositoryImpl &auth = authRepository();
        CallCubit &call = callCubit();
        ZorpServerClient &client = serverClient();
        ChatCubit::Options options;
        options.http = &httpClient();
        options.chatServer = _services.chatServer;
        options.session = sessionStorage();
        options.transcription = &transcriptionService();
        options.ringtone = &ringtonePlayer();
        options.notifier = _services.notifier;
        options.tray = _services.tray;
        // These two are copied when the cubit is built, so setMainWindow must come before the
        // first chatCubit call for the cubit to know the main window.
        options.mainWindowId = _mainWindowId;
        options.mainWindowSize = _mainWindowSize;
        return std::make_unique<ChatCubit>(auth, call, client, _preferences, std::move(options));
    });
}

} // namespace vesk
