/*
 * Runs one client's full chat stack against the local demo service, with its own temporary folder,
 * session file, fake call engine and chat connection. The constructor boots the call engine.
 * signIn must succeed before the client can send or receive chat. The destructor closes the chat
 * controller before the call holder. The free helpers build a member entry for another client and
 * drive a direct call from ringing to answered.
 */
#include "demo_client.h"

#include "chat_test_support.h"
#include "fakes/fake_engine_environment.h"
#include "fakes/task_wait.h"
#include "support/chat_stack.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

namespace vesk::testing {

namespace {

CallBridge::Options engineOptions(const QStringList &environment, int requestTimeoutMs)
{
    CallBridge::Options options = fakeEngineOptions();
    // An empty environment keeps the fake engine's default one; a timeout of 0 or less keeps the
    // bridge's own wait.
    if (!environment.isEmpty())
        options.environment = environment;
    if (requestTimeoutMs > 0)
        options.requestTimeoutMs = requestTimeoutMs;
    return options;
}

} // namespace

// The initialisers run in declaration order, so the http client, chatUrl and dir all exist before
// completed() reads them for the cubit. The client's lambda reads `token` on each call, so the
// token set later in signIn is picked up.
DemoClient::DemoClient(const QUrl &chat, const QUrl &account, ChatCubit::Options options,
                       const QStringList &engineEnvironment, int engineRequestTimeoutMs)
    : chatUrl(chat)
    , http(QList<QUrl> {chat, account})
    , auth(http, session(), account, chat)
    , bridge(engineOptions(engineEnvironment, engineRequestTimeoutMs))
    , call(callRepository, *preferences)
    , client([this] { return token; }, chat, quickTiming())
    , cubit(auth, call, client, *preferences, completed(std::move(options)))
{
    // As the application root does: a callee's engine already runs when the caller's offer and
    // candidates arrive.
    call.bootEngine();
}

DemoClient::~DemoClient()
{
    // The controller may still hold work that reaches the engine; end it before the bridge goes.
    cubit.close();
    call.close();
}

ChatCubit::Options DemoClient::completed(ChatCubit::Options options)
{
    // Only fields the caller left unset are filled; anything given explicitly stays as it was.
    if (!options.http)
        options.http = &http;
    if (options.chatServer.isEmpty())
        options.chatServer = chatUrl;
    if (!options.session)
        options.session = session();
    if (options.unsentMinutesDir.isEmpty())
        options.unsentMinutesDir = dir.filePath(QStringLiteral("unsent_minutes"));
    return options;
}

SecureSessionStorage DemoClient::session() const
{
    return SecureSessionStorage(dir.filePath(QStringLiteral(".zorp_session.json")), protector);
}

bool DemoClient::signIn(const QString &email)
{
    // A failed task and an error result both count as a failed sign-in.
    const auto login = fakes::waitTask(auth.login(email, QStringLiteral("vesk1234")));
    if (!login || !login->ok())
        return false;
    token = login->value().token;
    signedIn = login->value();
    // The server lists the channels only once it knows who this is: before that, whatever another
    // client sends to this user is lost.
    QSignalSpy known(&client, &ZorpServerClient::onChannelList);
    cubit.syncUserSession(login->value());
    return (!known.isEmpty() || known.wait(5000)) && client.isConnected();
}

QList<QJsonObject> DemoClient::engineRequests(const QString &method)
{
    QList<QJsonObject> found;
    // The fake engine reports what it received through this command; if it fails, an empty list is
    // returned.
    const auto result = fakes::waitTask(bridge.sendCommand(QStringLiteral("fake.received")));
    if (!result || !result->ok())
        return found;
    for (const QJsonValue &request : result->value().value(QLatin1String("requests")).toArray()) {
        if (request.toObject().value(QLatin1String("method")).toString() == method)
            found.append(request.toObject());
    }
    return found;
}

WorkspaceMemberEntity memberOf(const DemoClient &client)
{
    WorkspaceMemberEntity member;
    member.id = client.client.userId().value_or(QString());
    member.email = member.id;
    member.username = member.id.section(QLatin1Char('@'), 0, 0);
    member.name = client.client.userName().value_or(member.username);
    member.isOnline = true;
    return member;
}

bool callAndAnswer(DemoClient &caller, DemoClient &callee)
{
    const QString callerId = caller.client.userId().value_or(QString());
    const QString calleeId = callee.client.userId().value_or(QString());
    // Ringing is confirmed on the callee's side before it accepts, so the acceptance finds an
    // incoming call.
    if (!caller.cubit.initiateDirectCall(memberOf(callee))
        || !QTest::qWaitFor([&] { return callee.state().incomingCallPeerId == callerId; }, 5000))
        return false;
    callee.cubit.acceptDirectCall();
    return QTest::qWaitFor([&] { return caller.state().activeDirectCallPeerId == calleeId; }, 5000);
}

} // namespace vesk::testing
