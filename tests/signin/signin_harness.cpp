/*
 * Builds a sign-in test fixture around a fake account server and a fake chat server. The
 * constructor seeds two users, registers every token the account fake issues with the chat fake,
 * and deletes any stored session file. A test may write a session to disk with the store helpers
 * before calling start, which builds the engine and app and records each screen the auth gate
 * shows. The destructor calls stop, which deletes the engine.
 */
#include "signin_harness.h"

#include "core/preferences_store.h"
#include "core/services/http_client.h"
#include "core/services/http_response.h"
#include "core/services/secure_session_storage.h"
#include "fakes/task_wait.h"
#include "features/family/data/family_local_data_source.h"
#include "features/family/data/family_repository_impl.h"
#include "runtime/engine.h"

#include <QFile>
#include <QTest>
#include <QVBoxLayout>
#include <qcoro/qcorotask.h>
#include <utility>

namespace vesk {

SignInHarness::SignInHarness()
{
    fakes::FakeAccountServer::User ana;
    ana.id = QStringLiteral("u-ana");
    ana.email = QLatin1String(kEmail);
    ana.password = QLatin1String(kPassword);
    ana.name = QStringLiteral("Ana Souza");
    ana.companyName = QStringLiteral("Acme");
    ana.role = QStringLiteral("MEMBER");
    ana.corporationId = QStringLiteral("corp-acme");
    ana.username = QStringLiteral("ana");
    account.addUser(ana);
    // The second user gets no password, only a dependent type.
    fakes::FakeAccountServer::User vovo;
    vovo.id = QStringLiteral("u-vovo");
    vovo.email = QStringLiteral("vovo@familia.com");
    vovo.name = QStringLiteral("Vovó Lia");
    vovo.dependentType = QStringLiteral("ELDERLY");
    account.addUser(vovo);

    // A session the account server opens is known to the chat server, as in the real service.
    QObject::connect(&account, &fakes::FakeAccountServer::tokenIssued, &account,
                     [this](const QString &token, const QString &userId) {
                         // An unknown user id yields null, and then no chat token is added.
                         if (const auto *user = account.user(userId))
                             chat.addToken(token, {user->email, user->email, user->name});
                     });

    // Each test starts without a session file.
    QFile::remove(SecureSessionStorage::defaultFilePath());
    _window.resize(1280, 720);
}

SignInHarness::~SignInHarness()
{
    stop();
}

void SignInHarness::stop()
{
    // The root goes with its engine; the screens before the holders.
    delete std::exchange(_engine, nullptr);
    // The exchange leaves _engine null, so a second stop, as in the destructor after an explicit
    // one, deletes nothing.
    _root = nullptr;
}

std::shared_ptr<InMemoryDataProtector> SignInHarness::protector()
{
    // Function-local static: one protector is created on first call and shared by every harness,
    // so sessions written here can be read back by the app, which gets the same protector.
    static const auto shared = std::make_shared<InMemoryDataProtector>();
    return shared;
}

bool SignInHarness::roundTrip()
{
    QUrl url = account.baseUrl();
    url.setPath(QStringLiteral("/round-trip"));
    // Waits on the GET and reports whether it produced a value rather than an error.
    return fakes::waitTask(scope().httpClient().get(url)).has_value();
}

void SignInHarness::storeValidSession()
{
    storeSession(account.issueToken(QStringLiteral("u-ana")));
}

void SignInHarness::storeForgottenSession()
{
    // The account fake never issued this token, so it was never registered with the chat fake.
    storeSession(QStringLiteral("tok-from-before-the-restart"));
}

void SignInHarness::storeSession(const QString &token)
{
    const SecureSessionStorage storage(SecureSessionStorage::defaultFilePath(), protector());
    const QHash<QString, QString> values {
        {SecureSessionStorage::kUserId, QStringLiteral("u-ana")},
        {SecureSessionStorage::kUserEmail, QLatin1String(kEmail)},
        {SecureSessionStorage::kUserName, QStringLiteral("Ana Souza")},
        {SecureSessionStorage::kAuthToken, token},
        {SecureSessionStorage::kCompanyName, QStringLiteral("Acme")},
    };
    // On failure, QVERIFY returns only from this helper, and the calling test keeps running.
    QVERIFY(QCoro::waitFor(storage.replaceSession(values)));
}

void SignInHarness::start(int splashDurationMs)
{
    auto preferences = PreferencesStore::inMemory();
    // Copies values the test set in _preferences into the fresh in-memory store before the app is
    // built.
    for (auto it = _preferences.cbegin(); it != _preferences.cend(); ++it)
        preferences->setValue(it.key(), it.value());
    // Created while preferences is still owned here, because it is dereferenced before being moved
    // into the app.
    auto familyStore = std::make_unique<FamilyLocalDataSource>(*preferences);
    auto familyRepository = std::make_unique<FamilyRepositoryImpl>(*familyStore);

    _engine = new Engine(1, QString());
    (new QVBoxLayout(&_window))->setContentsMargins(0, 0, 0, 0);
    _window.layout()->addWidget(_engine->view());
    AppOptions options;
    options.services = AppServices {account.baseUrl(), chat.baseUrl(), protector()};
    // The account fake has no manifest: the gate's update check ends with nothing to offer.
    options.services.update.downloadSite = account.baseUrl();
    options.splashDurationMs = splashDurationMs;
    _root = new CorvanekZorpApp(*_engine, std::move(preferences), std::move(familyStore),
                                std::move(familyRepository), options);
    // The initial view is recorded first, then one more for each screenChanged, so _views lists
    // the screens in the order they were shown.
    _views.append(gate().view());
    QObject::connect(&gate(), &ZorpAuthGate::screenChanged, &gate(),
                     [this] { _views.append(gate().view()); });
    _window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&_window));
    _window.activateWindow();
}

} // namespace vesk
