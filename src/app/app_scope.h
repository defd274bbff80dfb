#pragma once

#include "core/provider_scope.h"
#include "core/services/secure_session_storage.h"
#include "core/update/update_environment.h"

#include <QSizeF>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

namespace vesk {

class AudioOutputChannel;
class AudioTranscriptionService;
class AuthenticatedMedia;
class AuthCubit;
class AuthRepositoryImpl;
class BinaryMessenger;
class CallBridge;
class CallCubit;
class CallRepositoryImpl;
class ChatCubit;
class DataProtector;
class DesktopNotifier;
class DiagnosticLogService;
class FamilyCubit;
class FamilyRepository;
class HttpClient;
class MediaImageCache;
class PreferencesStore;
class RingtonePlayer;
class SosCubit;
class TrayService;
class UpdateService;
class ZorpServerClient;

// Where the main window's services talk to and how the session file is sealed.
struct AppServices
{
    QUrl accountServer;
    QUrl chatServer;
    // Seals the session file; none means the desktop's secret service.
    std::shared_ptr<DataProtector> sessionProtector;
    // The entry point's tray icon and desktop notifications; absent where they are not set up.
    TrayService *tray = nullptr;
    DesktopNotifier *notifier = nullptr;
    // The window's messenger to the host (the default output's name); the root sets it.
    BinaryMessenger *messenger = nullptr;
    // The download site, the folders and the process start the update check and dialog use.
    UpdateEnvironment update = UpdateEnvironment::fromBuild(defaultDownloadSite());
    // One step of the SOS countdown; tests count down in milliseconds.
    int sosTickMs = 1000;

    // The addresses compiled into this build, sealed by the secret service.
    static AppServices fromBuild();
    static QUrl defaultDownloadSite();
};

// The main window's scope: one HTTP client, one account-server repository, one chat-server client and
// one call-engine bridge, and the sign-in, family, SOS, call and chat holders over them, each made on
// its first read. Screens are handed the scope and never create a holder of their own.
class AppScope : public ProviderScope
{
public:
    AppScope(PreferencesStore &preferences, FamilyRepository &familyRepository, AppServices services);
    ~AppScope();

    PreferencesStore &preferences() const { return _preferences; }
    // The main window whose engine this scope serves (its id and logical size), for the call windows;
    // set before the chat holder is first read.
    void setMainWindow(qint64 windowId, std::function<std::optional<QSizeF>()> size);
    std::optional<qint64> mainWindowId() const { return _mainWindowId; }
    const AppServices &services() const { return _services; }

    HttpClient &httpClient();
    // Files and pictures of the chat server, fetched with the stored session's token.
    AuthenticatedMedia &authenticatedMedia();
    // The one in-memory cache of decoded pictures (avatars, thumbnails).
    MediaImageCache &mediaImageCache();
    AuthRepositoryImpl &authRepository();
    // Restores the stored session as soon as it exists.
    AuthCubit &authCubit();
    // Loads the family data as soon as it exists.
    FamilyCubit &familyCubit();
    SosCubit &sosCubit();
    // Transcripts of voice clips, cached in memory and in the preferences store.
    AudioTranscriptionService &transcriptionService();
    // The chat server's client: it presents the signed-in user's token.
    ZorpServerClient &serverClient();
    CallBridge &callBridge();
    CallRepositoryImpl &callRepository();
    // Starts the call engine as soon as it exists.
    CallCubit &callCubit();
    // The ring and dial tone of calls.
    RingtonePlayer &ringtonePlayer();
    // Made over the account repository, the call holder, the chat-server client and the transcription
    // service, in that order; it rings through the ringtone, the notifier and the tray.
    ChatCubit &chatCubit();
    // Checks the download site for a newer client; "already checked" is this instance's.
    UpdateService &updateService();
    // Sends this run's and the previous run's diagnostic log for support.
    DiagnosticLogService &diagnosticLogService();
    // Asks the host for the default output's name; none without a messenger.
    AudioOutputChannel *audioOutputChannel();

private:
    // The session file, sealed as the services say.
    SecureSessionStorage sessionStorage() const;

    PreferencesStore &_preferences;
    FamilyRepository &_familyRepository;
    AppServices _services;
    std::optional<qint64> _mainWindowId;
    std::function<std::optional<QSizeF>()> _mainWindowSize;
};

} // namespace vesk
