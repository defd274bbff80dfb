/*
 * Builds the signed-in main window for tests against an in-process demo service. The main
 * constructor creates and starts that service. start() writes a session file for a demo account,
 * seeds preferences and builds the engine and app root inside a plain QWidget. It then waits, step
 * by step, for the gate's signed-in screen, the chat connection, the demo data and the photos, and
 * returns false at the first step that times out. The waiting helpers poll the ChatCubit state or
 * the root screen's widgets through QTest::qWaitFor. The session file path is one per process, so
 * it is removed both on construction and on destruction.
 */
#include "main_window_harness.h"

#include "core/preferences_store.h"
#include "core/services/media_image_cache.h"
#include "core/services/secure_session_storage.h"
#include "fakes/demo_seed.h"
#include "features/auth/presentation/auth_cubit.h"
#include "features/auth/presentation/views/personal_email_onboarding_modal.h"
#include "features/chat/presentation/cubit/chat_cubit.h"
#include "features/chat/presentation/widgets/composer/round_icon_button.h"
#include "features/chat/presentation/widgets/settings/complete_profile_dialog.h"
#include "features/chat/presentation/widgets/timeline/channel_message_list.h"
#include "features/chat/presentation/widgets/timeline/message_list_view.h"
#include "features/family/data/family_local_data_source.h"
#include "features/family/data/family_repository_impl.h"
#include "runtime/engine.h"
#include "support/sentinel_barrier.h"
#include "tulvane/tulvane_theme.h"

#include <QFile>
#include <QTest>
#include <QVBoxLayout>
#include <algorithm>
#include <qcoro/qcorotask.h>

namespace vesk {

// _ownService is declared before `service` and `listening`, so it already exists when `service`
// binds to it and `listening` stores whether listen({}) succeeded.
MainWindowHarness::MainWindowHarness(fakes::DemoSeed::Names names)
    : _ownService(std::make_unique<fakes::DemoService>(fakes::DemoService::Data::demo, nullptr, names))
    , service(*_ownService)
    , listening(service.listen({}))
    , _names(names)
{
    // The look the entry point installs process-wide.
    tulvane::TulvaneTheme::install();
    // Each test starts without a session file.
    QFile::remove(SecureSessionStorage::defaultFilePath());
}

// _ownService stays empty here, so destroying this harness leaves the service alive; `service`
// refers into `first`, which must outlive this harness.
MainWindowHarness::MainWindowHarness(MainWindowHarness &first)
    : service(first.service)
    , listening(first.listening)
    , _names(first._names)
{ }

MainWindowHarness::~MainWindowHarness()
{
    // The root goes with its engine; the screens before the holders.
    delete _engine;
    // Removing the file again keeps a stored token from being picked up by the next test's start.
    QFile::remove(SecureSessionStorage::defaultFilePath());
}

// One protector per process: storeSession and the app's services both take it from here, so the
// app can read the session file that storeSession wrote, in any harness.
std::shared_ptr<InMemoryDataProtector> MainWindowHarness::protector()
{
    // A function-local static, created on the first call and shared by every later call.
    static const auto shared = std::make_shared<InMemoryDataProtector>();
    return shared;
}

ChatCubit &MainWindowHarness::chat() const
{
    return scope().chatCubit();
}

const ChatState &MainWindowHarness::state() const
{
    return chat().state();
}

// Writes the account's session through SecureSessionStorage. An unknown userId logs a warning and
// returns false, which makes start() fail.
bool MainWindowHarness::storeSession(const QString &userId)
{
    const fakes::FakeAccountServer::User *user = service.account().user(userId);
    if (!user) {
        qWarning("MainWindowHarness: no demo account %s", qPrintable(userId));
        return false;
    }
    // The four required keys are always written; the token is issued fresh by the fake account
    // server for this user.
    QHash<QString, QString> values {
        {SecureSessionStorage::kUserId, user->id},
        {SecureSessionStorage::kUserEmail, user->email},
        {SecureSessionStorage::kUserName, user->name},
        {SecureSessionStorage::kAuthToken, service.account().issueToken(user->id)},
    };
    // Optional fields are written only when non-empty, so an account without them has no such key
    // at all rather than an empty value.
    if (!user->companyName.isEmpty())
        values.insert(SecureSessionStorage::kCompanyName, user->companyName);
    if (!user->corporationId.isEmpty())
        values.insert(SecureSessionStorage::kCorporationId, user->corporationId);
    if (!user->role.isEmpty())
        values.insert(SecureSessionStorage::kUserRole, user->role);
    if (!user->avatarUrl.isEmpty())
        values.insert(SecureSessionStorage::kAvatarUrl, user->avatarUrl);
    if (!user->personId.isEmpty())
        values.insert(SecureSessionStorage::kPersonId, user->personId);
    const SecureSessionStorage storage(SecureSessionStorage::defaultFilePath(), protector());
    // QCoro::waitFor runs the event loop until the write finishes, so the file is complete before
    // the engine reads it.
    return QCoro::waitFor(storage.replaceSession(values)).ok();
}

// The dependent's id and username are the same constant, its guardian is the kAna account, and no
// e-mail is set; the account server must know it before start() signs in.
void MainWindowHarness::addPairedDependent()
{
    fakes::FakeAccountServer::User dependent;
    dependent.id = dependent.username = QLatin1String(kPairedDependent);
    dependent.name = fakes::DemoSeed::named(_names, QStringLiteral("Lia"));
    dependent.dependentType = QStringLiteral("CHILD");
    dependent.guardianId = QLatin1String(kAna);
    dependent.role = QStringLiteral("DEPENDENT");
    service.account().addUser(dependent);
}

bool MainWindowHarness::start(const QString &userId, QSize size)
{
    if (!listening) {
        qWarning("MainWindowHarness: the local service could not listen");
        return false;
    }
    if (!storeSession(userId))
        return false;
    // Unless the test asked for the prompts, the personal-email question is marked answered with
    // the account's e-mail and profile completion marked skipped. Keys the test set through
    // setPreference are left as they are.
    const QString emailKey = PersonalEmailOnboardingModal::preferenceKey(userId);
    // user() cannot be null here, because storeSession succeeded for the same id.
    if (!_askPersonalEmail && !_preferences.contains(emailKey))
        _preferences.insert(emailKey, service.account().user(userId)->email);
    const QString profileKey = CompleteProfileDialog::skippedKey(userId);
    if (!_askProfileCompletion && !_preferences.contains(profileKey))
        _preferences.insert(profileKey, true);
    // An empty _preferencesFile selects the in-memory store.
    auto preferences = _preferencesFile.isEmpty() ? PreferencesStore::inMemory()
                                                  : PreferencesStore::open(_preferencesFile);
    for (auto it = _preferences.cbegin(); it != _preferences.cend(); ++it)
        preferences->setValue(it.key(), it.value());
    auto familyStore = std::make_unique<FamilyLocalDataSource>(*preferences);
    auto familyRepository = std::make_unique<FamilyRepositoryImpl>(*familyStore);

    // Counted before the engine exists, so the wait for a non-kAna user below only sees contacts
    // requests sent after this point. This matters when a second harness shares the service.
    const qsizetype contactsAsked = service.chat().receivedOfType(QStringLiteral("get_contacts")).size();
    _engine = new Engine(1, QString());
    (new QVBoxLayout(&_window))->setContentsMargins(0, 0, 0, 0);
    _window.layout()->addWidget(_engine->view());
    _window.resize(size);
    AppOptions options;
    options.services = AppServices {service.account().baseUrl(), service.chat().baseUrl(), protector()};
    // The account fake has no manifest: the gate's update check ends with nothing to offer.
    options.services.update.downloadSite = service.account().baseUrl();
    options.services.sosTickMs = _sosTickMs;
    // A 1 ms splash lets the gate move on almost at once.
    options.splashDurationMs = 1;
    _root = new CorvanekZorpApp(*_engine, std::move(preferences), std::move(familyStore),
                                std::move(familyRepository), options);
    _window.show();
    // Returns false without a warning of its own when the window is never exposed.
    if (!QTest::qWaitForWindowExposed(&_window))
        return false;
    _window.activateWindow();
    // Both the signed-in view and a current screen are required, since rootScreen() may still be
    // null right after the view changes.
    if (!QTest::qWaitFor([this] { return gate().view() == ZorpAuthGate::View::SignedIn && rootScreen(); },
                         10000)) {
        qWarning("MainWindowHarness: the gate never showed the signed-in screen (view %d, sign-in state %d)",
                 int(gate().view()), int(scope().authCubit().state().kind));
        return false;
    }
    if (!QTest::qWaitFor([this] { return service.chat().openConnectionCount() > 0; }, 10000)) {
        qWarning("MainWindowHarness: the chat connection never opened");
        return false;
    }
    // The seed's envelopes follow the channel list; Ana's last one is the group invite. Her personal
    // contacts fill the personal space's member list. Another user's greeting is over once a sentinel
    // sent after the contacts request has come back.
    const bool isAna = userId == QLatin1String(kAna);
    // For kAna the state itself shows the seed's data. For any other user, the harness waits for a
    // new contacts request and then for a sentinel round trip through the chat service.
    const bool arrived = isAna
        ? waitForState(
            [](const ChatState &s) {
                // The personal workspace must have channels, at least one pending group invite
                // must exist and the member list must be non-empty, all at once.
                return !s.channelsByWorkspace.value(ChatState::kPersonalWorkspaceId).isEmpty()
                    && !s.pendingGroupInvites.isEmpty() && !s.members.isEmpty();
            },
            10000)
        : QTest::qWaitFor(
              [&] {
                  return service.chat().receivedOfType(QStringLiteral("get_contacts")).size() > contactsAsked;
              },
              10000)
            && testsupport::settleThroughSentinel(scope().serverClient(), service.chat());
    if (!arrived) {
        qWarning("MainWindowHarness: the demo data never arrived");
        return false;
    }
    // The colleagues' photos are in the image cache before any picture of the window is taken.
    MediaImageCache &photos = scope().mediaImageCache();
    // Requesting each photo at 32×32 starts its load; the returned image is not needed, only the
    // cache's loading state.
    const QStringList urls {fakes::DemoSeed::photoPath(QStringLiteral("bruno")),
                            fakes::DemoSeed::photoPath(QStringLiteral("elisa"))};
    for (const QString &url : urls)
        (void)photos.image(url, QSize(32, 32));
    // qWaitFor's default timeout applies here, so the photos get 5 seconds, not 10.
    if (!QTest::qWaitFor([&] {
            return std::none_of(urls.cbegin(), urls.cend(),
                                [&](const QString &url) { return photos.isLoading(url); });
        })) {
        qWarning("MainWindowHarness: the demo photos never arrived");
        return false;
    }
    return true;
}

void MainWindowHarness::resize(QSize size)
{
    _window.resize(size);
    // Posted events run first; the explicit LayoutRequest pass then handles layout requests still
    // pending, so geometry is final when resize returns.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

bool MainWindowHarness::waitForState(const std::function<bool(const ChatState &)> &predicate,
                                     int timeoutMs) const
{
    // The predicate is given the current state on every poll, so it sees each change the cubit
    // makes.
    return QTest::qWaitFor([&] { return predicate(state()); }, timeoutMs);
}

bool MainWindowHarness::waitForMembers(int count, int timeoutMs) const
{
    // Uses at least `count`, so a list that grows past `count` still passes.
    return waitForState([count](const ChatState &s) { return s.members.size() >= count; }, timeoutMs);
}

bool MainWindowHarness::waitForHistory(int timeoutMs) const
{
    // The history counts as loaded once the selected channel's id is in loadedChannelHistories.
    const bool loaded = waitForState(
        [](const ChatState &s) { return s.loadedChannelHistories.contains(s.selectedChannelId); }, timeoutMs);
    // The message list follows the state on its next turn of the event loop.
    QCoreApplication::processEvents();
    return loaded;
}

bool MainWindowHarness::flush()
{
    // The counter makes each probe id distinct, for example "window-probe-1" and then
    // "window-probe-2", so a later flush cannot be answered by an earlier probe.
    return testsupport::flushThrough(scope().serverClient(), service.chat(),
                                     QStringLiteral("window-probe-") + QString::number(++_probes));
}

bool MainWindowHarness::waitAtRest(bool keepBanner)
{
    // The banner is dismissed first; otherwise the settled check below would wait for it in vain.
    if (!keepBanner && state().incomingNotificationMessage)
        chat().dismissNotification();
    // Any transient widget or animation found on the root screen makes the window count as not yet
    // settled.
    const auto settled = [this, keepBanner] {
        const QWidget *screen = rootScreen();
        if (!screen)
            return false;
        const auto *banner = screen->findChild<QWidget *>(QStringLiteral("bannerCard"));
        if (!keepBanner && banner && banner->isVisible())
            return false;
        // While a child named bodyCrossFade exists, the window is treated as mid-transition.
        if (screen->findChild<QWidget *>(QStringLiteral("bodyCrossFade")))
            return false;
        const QList<RoundIconButton *> buttons = screen->findChildren<RoundIconButton *>();
        if (std::any_of(buttons.cbegin(), buttons.cend(),
                        [](const RoundIconButton *b) { return b->isSwapping(); }))
            return false;
        // Hidden message lists are ignored; a visible one blocks while it shows its spinner or
        // scrolls.
        const QList<ChannelMessageList *> lists = screen->findChildren<ChannelMessageList *>();
        return std::none_of(lists.cbegin(), lists.cend(), [](const ChannelMessageList *list) {
            return list->isVisible()
                && (list->page() == ChannelMessageList::Page::spinner || list->view()->isScrollAnimating());
        });
    };
    // Polls with qWaitFor's default 5-second timeout.
    if (!QTest::qWaitFor(settled)) {
        qWarning("MainWindowHarness: the window did not come to rest");
        return false;
    }
    // What changed last is painted before the picture is taken.
    QCoreApplication::processEvents();
    return true;
}

} // namespace vesk
