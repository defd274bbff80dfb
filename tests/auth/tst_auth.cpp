// Guards sign-in against the account fake: answers misread, a late answer applied after a user switch.
#include "core/services/http_client.h"
#include "core/services/http_response.h"
#include "core/services/in_memory_data_protector.h"
#include "core/services/secure_session_storage.h"
#include "fakes/fake_account_server.h"
#include "fakes/http_fake_server.h"
#include "fakes/task_wait.h"
#include "features/auth/data/account_records.h"
#include "features/auth/data/auth_repository_impl.h"
#include "features/auth/presentation/auth_cubit.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <qcoro/qcorotask.h>

using namespace vesk;
using namespace std::chrono_literals;
using fakes::FakeAccountServer;
using fakes::HttpFakeServer;

namespace {

// Runs a task to its end on a nested event loop.
template<typename T> T run(QCoro::Task<T> &&task)
{
    // std::optional, because T need not be default-constructible; it is filled only when the task
    // completes.
    std::optional<T> result;
    // The coroutine captures the task and the result by reference; both outlive it, because
    // waitFor returns only after the coroutine has finished.
    auto keep = [&]() -> QCoro::Task<void> { result.emplace(co_await std::move(task)); };
    QCoro::waitFor(keep());
    return std::move(*result);
}

FakeAccountServer::User person(const char *id, const char *email, const char *password, const char *name,
                               const char *company, const char *corporation, const char *personId)
{
    FakeAccountServer::User user;
    user.id = QString::fromUtf8(id);
    user.email = QString::fromUtf8(email);
    user.password = QString::fromUtf8(password);
    user.name = QString::fromUtf8(name);
    user.companyName = QString::fromUtf8(company);
    user.role = user.companyName.isEmpty() ? QString() : QStringLiteral("MEMBER");
    user.corporationId = QString::fromUtf8(corporation);
    user.personId = QString::fromUtf8(personId);
    user.username = user.email.section(QLatin1Char('@'), 0, 0);
    return user;
}

// An overload for tasks without a result, since there is no std::optional<void>.
void run(QCoro::Task<void> &&task)
{
    QCoro::waitFor(std::move(task));
}

// Wraps the user as data.login, the shape of a successful sign-in answer.
QByteArray loginAnswer(const QJsonObject &user)
{
    return QJsonDocument(
               QJsonObject {{QStringLiteral("data"), QJsonObject {{QStringLiteral("login"), user}}}})
        .toJson();
}

// An undefined message leaves out the key, giving {"errors":[{}]}, which is the case for answers
// with no message of their own.
QByteArray errorsAnswer(const QJsonValue &message)
{
    QJsonObject error;
    if (!message.isUndefined())
        error.insert(QStringLiteral("message"), message);
    return QJsonDocument(QJsonObject {{QStringLiteral("errors"), QJsonArray {error}}}).toJson();
}

// Everything one test needs: both fakes, a session file in a private folder, the real client code.
struct Fixture
{
    // Ana has no person id, Bruno has one, and Carla has neither company nor corporation; tests
    // choose among them to reach different branches.
    Fixture()
    {
        // listening is set by its default member initializer, which runs before this body, so the
        // check covers both fakes.
        QVERIFY(listening);
        account.addUser(person("u-ana", "ana@acme.com", "segredo", "Ana Souza", "Acme", "corp-acme", ""));
        account.addUser(
            person("u-bruno", "bruno@acme.com", "senha2", "Bruno Lima", "Acme", "corp-acme", "p-bruno"));
        account.addUser(person("u-carla", "carla@mail.com", "senha3", "Carla", "", "", ""));
    }

    // A new storage over the same file and the same shared protector each time, so it reads
    // whatever the repository wrote.
    SecureSessionStorage storage() const { return SecureSessionStorage(sessionPath, protector); }
    // Reads synchronously by waiting on the storage task.
    std::optional<QString> stored(const QString &key) const { return run(storage().read(key)); }

    FakeAccountServer account;
    HttpFakeServer chat;
    // Both fakes listen before the client below learns their addresses.
    bool listening = account.listen() && chat.listenOnLoopback();
    // Member order matters: the folder is created before the session path is taken from it, and
    // the fakes listen before http and the repository read their addresses.
    QTemporaryDir dir;
    QString sessionPath = dir.filePath(QStringLiteral(".zorp_session.json"));
    std::shared_ptr<InMemoryDataProtector> protector = std::make_shared<InMemoryDataProtector>();
    HttpClient http {QList<QUrl> {account.baseUrl(), chat.baseUrl()}};
    // Short 300 ms deadlines; scripts that delay by 2000 ms or more therefore hit them.
    AuthRepositoryImpl repository {http, storage(), account.baseUrl(), chat.baseUrl(), {300ms, 300ms, 300ms}};
    // Declared last, so it is destroyed before the repository and client it uses.
    AuthCubit cubit {repository};
};

} // namespace

class TestAuth : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void signInAnswers_data();
    void signInAnswers();
    void signInTrimsButKeepsFallbackEmail();
    void numbersReadAsText_data();
    void numbersReadAsText();
    void emptyFieldsFailWithoutLoading();
    void restore_data();
    void restore();
    void restoreWithoutEmailMakesNoRequest();
    void headerRules();
    void memberList_data();
    void memberList();
    void memberListDeadlineLogsAndIsEmpty();
    void lateAnswerAfterSwitchingUserChangesNothing();
    void answerAfterRepositoryIsGoneWritesNothing();
    void signOutRemovesSessionKeysOnly();
    void profileCompletionFeedsAvatarChange();
    void avatarChecks();
    void pairingAndSupervision();
    void pairingWithNonJsonAnswerUsesFallback();
    void stalledOperationsFailAfterTheDeadline_data();
    void stalledOperationsFailAfterTheDeadline();
};

void TestAuth::signInAnswers_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("failure"); // empty: the sign-in succeeds
    QTest::addColumn<QString>("companyName"); // for a success
    QTest::addColumn<bool>("corporationStored");

    // A complete login user; the rows below change or remove single fields from it.
    const QJsonObject full {{QStringLiteral("id"), QStringLiteral("u1")},
                            {QStringLiteral("token"), QStringLiteral("t1")},
                            {QStringLiteral("email"), QStringLiteral("ana@acme.com")},
                            {QStringLiteral("name"), QStringLiteral("Ana")},
                            {QStringLiteral("role"), QStringLiteral("ADMIN")},
                            {QStringLiteral("companyName"), QStringLiteral("Acme")},
                            {QStringLiteral("corporationId"), QStringLiteral("c1")}};
    QJsonObject noCompanyName = full;
    noCompanyName.remove(QStringLiteral("companyName"));
    QJsonObject emptyCorporation = full;
    emptyCorporation.insert(QStringLiteral("corporationId"), QString());

    QTest::newRow("ok") << 200 << loginAnswer(full) << QString() << QStringLiteral("Acme") << true;
    // Without a company name, the session falls back to "Empresa".
    QTest::newRow("company without name")
        << 200 << loginAnswer(noCompanyName) << QString() << QStringLiteral("Empresa") << true;
    // An empty corporation id gives the personal space name, and the corporation key is not
    // stored.
    QTest::newRow("empty corporation")
        << 200 << loginAnswer(emptyCorporation) << QString() << QStringLiteral("Espaço Pessoal") << false;
    // Unauthorized, internal-error and forbidden messages are all reported as a wrong e-mail or
    // password.
    QTest::newRow("unauthorized") << 200 << errorsAnswer(QStringLiteral("UnAuthorized user"))
                                  << "E-mail ou senha incorretos." << QString() << false;
    QTest::newRow("internal error") << 200 << errorsAnswer(QStringLiteral("x INTERNAL_ERROR y"))
                                    << "E-mail ou senha incorretos." << QString() << false;
    QTest::newRow("forbidden") << 200 << errorsAnswer(QStringLiteral("FORBIDDEN"))
                               << "E-mail ou senha incorretos." << QString() << false;
    // Any other server message is shown as it is.
    QTest::newRow("own message") << 200 << errorsAnswer(QStringLiteral("Conta bloqueada"))
                                 << "Conta bloqueada" << QString() << false;
    QTest::newRow("no message") << 200 << errorsAnswer(QJsonValue::Undefined) << "Credenciais inválidas"
                                << QString() << false;
    // With neither data nor errors, the failure includes the HTTP status, whether 500 or 200.
    QTest::newRow("http 500") << 500 << QByteArray("oops") << "Falha na autenticação (500)" << QString()
                              << false;
    QTest::newRow("neither") << 200 << QByteArray("{}") << "Falha na autenticação (200)" << QString()
                             << false;
    QTest::newRow("not json") << 200 << QByteArray("<html>") << "Resposta inválida do servidor" << QString()
                              << false;
}

void TestAuth::signInAnswers()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, failure);
    QFETCH(QString, companyName);
    QFETCH(bool, corporationStored);
    Fixture f;
    // The fields are the status, the body and a delay in milliseconds before the fake answers.
    f.account.script(QStringLiteral("Login"), {status, body, 0});
    QSignalSpy changes(&f.cubit, &CubitBase::changed);
    run(f.cubit.login(QStringLiteral("ana@acme.com"), QStringLiteral("segredo")));

    // Exactly two changes: one loading state, then the result.
    QCOMPARE(changes.size(), 2); // loading, then the outcome
    if (failure.isEmpty()) {
        QCOMPARE(f.cubit.state().kind, AuthState::Kind::Authenticated);
        QCOMPARE(f.cubit.state().session->companyName, companyName);
        QCOMPARE(f.stored(SecureSessionStorage::kAuthToken), QStringLiteral("t1"));
        QCOMPARE(f.stored(SecureSessionStorage::kCompanyName), companyName);
        QCOMPARE(f.stored(SecureSessionStorage::kCorporationId).has_value(), corporationStored);
    } else {
        QCOMPARE(f.cubit.state().kind, AuthState::Kind::Failure);
        // startsWith, because the message may carry more text after the expected start.
        QVERIFY2(f.cubit.state().message.startsWith(failure), qPrintable(f.cubit.state().message));
        QVERIFY(!f.stored(SecureSessionStorage::kAuthToken));
    }
}

void TestAuth::signInTrimsButKeepsFallbackEmail()
{
    Fixture f;
    // The answer has only an id and a token, so every other session field must take its fallback.
    f.account.script(QStringLiteral("Login"),
                     {200,
                      loginAnswer({{QStringLiteral("id"), QStringLiteral("u1")},
                                   {QStringLiteral("token"), QStringLiteral("t")}}),
                      0});
    // The e-mail is trimmed for the request, which sends an email variable and no username.
    run(f.cubit.login(QStringLiteral("  ana@acme.com "), QStringLiteral("x")));
    QCOMPARE(f.account.received().last().variables.value(QStringLiteral("email")).toString(),
             QStringLiteral("ana@acme.com"));
    QVERIFY(!f.account.received().last().variables.contains(QStringLiteral("username")));
    const UserSessionEntity session = *f.cubit.state().session;
    // With no e-mail in the answer, the session keeps the e-mail exactly as typed, spaces
    // included.
    QCOMPARE(session.email, QStringLiteral("  ana@acme.com "));
    QCOMPARE(session.name, QStringLiteral("Usuário"));
    QCOMPARE(session.avatar, QStringLiteral("🐕"));
    QVERIFY(!session.profileCompleted);
}

void TestAuth::numbersReadAsText_data()
{
    QTest::addColumn<double>("number");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole") << 42.0 << QStringLiteral("42");
    QTest::newRow("negative") << -3.0 << QStringLiteral("-3");
    QTest::newRow("fraction") << 1.5 << QStringLiteral("1.5");
    // 1e30 does not fit in 64 bits, so it is written in exponent form rather than as digits.
    QTest::newRow("beyond 64 bits") << 1e30 << QStringLiteral("1e+30");
}

void TestAuth::numbersReadAsText()
{
    QFETCH(double, number);
    QFETCH(QString, text);
    // The ids arrive as JSON numbers, and the session must still hold them as text.
    const UserSessionEntity session = account_records::sessionFromUser(
        {{QStringLiteral("id"), number}, {QStringLiteral("personId"), number}}, QString());
    QCOMPARE(session.id, text);
    QCOMPARE(session.personId, std::optional<QString>(text));
}

void TestAuth::emptyFieldsFailWithoutLoading()
{
    Fixture f;
    QSignalSpy changes(&f.cubit, &CubitBase::changed);
    // An e-mail of spaces only counts as empty; the failure is published without a loading state,
    // and no request is sent.
    run(f.cubit.login(QStringLiteral("   "), QStringLiteral("x")));
    QCOMPARE(changes.size(), 1);
    QCOMPARE(f.cubit.state(), AuthState::failure(QStringLiteral("Preencha seu e-mail e senha.")));
    QVERIFY(f.account.received().isEmpty());

    // The same failure again is the same state: nothing new is published.
    run(f.cubit.login(QString(), QStringLiteral("x")));
    // Still one change, because an equal state is not published again.
    QCOMPARE(changes.size(), 1);
}

void TestAuth::restore_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("restored");
    QTest::newRow("valid") << "valid" << true;
    QTest::newRow("rejected") << "rejected" << false;
    QTest::newRow("errors member") << "errors" << false;
    QTest::newRow("slow") << "slow" << false;
    QTest::newRow("unreachable") << "unreachable" << false;
}

void TestAuth::restore()
{
    QFETCH(QString, how);
    QFETCH(bool, restored);
    Fixture f;
    run(f.cubit.login(QStringLiteral("bruno@acme.com"), QStringLiteral("senha2")));
    QVERIFY(f.cubit.state().isAuthenticated());
    // The token stored by the first sign-in, used below to check the restore request and that the
    // keys are kept.
    const QString token = *f.stored(SecureSessionStorage::kAuthToken);

    // rejected revokes the token on the server, errors answers with an errors member, and slow
    // answers after 2000 ms, beyond the 300 ms deadline.
    if (how == QLatin1String("rejected"))
        f.account.revokeToken(token);
    else if (how == QLatin1String("errors"))
        f.account.script(QStringLiteral("ValidateSessionToken"),
                         {200, errorsAnswer(QStringLiteral("expired")), 0});
    else if (how == QLatin1String("slow"))
        f.account.script(QStringLiteral("ValidateSessionToken"), {200, QByteArray("{\"data\":{}}"), 2000});

    // A new run: a fresh holder over the same session file.
    std::unique_ptr<FakeAccountServer> closed;
    QUrl server = f.account.baseUrl();
    // A server that listened and was then destroyed leaves an address that answers nothing.
    if (how == QLatin1String("unreachable")) {
        closed = std::make_unique<FakeAccountServer>();
        QVERIFY(closed->listen());
        server = closed->baseUrl();
        closed.reset(); // the port is closed again
    }
    // A fresh client, repository and holder over the same session file stand for a new start of
    // the app.
    HttpClient http(QList<QUrl> {server});
    AuthRepositoryImpl repository(http, f.storage(), server, f.chat.baseUrl(), {300ms, 300ms, 300ms});
    AuthCubit cubit(repository);
    run(cubit.checkAuthStatus());
    QCOMPARE(cubit.state().isAuthenticated(), restored);
    if (restored) {
        const UserSessionEntity session = *cubit.state().session;
        QCOMPARE(session.name, QStringLiteral("Bruno Lima"));
        QCOMPARE(session.personId, QStringLiteral("p-bruno"));
        QCOMPARE(session.corporationId, QStringLiteral("corp-acme"));
        // Restoring sends the stored token in the x-auth-token header.
        QCOMPARE(f.account.received().last().headers.value("x-auth-token"), token.toUtf8());
    } else {
        QCOMPARE(cubit.state().kind, AuthState::Kind::Unauthenticated);
        QCOMPARE(f.stored(SecureSessionStorage::kAuthToken), token); // the keys stay
    }
}

void TestAuth::restoreWithoutEmailMakesNoRequest()
{
    Fixture f;
    // A token and a user id, but no e-mail: the restore gives up before sending any request.
    QVERIFY(run(f.storage().write(SecureSessionStorage::kAuthToken, QStringLiteral("t"))));
    QVERIFY(run(f.storage().write(SecureSessionStorage::kUserId, QStringLiteral("u"))));
    run(f.cubit.checkAuthStatus());
    QCOMPARE(f.cubit.state().kind, AuthState::Kind::Unauthenticated);
    QVERIFY(f.account.received().isEmpty());
}

void TestAuth::headerRules()
{
    Fixture f;
    run(f.cubit.login(QStringLiteral("bruno@acme.com"), QStringLiteral("senha2")));
    // Cleared, so only the six calls below are counted.
    f.account.clearReceived();
    run(f.repository.getWorkspaceMembers());
    run(f.repository.checkProfileComplete(QStringLiteral("p-bruno")));
    run(f.repository.findPersonByCpf(QStringLiteral("123")));
    run(f.repository.myDependents());
    run(f.repository.pendingSupervisionRequests());
    run(f.repository.createPairingCode(QStringLiteral("Leo"), QStringLiteral("CHILD")));

    // Each operation and whether it must carry the token; only PersonProfileStatus goes without
    // it, and only GetAllUsers carries the corporation id.
    const QHash<QString, bool> tokenExpected {{QStringLiteral("GetAllUsers"), true},
                                              {QStringLiteral("PersonProfileStatus"), false},
                                              {QStringLiteral("PersonByCpf"), true},
                                              {QStringLiteral("MyDependents"), true},
                                              {QStringLiteral("PendingSupervisionRequests"), true},
                                              {QStringLiteral("CreatePairingCode"), true}};
    const auto received = f.account.received();
    // Same size as the table, so each call produced exactly one request.
    QCOMPARE(received.size(), tokenExpected.size());
    for (const auto &request : received) {
        QVERIFY2(tokenExpected.contains(request.operation), qPrintable(request.operation));
        QCOMPARE(request.headers.contains("x-auth-token"), tokenExpected.value(request.operation));
        QCOMPARE(request.headers.value("x-corporation-id"),
                 request.operation == QLatin1String("GetAllUsers") ? QByteArray("corp-acme") : QByteArray());
        QCOMPARE(request.headers.value("content-type"), QByteArray("application/json"));
    }

    // Sign-in and pairing never carry a token, even with one stored.
    f.account.clearReceived();
    run(f.repository.login(QStringLiteral("ana@acme.com"), QStringLiteral("segredo")));
    // Sent after a sign-in, so a token is stored, yet neither request may carry it.
    run(f.repository.redeemPairing(QStringLiteral("000000")));
    for (const auto &request : f.account.received())
        QVERIFY2(!request.headers.contains("x-auth-token"), qPrintable(request.operation));
}

void TestAuth::memberList_data()
{
    QTest::addColumn<QByteArray>("users");
    // Each entry is five fields joined by '|'; an absent role compares as empty.
    QTest::addColumn<QStringList>("expected"); // "username|email|name|role|avatar"

    QTest::newRow("same local part merges at first place")
        << QByteArray(R"([{"id":"1","email":"Ana@x.com","name":"Ana A"},{"id":"2","email":"joao@x.com"},
                          {"id":"3","email":"ana@y.com","name":"Ana B","role":"Chefe"}])")
        << QStringList {QStringLiteral("ana|ana@y.com|Ana B|Chefe|🦊"),
                        QStringLiteral("joao|joao@x.com|joao|Membro|👤")};
    // The admin address and the user with no e-mail or username are left out; the username-only
    // user is kept and shows the username in place of the e-mail and name.
    QTest::newRow("admin and addressless left out")
        << QByteArray(R"([{"id":"1","email":"ADMIN@x.com"},{"id":"2"},{"id":"3","username":"ana"}])")
        << QStringList {QStringLiteral("ana|ana|ana|Membro|🦊")};
    QTest::newRow("empty list") << QByteArray("[]") << QStringList();
}

void TestAuth::memberList()
{
    QFETCH(QByteArray, users);
    QFETCH(QStringList, expected);
    Fixture f;
    f.account.script(QStringLiteral("GetAllUsers"), {200, "{\"data\":{\"allUsers\":" + users + "}}", 0});
    QStringList got;
    for (const auto &m : run(f.repository.getWorkspaceMembers()))
        got << QStringList {m.username, m.email, m.name, m.role.value_or(QString()), m.avatar}.join(
            QLatin1Char('|'));
    QCOMPARE(got, expected);

    // The same list with status 500 yields nothing.
    f.account.script(QStringLiteral("GetAllUsers"), {500, "{\"data\":{\"allUsers\":" + users + "}}", 0});
    QVERIFY(run(f.repository.getWorkspaceMembers()).isEmpty());
}

void TestAuth::memberListDeadlineLogsAndIsEmpty()
{
    Fixture f;
    // The 2000 ms delay passes the 300 ms deadline.
    f.account.script(QStringLiteral("GetAllUsers"),
                     {200, R"({"data":{"allUsers":[{"email":"a@b.c"}]}})", 2000});
    // Declares the info line as expected; the test fails if it is not logged, and it is not
    // printed.
    QTest::ignoreMessage(
        QtInfoMsg,
        QRegularExpression(QStringLiteral("^>>> \\[AuthRepositoryImpl\\] getWorkspaceMembers error: ")));
    QVERIFY(run(f.repository.getWorkspaceMembers()).isEmpty());
}

void TestAuth::lateAnswerAfterSwitchingUserChangesNothing()
{
    Fixture f;
    // Ana's sign-in answers late; meanwhile the user signs out and Bruno signs in.
    f.account.script(QStringLiteral("Login"),
                     {200,
                      loginAnswer({{QStringLiteral("id"), QStringLiteral("u-ana")},
                                   {QStringLiteral("token"), QStringLiteral("tok-ana")}}),
                      400});
    // The task starts at once and runs until it awaits the server, so the request goes out before
    // the loop below.
    auto slow = f.cubit.login(QStringLiteral("ana@acme.com"), QStringLiteral("segredo"));
    // The first sign-in is at the server, its answer held back, when the user signs out.
    QVERIFY(QTest::qWaitFor(
        [&] {
            const auto requests = f.account.received();
            return std::any_of(requests.cbegin(), requests.cend(),
                               [](const auto &r) { return r.operation == QLatin1String("Login"); });
        },
        5000));
    run(f.cubit.logout());
    // Removes Ana's delayed script, so Bruno's sign-in gets the fake's normal answer.
    f.account.clearScripts();
    run(f.cubit.login(QStringLiteral("bruno@acme.com"), QStringLiteral("senha2")));
    QCOMPARE(f.cubit.state().session->id, QStringLiteral("u-bruno"));
    // Created after Bruno's sign-in, so only changes caused by Ana's late answer are counted.
    QSignalSpy changes(&f.cubit, &CubitBase::changed);
    // Lets Ana's answer arrive and the old sign-in finish.
    QCoro::waitFor(slow);
    QCOMPARE(changes.size(), 0);
    QCOMPARE(f.cubit.state().session->id, QStringLiteral("u-bruno"));
    QCOMPARE(f.stored(SecureSessionStorage::kUserId), QStringLiteral("u-bruno"));
    // The stored token is the one the fake issued for Bruno, not tok-ana.
    QVERIFY(f.stored(SecureSessionStorage::kAuthToken)->startsWith(QStringLiteral("tok-u-bruno")));
}

void TestAuth::answerAfterRepositoryIsGoneWritesNothing()
{
    Fixture f;
    f.account.script(QStringLiteral("Login"),
                     {200,
                      loginAnswer({{QStringLiteral("id"), QStringLiteral("u-ana")},
                                   {QStringLiteral("token"), QStringLiteral("tok-ana")}}),
                      100});
    // A repository whose deadlines are not set here, so only its destruction can cut the call
    // short.
    auto repository
        = std::make_unique<AuthRepositoryImpl>(f.http, f.storage(), f.account.baseUrl(), f.chat.baseUrl());
    auto login = repository->login(QStringLiteral("ana@acme.com"), QStringLiteral("segredo"));
    // Destroyed while the login waits for its 100 ms answer.
    repository.reset();
    // The task still completes, with a failure rather than no value.
    const auto outcome = fakes::waitTask(std::move(login));
    QVERIFY(outcome.has_value());
    QVERIFY(!outcome->ok());
    // The late answer did not reach the session storage.
    QCOMPARE(f.stored(SecureSessionStorage::kAuthToken), std::nullopt);
}

void TestAuth::signOutRemovesSessionKeysOnly()
{
    Fixture f;
    run(f.cubit.login(QStringLiteral("bruno@acme.com"), QStringLiteral("senha2")));
    // A key outside the session keys, which signing out must leave in place.
    QVERIFY(run(f.storage().write(QStringLiteral("other_key"), QStringLiteral("kept"))));
    QSignalSpy changes(&f.cubit, &CubitBase::changed);
    QVERIFY(run(f.cubit.logout()).ok());
    QVERIFY(run(f.cubit.logout()).ok());
    // The second sign-out finds the state unchanged and publishes nothing.
    QCOMPARE(changes.size(), 1); // signing out twice tells listeners once
    for (const QString &key : SecureSessionStorage::sessionKeys())
        QVERIFY2(!f.stored(key), qPrintable(key));
    QCOMPARE(f.stored(QStringLiteral("other_key")), QStringLiteral("kept"));
}

void TestAuth::profileCompletionFeedsAvatarChange()
{
    Fixture f;
    const QString photo = f.dir.filePath(QStringLiteral("me.png"));
    QFile file(photo);
    // Three bytes are enough; the upload only has to carry the file.
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write("png") == 3);
    file.close();
    // The upload answers with a path relative to the chat server.
    f.chat.setReply(QStringLiteral("/api/upload"),
                    HttpFakeServer::Reply::json(R"({"url":"/uploads/me.png"})"));

    run(f.cubit.login(QStringLiteral("ana@acme.com"), QStringLiteral("segredo")));
    ProfileCompletion form;
    form.city = QStringLiteral("Recife");
    form.cpf = QStringLiteral("12345678900");
    form.firstName = QStringLiteral("Ana");
    form.state = QStringLiteral("PE");
    form.surName = QStringLiteral("Souza");
    form.username = QStringLiteral("ignored@example.com"); // the session's e-mail is sent
    QVERIFY(run(f.cubit.completeProfile(form)).ok());
    const auto personId = f.cubit.state().session->personId;
    QVERIFY(personId && !personId->isEmpty());
    QVERIFY(f.cubit.state().session->profileCompleted);
    QCOMPARE(f.stored(SecureSessionStorage::kPersonId), personId);
    const auto completion = f.account.received().last();
    QCOMPARE(completion.variables.value(QStringLiteral("username")).toString(),
             QStringLiteral("ana@acme.com"));
    // The nickname is sent as null.
    QVERIFY(completion.variables.value(QStringLiteral("nickname")).isNull());

    f.account.clearReceived();
    // The session already knows the profile is complete, so the check answers without a request.
    QVERIFY(run(f.cubit.checkProfileComplete()));
    QVERIFY(f.account.received().isEmpty()); // known complete: no request

    const auto url = run(f.cubit.updateAvatar(photo));
    QVERIFY2(url.ok(), qPrintable(url.error()));
    // The relative path is resolved against the chat server's address.
    QCOMPARE(url.value(), f.chat.url(QStringLiteral("/uploads/me.png")).toString());
    // The avatar change is sent for the person id that the profile completion created.
    QCOMPARE(f.account.received().last().variables.value(QStringLiteral("personId")).toString(), *personId);
    QCOMPARE(f.cubit.state().session->avatarUrl, url.value());
    QCOMPARE(f.stored(SecureSessionStorage::kAvatarUrl), url.value());
    const auto upload = f.chat.requestsTo(QStringLiteral("/api/upload")).last();
    QVERIFY(upload.hasHeader("X-Auth-Token"));
    // The upload is multipart, with a purpose field set to avatar and the file's name.
    QVERIFY(upload.body.contains("name=\"purpose\"") && upload.body.contains("avatar"));
    QVERIFY(upload.body.contains("filename=\"me.png\""));
}

void TestAuth::avatarChecks()
{
    Fixture f;
    const QString photo = f.dir.filePath(QStringLiteral("p.png"));
    QFile file(photo);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write("x") == 1);
    file.close();

    // Without a session, the upload is refused before any request.
    QCOMPARE(run(f.cubit.updateAvatar(photo)).error(), QStringLiteral("Não autenticado."));
    run(f.cubit.login(QStringLiteral("ana@acme.com"), QStringLiteral("segredo")));
    f.account.clearReceived();
    // Ana has no person id, so the photo cannot change until her profile is complete; nothing is
    // uploaded.
    QCOMPARE(run(f.cubit.updateAvatar(photo)).error(),
             QStringLiteral("Complete seu perfil antes de trocar a foto."));
    QVERIFY(f.chat.requests().isEmpty());

    run(f.cubit.logout());
    run(f.cubit.login(QStringLiteral("bruno@acme.com"), QStringLiteral("senha2")));
    f.account.clearReceived();
    // A 413, a 201 and URLs pointing at another host all fail; the 201 row shows that a status
    // other than 200 fails even with a usable body.
    const QList<std::pair<HttpFakeServer::Reply, QString>> answers {
        {HttpFakeServer::Reply::text("too big", 413), QStringLiteral("Falha ao enviar a foto (413)")},
        {HttpFakeServer::Reply::json(R"({"url":"/x"})", 201), QStringLiteral("Falha ao enviar a foto (201)")},
        {HttpFakeServer::Reply::json(R"({"url":"//evil.example/x"})"),
         QStringLiteral("resposta de upload sem endereço válido")},
        {HttpFakeServer::Reply::json(R"({"url":"https://evil.example/x"})"),
         QStringLiteral("resposta de upload sem endereço válido")}};
    for (const auto &[reply, error] : answers) {
        f.chat.setReply(QStringLiteral("/api/upload"), reply);
        QCOMPARE(run(f.cubit.updateAvatar(photo)).error(), error);
    }
    // A failed upload never goes on to the avatar change, and the session keeps no avatar.
    QVERIFY(f.account.received().isEmpty()); // no mutation after a failed upload
    QVERIFY(!f.cubit.state().session->avatarUrl);
}

void TestAuth::pairingAndSupervision()
{
    Fixture f;
    run(f.cubit.login(QStringLiteral("carla@mail.com"), QStringLiteral("senha3")));
    const auto code = run(f.cubit.createPairingCode(QStringLiteral("Léo"), QStringLiteral("CHILD")));
    QVERIFY(code.ok());
    const auto dependents = run(f.cubit.myDependents());
    QVERIFY(dependents.ok());
    QCOMPARE(dependents.value().size(), 1);
    const QString dependentId
        = dependents.value().first().value(QStringLiteral("dependentUserId")).toString();
    // The new level is requested but not applied until the dependent answers.
    const auto level = run(f.cubit.setSupervisionLevel(dependentId, 2));
    QVERIFY(level.ok());
    QCOMPARE(level.value().value(QStringLiteral("applied")), QJsonValue(false));
    QCOMPARE(f.account.received().last().variables.value(QStringLiteral("level")), QJsonValue(2));

    // The device of the dependent signs in with the code and answers the request.
    run(f.cubit.logout());
    // Redeeming the code signs in as the dependent, which has no e-mail.
    run(f.cubit.redeemPairing(code.value()));
    QVERIFY(f.cubit.state().isAuthenticated());
    QCOMPARE(f.cubit.state().session->id, dependentId);
    QCOMPARE(f.cubit.state().session->email, QString());
    const auto pending = run(f.cubit.pendingSupervisionRequests());
    QCOMPARE(pending.value().size(), 1);
    QVERIFY(run(f.cubit.respondSupervisionLevel(
                    true, pending.value().first().value(QStringLiteral("requestId")).toString()))
                .ok());
    // Once answered, the request is no longer pending.
    QVERIFY(run(f.cubit.pendingSupervisionRequests()).value().isEmpty());

    // A used code fails with the server's message; an unknown request with its own.
    run(f.cubit.redeemPairing(code.value()));
    QCOMPARE(f.cubit.state(), AuthState::failure(QStringLiteral("Código de pareamento não encontrado.")));
    // An errors answer without a message gets the fallback for releasing.
    f.account.script(QStringLiteral("ReleaseDependent"), {200, errorsAnswer(QJsonValue::Undefined), 0});
    QCOMPARE(run(f.repository.releaseDependent(dependentId)).error(),
             QStringLiteral("Não foi possível liberar essa conta."));
}

void TestAuth::pairingWithNonJsonAnswerUsesFallback()
{
    Fixture f;
    // A 502 with an HTML body gives the fixed invalid-or-expired message.
    f.account.script(QStringLiteral("RedeemPairingCode"), {502, "<html>bad gateway</html>", 0});
    run(f.cubit.redeemPairing(QStringLiteral("123456")));
    QCOMPARE(f.cubit.state(),
             AuthState::failure(QStringLiteral("Código de pareamento inválido ou expirado.")));
    // data set to null yields an empty list, not an error.
    f.account.script(QStringLiteral("PendingSupervisionRequests"), {200, R"({"data":null})", 0});
    QVERIFY(run(f.repository.pendingSupervisionRequests()).value().isEmpty());
}

// Chooses which holder call the stalled test makes; each value matches one data row.
enum class Stalled { login, pairing, createCode, release, level, respond, pending, dependents };
Q_DECLARE_METATYPE(Stalled)

void TestAuth::stalledOperationsFailAfterTheDeadline_data()
{
    QTest::addColumn<Stalled>("call");
    QTest::addColumn<QString>("operation");
    QTest::newRow("sign-in") << Stalled::login << "Login";
    QTest::newRow("pairing") << Stalled::pairing << "RedeemPairingCode";
    QTest::newRow("pairing code") << Stalled::createCode << "CreatePairingCode";
    QTest::newRow("release") << Stalled::release << "ReleaseDependent";
    QTest::newRow("supervision level") << Stalled::level << "SetSupervisionLevel";
    QTest::newRow("supervision answer") << Stalled::respond << "RespondSupervisionLevel";
    QTest::newRow("pending requests") << Stalled::pending << "PendingSupervisionRequests";
    QTest::newRow("dependents") << Stalled::dependents << "MyDependents";
}

void TestAuth::stalledOperationsFailAfterTheDeadline()
{
    QFETCH(Stalled, call);
    QFETCH(QString, operation);
    Fixture f;
    // A repository with four 300 ms deadlines, where the fixture's has three.
    AuthRepositoryImpl repository {
        f.http, f.storage(), f.account.baseUrl(), f.chat.baseUrl(), {300ms, 300ms, 300ms, 300ms}};
    AuthCubit cubit {repository};
    // The fake waits 20 s, far beyond every deadline.
    f.account.script(operation, {200, R"({"data":{}})", 20'000});
    const QString timedOut = QStringLiteral("Tempo de resposta esgotado.");

    std::optional<QString> error;
    // Sign-in and pairing report through the holder's state; the other calls return a result whose
    // error is checked after the switch.
    switch (call) {
    case Stalled::login:
        run(cubit.login(QStringLiteral("ana@acme.com"), QStringLiteral("segredo")));
        QCOMPARE(cubit.state(), AuthState::failure(timedOut));
        break;
    case Stalled::pairing:
        run(cubit.redeemPairing(QStringLiteral("123456")));
        QCOMPARE(cubit.state(), AuthState::failure(timedOut));
        break;
    case Stalled::createCode:
        error = run(cubit.createPairingCode(QStringLiteral("Léo"), QStringLiteral("CHILD"))).error();
        break;
    case Stalled::release:
        error = run(cubit.releaseDependent(QStringLiteral("u-leo"))).error();
        break;
    case Stalled::level:
        error = run(cubit.setSupervisionLevel(QStringLiteral("u-leo"), 2)).error();
        break;
    case Stalled::respond:
        error = run(cubit.respondSupervisionLevel(true, QStringLiteral("r1"))).error();
        break;
    case Stalled::pending:
        error = run(cubit.pendingSupervisionRequests()).error();
        break;
    case Stalled::dependents:
        error = run(cubit.myDependents()).error();
        break;
    }
    if (error)
        QCOMPARE(*error, timedOut);

    // Nothing is left loading: the sign-in works at once when the server answers again.
    f.account.clearScripts();
    // Carla's sign-in runs after the scripts are cleared, so it gets a normal answer and must
    // succeed.
    run(cubit.login(QStringLiteral("carla@mail.com"), QStringLiteral("senha3")));
    QVERIFY(cubit.state().isAuthenticated());
}

QTEST_GUILESS_MAIN(TestAuth)
#include "tst_auth.moc"
