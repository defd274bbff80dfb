// Guards the chat client: a frame decoded into the wrong event, a wrong envelope, a lost or leaked reconnect.
#include "chat_event_recorder.h"
#include "fakes/fake_chat_server.h"
#include "fakes/task_wait.h"
#include "features/chat/data/zorp_server_client.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTest>
#include <QUrlQuery>
#include <memory>

using namespace vesk;
using vesk::fakes::FakeChatServer;
using vesk::fakes::FakeChatUser;
using vesk::fakes::passTimersOf;

namespace {

// Base interval for the tests. Harness hands clients shortDelay * 10 (400 ms) and shortDelay (40
// ms) as their Timing, and tests pass it to passTimersOf and qWait.
constexpr auto shortDelay = std::chrono::milliseconds(40);

// Filled by captureLog and cleared in init before each test, so counts only see lines from the
// current test.
QStringList capturedLog;

// Installed as the Qt message handler for every message type. Setting VESK_TEST_LOG also mirrors
// each line to stderr for debugging.
void captureLog(QtMsgType, const QMessageLogContext &, const QString &text)
{
    capturedLog.append(text);
    if (qEnvironmentVariableIsSet("VESK_TEST_LOG"))
        fprintf(stderr, "%s\n", qPrintable(text));
}

// Counts whole lines equal to text, not lines that contain it, so expected strings must match the
// logged line exactly.
int logCount(const QString &text)
{
    return int(capturedLog.count(text));
}

// The tests read both ana.userId and ana.email (and likewise for bia), so these fields are given
// the same address.
const FakeChatUser ana {QStringLiteral("ana@vesk.test"), QStringLiteral("ana@vesk.test"),
                        QStringLiteral("Ana")};
const FakeChatUser bia {QStringLiteral("bia@vesk.test"), QStringLiteral("bia@vesk.test"),
                        QStringLiteral("Bia")};

// A fake server with Ana's and Bia's tokens, and clients built against it with short intervals.
struct Harness
{
    // Tokens are registered before listening, so a client never reaches a server that does not yet
    // know them. A failed listen fails the current test through QVERIFY.
    Harness()
    {
        server.addToken(QStringLiteral("tok-ana"), ana);
        server.addToken(QStringLiteral("tok-bia"), bia);
        QVERIFY(server.listen());
    }

    // Wraps a fixed token in a source that returns it on every call. std::nullopt stands for no
    // stored token.
    std::unique_ptr<ZorpServerClient> makeClient(std::optional<QString> token)
    {
        return makeClient([token] { return token; });
    }

    // Each client gets its own token source and the server's base URL, with Timing values of 400
    // ms and 40 ms.
    std::unique_ptr<ZorpServerClient> makeClient(ZorpServerClient::TokenSource source)
    {
        return std::make_unique<ZorpServerClient>(std::move(source), server.baseUrl(),
                                                  ZorpServerClient::Timing {shortDelay * 10, shortDelay});
    }

    // Waits until the server holds n envelopes of the type.
    bool waitForType(const QString &type, int n = 1)
    {
        // The count covers every envelope the server has received since it started, so n is
        // cumulative. For example, n = 2 for "auth" means a second sign-in. It gives up after 5 s.
        return QTest::qWaitFor([&] { return server.receivedOfType(type).size() >= n; }, 5000);
    }

    FakeChatServer server;
};

// Blocks on the connect coroutine while the event loop runs, and returns its result.
bool connectAs(ZorpServerClient &client, const FakeChatUser &user)
{
    return QCoro::waitFor(client.connect(std::nullopt, user.userId, user.name));
}

// Connects and waits until the server has taken the auth and the greeting round (channel list, then the
// client's contact request and its answer) is over, so later frames meet a quiet connection.
bool connectSettled(Harness &harness, ZorpServerClient &client, const FakeChatUser &user)
{
    // Counted before connecting, so only the get_contacts sent by this connection's greeting
    // satisfies the wait below.
    const qsizetype asked = harness.server.receivedOfType(QStringLiteral("get_contacts")).size();
    if (!connectAs(client, user))
        return false;
    if (!harness.waitForType(QStringLiteral("get_contacts"), int(asked) + 1))
        return false;
    // The contacts answer is the last frame of the greeting; a round trip behind it proves it arrived.
    bool ended = false;
    // Watches for the barrier id. ended stays true once seen, even if other deletions follow.
    auto connection
        = QObject::connect(&client, &ZorpServerClient::onChannelDeleted, [&ended](const QString &id) {
              ended = ended || id == QLatin1String("__settled__");
          });
    // The server writes frames in order, so the barrier arriving means the contacts answer before
    // it has already been handled.
    harness.server.sendToAll(
        QStringLiteral(R"({"type":"channel_deleted","payload":{"channel_id":"__settled__"}})"));
    const bool settled = QTest::qWaitFor([&] { return ended; }, 5000);
    // Dropped here because the lambda captures the local ended by reference and must not outlive
    // this call.
    QObject::disconnect(connection);
    return settled;
}

// Ana and Bia signed in to one fake, each with a recorder of what her client reports after sign-in.
struct AnaAndBia
{
    // Signs in Ana and then Bia, one after the other. The recorders are then cleared so greeting
    // events do not leak into what the test checks.
    bool signIn()
    {
        if (!connectSettled(harness, *anaClient, ana) || !connectSettled(harness, *biaClient, bia))
            return false;
        anaEvents.events.clear();
        biaEvents.events.clear();
        return true;
    }

    Harness harness;
    // Members initialise in declaration order. The harness must exist before the clients read its
    // URL, and the clients before the recorders attach to them.
    std::unique_ptr<ZorpServerClient> anaClient = harness.makeClient(QStringLiteral("tok-ana"));
    std::unique_ptr<ZorpServerClient> biaClient = harness.makeClient(QStringLiteral("tok-bia"));
    ChatEventRecorder anaEvents {anaClient.get()};
    ChatEventRecorder biaEvents {biaClient.get()};
};

// QJsonDocument writes object keys sorted, not in the order they were received, so expected
// strings used with this helper list keys alphabetically.
QString compact(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Waits for the first event of that signal the recorder holds, and gives it (undefined when none came).
QJsonValue awaitEvent(const ChatEventRecorder &recorder, const QString &signal)
{
    // Scans from the oldest event and returns the first match. Undefined marks that none exists
    // yet.
    const auto find = [&]() -> QJsonValue {
        for (const auto &[name, value] : recorder.events) {
            if (name == signal)
                return value;
        }
        return QJsonValue(QJsonValue::Undefined);
    };
    // On timeout the result is not checked here. find() then returns Undefined, and the caller's
    // comparison fails.
    [[maybe_unused]] const bool came = QTest::qWaitFor([&] { return !find().isUndefined(); }, 5000);
    return find();
}

} // namespace

// Data-driven test functions run once per row. init and cleanup wrap every run.
class TestChatClient : public QObject
{
    Q_OBJECT

private:
    // One connection shared by the table rows, which only watch frames go by.
    ZorpServerClient &sharedClient();
    // Built lazily by sharedClient and kept across rows and test functions, so table rows avoid a
    // new sign-in each.
    std::unique_ptr<Harness> _shared;
    std::unique_ptr<ZorpServerClient> _sharedClient;

private Q_SLOTS:
    void init();
    void cleanup();
    void authFrameAndUrl_data();
    void authFrameAndUrl();
    void tokenIsNeverLoggedNorReused();
    void unknownTokenReachesAuthError();
    void inboundFrames_data();
    void inboundFrames();
    void channelListAsksForContacts();
    void outboundEnvelopes_data();
    void outboundEnvelopes();
    void reconnectsOnceAfterTheServerDrops();
    void noReconnectAfterDisconnect();
    void forceReconnectReplacesTheSocket();
    void disconnectWhileConnectingLeavesNothingOpen();
    void sendsWhileDownArriveInOrderAfterReconnect();
    void silentServerIsDroppedAfterTwoPings();
    void oversizedMessageIsRefused();
    void queueIsDroppedOnDisconnectAndOnUserChange();
    void messagesReachEveryMemberThroughTheFake();
    void contactsAndCallsAreRelayedWithTheStampedSender();
    void fakeStampsTheSendersAvatar_data();
    void fakeStampsTheSendersAvatar();
    void fakeBringsInvitedPeopleIntoGroups();
    void fakeHistoryKeepsWhatWasLeft();
    void fakeKeepsAnInvitationUntilItIsAnswered();
    void fakeNamesTheHuddlesPeople();
};

// Clearing and installing per run keeps each row's log counts independent.
void TestChatClient::init()
{
    capturedLog.clear();
    qInstallMessageHandler(captureLog);
}

// Restores Qt's default handler so output after the test is not captured.
void TestChatClient::cleanup()
{
    qInstallMessageHandler(nullptr);
}

// Creates the harness and client on first use and settles the connection once.
ZorpServerClient &TestChatClient::sharedClient()
{
    if (!_sharedClient) {
        _shared = std::make_unique<Harness>();
        _sharedClient = _shared->makeClient(QStringLiteral("tok-ana"));
        // qFatal ends the whole run, since every later row depends on this connection.
        if (!connectSettled(*_shared, *_sharedClient, ana))
            qFatal("the shared connection did not come up");
    }
    return *_sharedClient;
}

// The three rows cover a token, no stored token, and an empty token. The last two must look
// identical on the wire: no query string and "token":"" in the auth payload.
void TestChatClient::authFrameAndUrl_data()
{
    QTest::addColumn<std::optional<QString>>("token");
    QTest::addColumn<QString>("expectedQuery");
    QTest::addColumn<QString>("expectedAuth");
    QTest::newRow("with token") << std::optional<QString>(QStringLiteral("tok-ana"))
                                << QStringLiteral("token=tok-ana")
                                << QStringLiteral(R"({"type":"auth","channel_id":null,"target_id":null,)"
                                                  R"("payload":{"user_id":"ana@vesk.test","user_name":"Ana",)"
                                                  R"("avatar":"🐕","token":"tok-ana"}})");
    QTest::newRow("no stored token") << std::optional<QString>() << QString()
                                     << QStringLiteral(
                                            R"({"type":"auth","channel_id":null,"target_id":null,)"
                                            R"("payload":{"user_id":"ana@vesk.test","user_name":"Ana",)"
                                            R"("avatar":"🐕","token":""}})");
    QTest::newRow("empty token") << std::optional<QString>(QString()) << QString()
                                 << QStringLiteral(
                                        R"({"type":"auth","channel_id":null,"target_id":null,)"
                                        R"("payload":{"user_id":"ana@vesk.test","user_name":"Ana",)"
                                        R"("avatar":"🐕","token":""}})");
}

// Each row gets a fresh harness, so the first handshake and the first received frame both belong
// to this connection.
void TestChatClient::authFrameAndUrl()
{
    QFETCH(std::optional<QString>, token);
    QFETCH(QString, expectedQuery);
    QFETCH(QString, expectedAuth);
    Harness harness;
    auto client = harness.makeClient(token);
    QVERIFY(connectAs(*client, ana));
    QVERIFY(client->isConnected());
    QVERIFY(harness.waitForType(QStringLiteral("auth")));
    // Exactly one handshake means connecting did not retry.
    QCOMPARE(harness.server.handshakeUrls().size(), 1);
    const QUrl url = harness.server.handshakeUrls().first();
    QCOMPARE(url.path(), QStringLiteral("/ws"));
    // For the tokenless rows expectedQuery is empty, which is what url.query() gives when the URL
    // has no query.
    QCOMPARE(url.query(), expectedQuery);
    // The auth envelope is the first frame on the socket, written in its key order.
    QCOMPARE(harness.server.received().first().raw, expectedAuth);
}

// The token source reads stored by reference at each connect, so resetting stored changes what the
// next connect sees.
void TestChatClient::tokenIsNeverLoggedNorReused()
{
    Harness harness;
    std::optional<QString> stored = QStringLiteral("tok-ana");
    auto client = harness.makeClient([&stored] { return stored; });
    QVERIFY(connectAs(*client, ana));
    QVERIFY(harness.waitForType(QStringLiteral("auth")));
    // The connect log names the socket URL, which is the base URL with http: turned into ws: plus
    // /ws, and the identity. It must appear exactly once and carry no token.
    QVERIFY(logCount(QStringLiteral(">>> [ZorpServerClient] Connected to %1 as Ana (ana@vesk.test)")
                         .arg(harness.server.baseUrl().toString().replace(QLatin1String("http:"),
                                                                          QLatin1String("ws:"))
                              + QLatin1String("/ws")))
            == 1);

    // Bia signs in next but her token cannot be read: Ana's must not go out with Bia's identity.
    stored.reset();
    // Second connect on the same client, now as Bia, with the source returning nothing.
    QVERIFY(connectAs(*client, bia));
    QVERIFY(harness.waitForType(QStringLiteral("auth"), 2));
    QCOMPARE(harness.server.handshakeUrls().size(), 2);
    // The second handshake must carry no query at all, so the earlier token was not kept.
    QVERIFY(!harness.server.handshakeUrls().at(1).hasQuery());
    const QJsonObject secondAuth = harness.server.receivedOfType(QStringLiteral("auth")).at(1);
    QCOMPARE(secondAuth.value(QLatin1String("payload")).toObject().value(QLatin1String("token")).toString(),
             QString());

    // Every captured line, from both sign-ins, must be free of the token text.
    for (const QString &line : std::as_const(capturedLog))
        QVERIFY2(!line.contains(QLatin1String("tok-ana")), qPrintable(line));
}

// The fake does not know this token, so its error must surface as onAuthError and be logged once.
void TestChatClient::unknownTokenReachesAuthError()
{
    Harness harness;
    auto client = harness.makeClient(QStringLiteral("tok-stale"));
    ChatEventRecorder recorder(client.get());
    QVERIFY(connectAs(*client, ana));
    // Waits for any event at all. The first one must be the auth error, so nothing else reached
    // the recorder before it.
    QVERIFY(QTest::qWaitFor([&] { return !recorder.events.isEmpty(); }, 5000));
    QCOMPARE(recorder.events.first().first, QStringLiteral("onAuthError"));
    QCOMPARE(recorder.events.first().second.toString(), QStringLiteral("invalid token"));
    QCOMPARE(logCount(QStringLiteral(">>> [ZorpServerClient] Server error: invalid token")), 1);
}

// Rows come from a fixture file under the source tree. Each row has name, frame, expect and an
// optional log. A missing log becomes an empty string.
void TestChatClient::inboundFrames_data()
{
    QTest::addColumn<QString>("frame");
    QTest::addColumn<QJsonArray>("expected");
    // The line the client logs for the frame, when it drops it on purpose.
    QTest::addColumn<QString>("logged");
    QFile file(QStringLiteral(VESK_TEST_SOURCE_DIR "/fixtures/inbound_frames.json"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonArray rows = QJsonDocument::fromJson(file.readAll()).array();
    // Without this check an unreadable or empty file would yield zero rows and the test would pass
    // without checking anything.
    QVERIFY(!rows.isEmpty());
    for (const QJsonValue &row : rows) {
        const QJsonObject object = row.toObject();
        QTest::newRow(qPrintable(object.value(QLatin1String("name")).toString()))
            << object.value(QLatin1String("frame")).toString()
            << object.value(QLatin1String("expect")).toArray()
            << object.value(QLatin1String("log")).toString();
    }
}

// Rows share one connection, but each row gets its own recorder. The recorder is destroyed at the
// end of the row, so its connections end with it.
void TestChatClient::inboundFrames()
{
    QFETCH(QString, frame);
    QFETCH(QJsonArray, expected);
    QFETCH(QString, logged);
    ZorpServerClient &client = sharedClient();
    Harness &harness = *_shared;
    ChatEventRecorder recorder(&client);
    // Counted before sending, so the check below requires exactly one new line from this row's
    // frame.
    const int loggedBefore = logCount(logged);
    // Barrier frame: the server sends in order, so once the recorder holds __end__, every event
    // from the row's frame has already arrived.
    const QString end = QStringLiteral(R"({"type":"channel_deleted","payload":{"channel_id":"__end__"}})");

    harness.server.sendToAll(frame);
    harness.server.sendToAll(end);
    QVERIFY(QTest::qWaitFor(
        [&] {
            return !recorder.events.isEmpty()
                && recorder.events.last().second == QJsonValue(QStringLiteral("__end__"));
        },
        5000));
    // Drops the barrier's own onChannelDeleted event, which is not part of the expectation.
    recorder.events.removeLast();
    // A channel list makes the client ask for contacts; the server's answer is not the frame's event.
    const auto isSignal = [](const char *name) {
        return [name](const auto &event) { return event.first == QLatin1String(name); };
    };
    // When the frame produced a channel list, the client's get_contacts brings back an
    // onContactsList that may arrive after the barrier. The test waits for one more event and
    // removes it, checking that it is indeed the contacts list.
    if (std::any_of(recorder.events.cbegin(), recorder.events.cend(), isSignal("onChannelList"))) {
        const qsizetype before = recorder.events.size();
        QVERIFY(QTest::qWaitFor([&] { return recorder.events.size() > before; }, 5000));
        QCOMPARE(recorder.events.takeLast().first, QStringLiteral("onContactsList"));
    }

    // Builds the same shape as the fixture's expect array: one {signal, value} object per event,
    // in order.
    QJsonArray actual;
    for (const auto &[signal, value] : std::as_const(recorder.events))
        actual.append(QJsonObject {{QStringLiteral("signal"), signal}, {QStringLiteral("value"), value}});
    // Compared as JSON text so a mismatch prints readably. Object keys are sorted on both sides,
    // so only content and array order matter.
    QCOMPARE(QJsonDocument(actual).toJson(), QJsonDocument(expected).toJson());
    // A log line is checked only for rows that name one.
    if (!logged.isEmpty())
        QCOMPARE(logCount(logged), loggedBefore + 1);
}

// The recorder is attached after settling, so the greeting's events do not count. The empty list
// must record [] and trigger a second get_contacts, the first being the greeting's.
void TestChatClient::channelListAsksForContacts()
{
    Harness harness;
    auto client = harness.makeClient(QStringLiteral("tok-ana"));
    QVERIFY(connectSettled(harness, *client, ana));
    ChatEventRecorder recorder(client.get());
    harness.server.sendToAll(QStringLiteral(R"({"type":"channel_list","payload":[]})"));
    QVERIFY(harness.waitForType(QStringLiteral("get_contacts"), 2));
    QCOMPARE(recorder.events.first().first, QStringLiteral("onChannelList"));
    QCOMPARE(recorder.events.first().second, QJsonValue(QJsonArray()));
    QCOMPARE(compact(harness.server.receivedOfType(QStringLiteral("get_contacts")).last()),
             QStringLiteral(R"({"channel_id":null,"payload":{},"target_id":null,"type":"get_contacts"})"));
}

// Each row pairs a send call with the exact raw text expected on the wire, so both key order and
// values are checked.
void TestChatClient::outboundEnvelopes_data()
{
    QTest::addColumn<std::function<void(ZorpServerClient &)>>("send");
    QTest::addColumn<QString>("expected");
    using Send = std::function<void(ZorpServerClient &)>;
    // Adds a named row from a send callable and the expected JSON written as UTF-8.
    const auto row = [](const char *name, Send send, const char *expected) {
        QTest::newRow(name) << send << QString::fromUtf8(expected);
    };
    // Shared by the createChannel and updateGroupPrivacy rows.
    GroupPrivacySettings privacy;
    privacy.onlyAdminsCanMessage = true;

    // Without options only the basic keys go out. sender_name and sender_avatar are the same as in
    // the auth frame.
    row(
        "sendChatMessage, positional arguments only",
        [](ZorpServerClient &c) { c.sendChatMessage("c1", "oi", "m1", "personal"); },
        R"({"type":"chat_message","channel_id":"c1","target_id":null,"payload":{"id":"m1","sender_name":"Ana",)"
        R"("sender_avatar":"🐕","content":"oi","kind":"text","workspace_scope":"personal"}})");
    // Each set option appears in the payload between kind and workspace_scope, with the reply
    // fields after workspace_scope.
    row(
        "sendChatMessage, voice clip replying",
        [](ZorpServerClient &c) {
            ChatMessageOptions options;
            options.kind = QStringLiteral("audio_ptt");
            options.audioDuration = 7;
            options.attachmentUrl = QStringLiteral("http://x/a.m4a");
            options.attachmentName = QStringLiteral("a.m4a");
            options.attachmentSize = 1024;
            options.attachmentType = QStringLiteral("audio");
            options.replyToId = QStringLiteral("m0");
            options.replyToSender = QStringLiteral("Bia");
            options.replyToContent = QStringLiteral("Oi...");
            c.sendChatMessage("c1", "Mensagem de voz (7s)", "m2", "ws-1", options);
        },
        R"({"type":"chat_message","channel_id":"c1","target_id":null,"payload":{"id":"m2","sender_name":"Ana",)"
        R"j("sender_avatar":"🐕","content":"Mensagem de voz (7s)","kind":"audio_ptt","audio_duration":7,)j"
        R"("attachment_url":"http://x/a.m4a","attachment_name":"a.m4a","attachment_size":1024,)"
        R"("attachment_type":"audio","workspace_scope":"ws-1","reply_to_id":"m0","reply_to_sender":"Bia",)"
        R"("reply_to_content":"Oi..."}})");
    row(
        "sendEditMessage", [](ZorpServerClient &c) { c.sendEditMessage("c1", "novo", "m1", "personal"); },
        R"({"type":"chat_message_edit","channel_id":"c1","target_id":null,)"
        R"("payload":{"message_id":"m1","content":"novo","workspace_scope":"personal"}})");
    row(
        "sendDeleteMessageForEveryone",
        [](ZorpServerClient &c) { c.sendDeleteMessageForEveryone("c1", "m1", "personal"); },
        R"({"type":"chat_message_delete","channel_id":"c1","target_id":null,)"
        R"("payload":{"message_id":"m1","workspace_scope":"personal"}})");
    row(
        "sendReaction", [](ZorpServerClient &c) { c.sendReaction("c1", "m1", "👍", 3, "personal"); },
        R"({"type":"chat_reaction","channel_id":"c1","target_id":null,)"
        R"("payload":{"message_id":"m1","emoji":"👍","count":3,"workspace_scope":"personal"}})");
    row(
        "sendNudge", [](ZorpServerClient &c) { c.sendNudge("c1", "bug_swarm", "personal"); },
        R"({"type":"chat_nudge","channel_id":"c1","target_id":null,)"
        R"("payload":{"kind":"bug_swarm","sender_name":"Ana","sender_avatar":"🐕","workspace_scope":"personal"}})");
    row(
        "requestContacts", [](ZorpServerClient &c) { c.requestContacts(); },
        R"({"type":"get_contacts","channel_id":null,"target_id":null,"payload":{}})");
    row(
        "saveContact, every detail",
        [](ZorpServerClient &c) {
            c.saveContact("bia@vesk.test",
                          ContactDetails {QStringLiteral("Bia"), QStringLiteral("🐱"),
                                          QStringLiteral("http://x/b.png"), QStringLiteral("Bi")});
        },
        R"({"type":"save_contact","channel_id":null,"target_id":null,"payload":{"contact_email":"bia@vesk.test",)"
        R"("contact_name":"Bia","contact_avatar":"🐱","contact_avatar_url":"http://x/b.png","nickname":"Bi"}})");
    // A nickname set to an empty string is still written as "nickname":"". Details left unset are
    // omitted.
    row(
        "saveContact, nickname only",
        [](ZorpServerClient &c) {
            ContactDetails details;
            details.nickname = QString();
            c.saveContact("bia@vesk.test", details);
        },
        R"({"type":"save_contact","channel_id":null,"target_id":null,)"
        R"("payload":{"contact_email":"bia@vesk.test","nickname":""}})");
    row(
        "deleteContact", [](ZorpServerClient &c) { c.deleteContact("bia@vesk.test"); },
        R"({"type":"delete_contact","channel_id":null,"target_id":null,"payload":{"contact_email":"bia@vesk.test"}})");
    // <now> stands in the expectation for the timestamp, which outboundEnvelopes replaces before
    // comparing.
    row(
        "sendContactRequest without avatar URL",
        [](ZorpServerClient &c) {
            c.sendContactRequest(std::nullopt, "ana@vesk.test", "Ana", "bia@vesk.test");
        },
        R"({"type":"contact_request","channel_id":null,"target_id":"bia@vesk.test","sender_id":"ana@vesk.test",)"
        R"("payload":{"sender_email":"ana@vesk.test","sender_name":"Ana","sender_avatar":"🐕",)"
        R"("target_identifier":"bia@vesk.test","timestamp":<now>}})");
    row(
        "sendContactRequest with avatar URL",
        [](ZorpServerClient &c) {
            c.sendContactRequest(QStringLiteral("http://x/a.png"), "ana@vesk.test", "Ana", "bia@vesk.test");
        },
        R"({"type":"contact_request","channel_id":null,"target_id":"bia@vesk.test","sender_id":"ana@vesk.test",)"
        R"("payload":{"sender_email":"ana@vesk.test","sender_name":"Ana","sender_avatar":"🐕",)"
        R"("sender_avatar_url":"http://x/a.png","target_identifier":"bia@vesk.test","timestamp":<now>}})");
    row(
        "sendContactResponse",
        [](ZorpServerClient &c) {
            c.sendContactResponse(true, "ana@vesk.test", "Ana", "bia@vesk.test",
                                  QStringLiteral("http://x/a.png"));
        },
        R"({"type":"contact_response","channel_id":null,"target_id":"bia@vesk.test","sender_id":"ana@vesk.test",)"
        R"("payload":{"accepted":true,"responder_email":"ana@vesk.test","responder_name":"Ana",)"
        R"("responder_avatar":"🐕","responder_avatar_url":"http://x/a.png"}})");
    // A topic of std::nullopt is written as "topic":"".
    row(
        "createChannel without topic",
        [privacy](ZorpServerClient &c) {
            c.createChannel("grp-1", {QStringLiteral("bia@vesk.test")}, true, "grupo", privacy, std::nullopt,
                            "text", "personal");
        },
        R"({"type":"create_channel","channel_id":null,"target_id":null,"payload":{"id":"grp-1","name":"grupo",)"
        R"("type":"text","topic":"","is_private":true,"initial_members":["bia@vesk.test"],)"
        R"("privacy":{"is_private":true,"only_admins_can_invite":true,"only_admins_can_message":true,)"
        R"("only_admins_can_edit_info":true},"workspace_scope":"personal"}})");
    row(
        "deleteChannel", [](ZorpServerClient &c) { c.deleteChannel("grp-1", "personal"); },
        R"({"type":"delete_channel","channel_id":"grp-1","target_id":null,"payload":{"workspace_scope":"personal"}})");
    row(
        "addGroupMember", [](ZorpServerClient &c) { c.addGroupMember("grp-1", "member", "bia@vesk.test"); },
        R"({"type":"add_group_member","channel_id":"grp-1","target_id":null,)"
        R"("payload":{"target_email":"bia@vesk.test","role":"member"}})");
    row(
        "removeGroupMember", [](ZorpServerClient &c) { c.removeGroupMember("grp-1", "bia@vesk.test"); },
        R"({"type":"remove_group_member","channel_id":"grp-1","target_id":null,)"
        R"("payload":{"target_user_id":"bia@vesk.test"}})");
    row(
        "updateGroupRole", [](ZorpServerClient &c) { c.updateGroupRole("grp-1", "admin", "bia@vesk.test"); },
        R"({"type":"update_group_role","channel_id":"grp-1","target_id":null,)"
        R"("payload":{"target_user_id":"bia@vesk.test","role":"admin"}})");
    row(
        "updateGroupInfo", [](ZorpServerClient &c) { c.updateGroupInfo("grp-1", "Novo", ""); },
        R"({"type":"update_group_info","channel_id":"grp-1","target_id":null,"payload":{"name":"Novo","topic":""}})");
    row(
        "updateGroupPrivacy", [privacy](ZorpServerClient &c) { c.updateGroupPrivacy("grp-1", privacy); },
        R"({"type":"update_group_privacy","channel_id":"grp-1","target_id":null,"payload":{"is_private":true,)"
        R"("only_admins_can_invite":true,"only_admins_can_message":true,"only_admins_can_edit_info":true}})");
    row(
        "respondToGroupInvite declining", [](ZorpServerClient &c) { c.respondToGroupInvite(false, "grp-1"); },
        R"({"type":"group_invite_response","channel_id":"grp-1","target_id":null,"payload":{"action":"decline"}})");
    row(
        "respondToGroupInvite accepting", [](ZorpServerClient &c) { c.respondToGroupInvite(true, "grp-1"); },
        R"({"type":"group_invite_response","channel_id":"grp-1","target_id":null,"payload":{"action":"accept"}})");
    // Without a scope the payload is an empty object. With one, it holds only workspace_scope.
    row(
        "startHuddleRecording without scope", [](ZorpServerClient &c) { c.startHuddleRecording("hud-1"); },
        R"({"type":"huddle_record_start","channel_id":"hud-1","target_id":null,"payload":{}})");
    row(
        "stopHuddleRecording with scope",
        [](ZorpServerClient &c) { c.stopHuddleRecording("hud-1", QStringLiteral("personal")); },
        R"({"type":"huddle_record_stop","channel_id":"hud-1","target_id":null,"payload":{"workspace_scope":"personal"}})");
    // OrderedJsonObject keeps insertion order, so "z" comes before "a". All three address parts
    // are filled.
    row(
        "sendEnvelope with every address",
        [](ZorpServerClient &c) {
            OrderedJsonObject payload;
            payload.add(QStringLiteral("z"), 1).add(QStringLiteral("a"), 2);
            c.sendEnvelope(
                "screen_annotation",
                EnvelopeAddress {QStringLiteral("c1"), QStringLiteral("bia"), QStringLiteral("ana")},
                payload);
        },
        R"({"type":"screen_annotation","channel_id":"c1","target_id":"bia","sender_id":"ana","payload":{"z":1,"a":2}})");
}

// The new frame sits at index before in the server's list, because the shared server keeps frames
// from earlier rows.
void TestChatClient::outboundEnvelopes()
{
    QFETCH(std::function<void(ZorpServerClient &)>, send);
    QFETCH(QString, expected);
    ZorpServerClient &client = sharedClient();
    Harness &harness = *_shared;
    const qsizetype before = harness.server.received().size();
    const qint64 sentAt = QDateTime::currentMSecsSinceEpoch();
    send(client);
    QVERIFY(QTest::qWaitFor([&] { return harness.server.received().size() > before; }, 5000));
    QString raw = harness.server.received().at(before).raw;

    // A contact request carries the time it was written.
    static const QRegularExpression timestamp(QStringLiteral(R"("timestamp":(\d+))"));
    const QRegularExpressionMatch match = timestamp.match(raw);
    // Only rows expecting <now> get this check. The captured number must lie within 60 s of the
    // moment of sending and is then replaced, for example "timestamp":1234 becomes
    // "timestamp":<now>, so the rest compares exactly.
    if (expected.contains(QLatin1String("<now>"))) {
        QVERIFY(match.hasMatch());
        QVERIFY(qAbs(match.captured(1).toLongLong() - sentAt) < 60'000);
        raw.replace(match.capturedStart(1), match.capturedLength(1), QStringLiteral("<now>"));
    }
    QCOMPARE(raw, expected);
}

// After a drop exactly one reconnect follows: two auth frames in total.
void TestChatClient::reconnectsOnceAfterTheServerDrops()
{
    Harness harness;
    auto client = harness.makeClient(QStringLiteral("tok-ana"));
    QVERIFY(connectSettled(harness, *client, ana));
    harness.server.dropAll();
    QVERIFY(QTest::qWaitFor([&] { return harness.server.receivedOfType(QStringLiteral("auth")).size() == 2; },
                            5000));
    QVERIFY(client->isConnected());
    // An error followed by the end of the stream arms one timer, not two: a second would have fired
    // by now and logged its attempt.
    QVERIFY(passTimersOf(shortDelay));
    QCOMPARE(harness.server.handshakeUrls().size(), 2);
    QCOMPARE(logCount(QStringLiteral(">>> [ZorpServerClient] Disconnected from server")), 1);
    QCOMPARE(logCount(QStringLiteral(">>> [ZorpServerClient] Attempting auto-reconnect...")), 1);

    // A server that refuses the handshake is retried, each attempt logged, until it answers again.
    harness.server.setCloseAfterHandshake(true);
    harness.server.dropAll();
    QVERIFY(QTest::qWaitFor([&] { return harness.server.handshakeUrls().size() >= 5; }, 5000));
    harness.server.setCloseAfterHandshake(false);
    QVERIFY(QTest::qWaitFor([&] { return client->isConnected(); }, 5000));
}

// A manual disconnect must leave no reconnect behind.
void TestChatClient::noReconnectAfterDisconnect()
{
    Harness harness;
    auto client = harness.makeClient(QStringLiteral("tok-ana"));
    QVERIFY(connectSettled(harness, *client, ana));
    client->disconnect();
    QVERIFY(!client->isConnected());
    QVERIFY(QTest::qWaitFor([&] { return harness.server.openConnectionCount() == 0; }, 5000));
    QVERIFY(passTimersOf(shortDelay));
    QCOMPARE(logCount(QStringLiteral(">>> [ZorpServerClient] Attempting auto-reconnect...")), 0);
    QCOMPARE(harness.server.handshakeUrls().size(), 1);
    // forceReconnect on a manually disconnected client returns false and attempts nothing.
    QVERIFY(!QCoro::waitFor(client->forceReconnect()));
    QCOMPARE(logCount(QStringLiteral(">>> [ZorpServerClient] Attempting auto-reconnect...")), 0);

    // A later connect clears the manual mark.
    QVERIFY(connectAs(*client, ana));
    QCOMPARE(harness.server.handshakeUrls().size(), 2);
}

// forceReconnect before any connect returns false. After a connect it returns true and swaps the
// socket.
void TestChatClient::forceReconnectReplacesTheSocket()
{
    Harness harness;
    auto client = harness.makeClient(QStringLiteral("tok-ana"));
    QVERIFY(!QCoro::waitFor(client->forceReconnect()));
    QVERIFY(connectSettled(harness, *client, ana));
    QVERIFY(QCoro::waitFor(client->forceReconnect()));
    QVERIFY(harness.waitForType(QStringLiteral("auth"), 2));
    // One open connection afterwards means the old socket was closed, not left open next to the
    // new one.
    QVERIFY(QTest::qWaitFor([&] { return harness.server.openConnectionCount() == 1; }, 5000));
    QVERIFY(passTimersOf(shortDelay));
    QCOMPARE(logCount(QStringLiteral(">>> [ZorpServerClient] Attempting auto-reconnect...")), 0);
    QCOMPARE(harness.server.handshakeUrls().size(), 2);
    QCOMPARE(logCount(QStringLiteral(">>> [ZorpServerClient] forceReconnect() requested")), 1);
    // No "Disconnected from server" line, so replacing the socket does not go through the drop
    // path.
    QCOMPARE(logCount(QStringLiteral(">>> [ZorpServerClient] Disconnected from server")), 0);
    // The token already held is used again.
    QCOMPARE(harness.server.handshakeUrls().at(1).query(), QStringLiteral("token=tok-ana"));
}

// The stalled server holds the handshake, so the connect is still pending when disconnect runs.
// The pending connect must then resolve false.
void TestChatClient::disconnectWhileConnectingLeavesNothingOpen()
{
    Harness harness;
    auto client = harness.makeClient(QStringLiteral("tok-ana"));
    harness.server.setStalled(true);
    auto connecting = client->connect(std::nullopt, ana.userId, ana.name);
    QTest::qWait(int(shortDelay.count()));
    client->disconnect();
    QVERIFY(!QCoro::waitFor(connecting));
    harness.server.setStalled(false);
    // The server takes the handshakes it held in order: once a later client is in, the abandoned one
    // has been served too; no reconnection follows either.
    auto later = harness.makeClient(QStringLiteral("tok-bia"));
    QVERIFY(connectSettled(harness, *later, bia));
    QVERIFY(passTimersOf(shortDelay));
    QVERIFY(!client->isConnected());
    QCOMPARE(harness.server.openConnectionCount(), 1);
    QCOMPARE(logCount(QStringLiteral(">>> [ZorpServerClient] Attempting auto-reconnect...")), 0);
}

// Covers the send queue across a drop.
void TestChatClient::sendsWhileDownArriveInOrderAfterReconnect()
{
    Harness harness;
    auto client = harness.makeClient(QStringLiteral("tok-ana"));
    // Before the first connect nothing is sent or kept.
    client->sendChatMessage("c1", "cedo", "m0", "personal");
    // Sending before the first connect neither sends nor queues.
    QCOMPARE(client->queuedEnvelopeCount(), 0);

    QVERIFY(connectSettled(harness, *client, ana));
    harness.server.setCloseAfterHandshake(true);
    harness.server.dropAll();
    QVERIFY(QTest::qWaitFor([&] { return !client->isConnected(); }, 5000));
    client->sendChatMessage("c1", "um", "m1", "personal");
    client->sendEnvelope("call_invite",
                         EnvelopeAddress {std::nullopt, QStringLiteral("bia@vesk.test"), std::nullopt});
    client->sendReaction("c1", "m1", "👍", 1, "personal");
    client->sendChatMessage("c1", "dois", "m2", "personal");
    // Four sends but three queued: the call_invite is not kept while down.
    QCOMPARE(client->queuedEnvelopeCount(), 3);
    harness.server.setCloseAfterHandshake(false);
    QVERIFY(harness.waitForType(QStringLiteral("chat_message"), 2));

    QStringList order;
    bool afterLastAuth = false;
    // The list restarts at every auth, so only frames after the final sign-in remain. get_contacts
    // is skipped because the greeting sends it.
    for (const auto &received : harness.server.received()) {
        const QString type = received.envelope.value(QLatin1String("type")).toString();
        if (type == QLatin1String("auth")) {
            afterLastAuth = true;
            order.clear();
        } else if (afterLastAuth && type != QLatin1String("get_contacts")) {
            order.append(type + QLatin1Char(':')
                         + received.envelope.value(QLatin1String("payload"))
                               .toObject()
                               .value(QLatin1String("content"))
                               .toString());
        }
    }
    // The reaction has no content, so it appears as "chat_reaction:".
    QCOMPARE(order,
             (QStringList {QStringLiteral("chat_message:um"), QStringLiteral("chat_reaction:"),
                           QStringLiteral("chat_message:dois")}));
    QCOMPARE(harness.server.receivedOfType(QStringLiteral("call_invite")).size(), 0);
    QCOMPARE(client->queuedEnvelopeCount(), 0);
}

// A server that stops answering must be treated as dropped after two unanswered pings and
// reconnected, with one log line.
void TestChatClient::silentServerIsDroppedAfterTwoPings()
{
    Harness harness;
    auto client = harness.makeClient(QStringLiteral("tok-ana"));
    QVERIFY(connectSettled(harness, *client, ana));
    const qsizetype auths = harness.server.receivedOfType(QStringLiteral("auth")).size();
    harness.server.deafenOpenConnections();
    QVERIFY(harness.waitForType(QStringLiteral("auth"), int(auths) + 1));
    QCOMPARE(logCount(QStringLiteral(
                 ">>> [ZorpServerClient] No answer to two pings, connection treated as dropped")),
             1);
    QVERIFY(client->isConnected());
}

// Builds one more character than the limit. 'x' is one byte in UTF-8, so the frame is exactly one
// byte over.
void TestChatClient::oversizedMessageIsRefused()
{
    Harness harness;
    auto client = harness.makeClient(QStringLiteral("tok-ana"));
    QVERIFY(connectSettled(harness, *client, ana));
    const qsizetype auths = harness.server.receivedOfType(QStringLiteral("auth")).size();
    harness.server.sendToAll(
        QString(qsizetype(ZorpServerClient::maxIncomingMessageBytes) + 1, QLatin1Char('x')));
    // The socket refuses it and closes; the client connects again as after any drop.
    QVERIFY(harness.waitForType(QStringLiteral("auth"), int(auths) + 1));
    // QTRY_VERIFY keeps polling, since the reconnect may land after the new auth frame is seen.
    QTRY_VERIFY(client->isConnected());
}

// Stalling the server keeps the client connecting, so sends queue instead of going out.
void TestChatClient::queueIsDroppedOnDisconnectAndOnUserChange()
{
    Harness harness;
    auto client = harness.makeClient(QStringLiteral("tok-ana"));
    harness.server.setStalled(true);
    auto first = client->connect(std::nullopt, ana.userId, ana.name);
    client->sendChatMessage("c1", "de Ana", "m1", "personal");
    QCOMPARE(client->queuedEnvelopeCount(), 1);
    // Bia signs in on the same client: Ana's pending message must not go out as Bia's session.
    auto second = client->connect(std::nullopt, bia.userId, bia.name);
    // Switching user discards the queue.
    QCOMPARE(client->queuedEnvelopeCount(), 0);
    client->sendChatMessage("c1", "de Bia", "m2", "personal");
    client->disconnect();
    // disconnect also empties the queue, and a send after it is not kept.
    QCOMPARE(client->queuedEnvelopeCount(), 0);
    client->sendChatMessage("c1", "depois", "m3", "personal");
    QCOMPARE(client->queuedEnvelopeCount(), 0);
    QVERIFY(!QCoro::waitFor(first));
    QVERIFY(!QCoro::waitFor(second));

    // The bound holds: past the limit a send is refused with a log line.
    harness.server.setStalled(true);
    auto third = client->connect(std::nullopt, ana.userId, ana.name);
    // Runs from 0 through maxQueuedEnvelopes inclusive, one send more than the limit. Only that
    // last send is refused, and it is logged once.
    for (int i = 0; i <= ZorpServerClient::maxQueuedEnvelopes; ++i)
        client->sendReaction("c1", "m1", "👍", i, "personal");
    QCOMPARE(client->queuedEnvelopeCount(), ZorpServerClient::maxQueuedEnvelopes);
    QCOMPARE(logCount(QStringLiteral(">>> [ZorpServerClient] Outbound queue full, dropped chat_reaction")),
             1);
    harness.server.setStalled(false);
    QVERIFY(QCoro::waitFor(third));
    // Every queued reaction must reach the server once the stalled connect completes.
    QVERIFY(harness.waitForType(QStringLiteral("chat_reaction"), ZorpServerClient::maxQueuedEnvelopes));
    // Own messages are kept for their writer: Ana's goes out on her session, Bia's waits for hers.
    QStringList sent;
    // Collects the id of each chat_message the server ever received.
    for (const QJsonObject &envelope : harness.server.receivedOfType(QStringLiteral("chat_message")))
        sent << envelope.value(QLatin1String("payload")).toObject().value(QLatin1String("id")).toString();
    QCOMPARE(sent, QStringList {QStringLiteral("m1")});
}

void TestChatClient::messagesReachEveryMemberThroughTheFake()
{
    AnaAndBia two;
    QVERIFY(two.signIn());
    auto &[harness, anaClient, biaClient, anaEvents, biaEvents] = two;
    // Gathers the is_mine flag of each onMessage. A missing flag reads as false.
    const auto messages = [](const ChatEventRecorder &recorder) {
        QJsonArray found;
        for (const auto &[signal, value] : recorder.events) {
            if (signal == QLatin1String("onMessage"))
                found.append(value.toObject().value(QLatin1String("is_mine")).toBool());
        }
        return found;
    };

    // Id of the personal direct chat between the two users.
    const QString dm = QStringLiteral("dm_personal::ana@vesk.test::bia@vesk.test");
    anaClient->sendChatMessage(dm, "oi Bia", "m1", "personal");
    QVERIFY(QTest::qWaitFor(
        [&] { return messages(anaEvents).size() == 1 && messages(biaEvents).size() == 1; }, 5000));
    // The sender's echo is hers; the peer's copy is not.
    QCOMPARE(messages(anaEvents), QJsonArray {true});
    QCOMPARE(messages(biaEvents), QJsonArray {false});

    // Joining later gives the stored history with the server-stamped sender.
    biaEvents.events.clear();
    // Joining the channel makes the fake send its stored history, which must be Bia's first event.
    biaClient->sendEnvelope("join_channel", EnvelopeAddress {dm, std::nullopt, std::nullopt});
    QVERIFY(QTest::qWaitFor([&] { return !biaEvents.events.isEmpty(); }, 5000));
    QCOMPARE(biaEvents.events.first().first, QStringLiteral("onChannelHistory"));
    const QJsonArray history
        = biaEvents.events.first().second.toObject().value(QLatin1String("messages")).toArray();
    QCOMPARE(history.size(), 1);
    QCOMPARE(history.first().toObject().value(QLatin1String("content")).toString(), QStringLiteral("oi Bia"));
    // History entries carry no is_mine, so they are not marked as anyone's own.
    QVERIFY(!history.first().toObject().contains(QLatin1String("is_mine")));
}

void TestChatClient::contactsAndCallsAreRelayedWithTheStampedSender()
{
    AnaAndBia two;
    QVERIFY(two.signIn());
    auto &[harness, anaClient, biaClient, anaEvents, biaEvents] = two;

    // Ana's request yields a lookup result for her and the request itself for Bia.
    anaClient->sendContactRequest(std::nullopt, ana.userId, ana.name, bia.email);
    QVERIFY(
        QTest::qWaitFor([&] { return !anaEvents.events.isEmpty() && !biaEvents.events.isEmpty(); }, 5000));
    QCOMPARE(anaEvents.events.first().first, QStringLiteral("onContactRequestResult"));
    QVERIFY(anaEvents.events.first().second.toObject().value(QLatin1String("exists")).toBool());
    QCOMPARE(biaEvents.events.first().first, QStringLiteral("onContactRequest"));
    QCOMPARE(biaEvents.events.first().second.toObject().value(QLatin1String("sender_email")).toString(),
             ana.userId);

    // A request that claims to come from someone else arrives stamped with Ana's id and is refused.
    biaEvents.events.clear();
    // The payload names a different sender_email from the one the server stamps for Ana's
    // connection.
    OrderedJsonObject forged;
    forged.add(QStringLiteral("sender_email"), QStringLiteral("chefe@vesk.test"))
        .add(QStringLiteral("sender_name"), QStringLiteral("Chefe"));
    anaClient->sendEnvelope("contact_request", EnvelopeAddress {std::nullopt, bia.email, std::nullopt},
                            forged);
    // Sent after the forged request. Frames keep their order, so if the forged request had
    // produced an event it would come first, and the size check below would see two.
    anaClient->sendEnvelope("call_invite", EnvelopeAddress {std::nullopt, bia.email, std::nullopt});
    QVERIFY(QTest::qWaitFor([&] { return !biaEvents.events.isEmpty(); }, 5000));
    QCOMPARE(biaEvents.events.size(), 1);
    QCOMPARE(biaEvents.events.first().first, QStringLiteral("onCallControl"));
    QCOMPARE(biaEvents.events.first().second.toObject().value(QLatin1String("sender_id")).toString(),
             ana.userId);
    QCOMPARE(logCount(QStringLiteral(
                 ">>> [ZorpServerClient] Dropped contact_request whose \"sender_email\" differs "
                 "from the sender the server stamped")),
             1);
}

// Each row sends something from Ana to Bia and names the signal and key path under which Bia sees
// the sender's avatar.
void TestChatClient::fakeStampsTheSendersAvatar_data()
{
    using Send = std::function<void(ZorpServerClient &)>;
    QTest::addColumn<Send>("send");
    QTest::addColumn<QString>("signal");
    QTest::addColumn<QStringList>("path");
    // Builds a send that claims the avatar 🐕 under avatarKey. The server must replace it with the
    // one it keeps. The captured pointers are string literals.
    const auto toBia = [](const char *type, const char *avatarKey) -> Send {
        return [type, avatarKey](ZorpServerClient &client) {
            OrderedJsonObject payload;
            payload.add(QLatin1String(avatarKey), QStringLiteral("🐕"));
            client.sendEnvelope(QLatin1String(type), EnvelopeAddress {std::nullopt, bia.email, std::nullopt},
                                payload);
        };
    };
    QTest::newRow("message") << Send([](ZorpServerClient &client) {
        client.sendChatMessage(QStringLiteral("dm_personal::ana@vesk.test::bia@vesk.test"), "oi", "m1",
                               "personal");
    }) << "onMessage" << QStringList {"sender_avatar"};
    QTest::newRow("contact request") << Send([](ZorpServerClient &client) {
        client.sendContactRequest(std::nullopt, ana.userId, ana.name, bia.email);
    }) << "onContactRequest" << QStringList {"sender_avatar"};
    QTest::newRow("contact answer") << Send([](ZorpServerClient &client) {
        client.sendContactResponse(true, ana.userId, ana.name, bia.userId);
    }) << "onContactResponse" << QStringList {"responder_avatar"};
    QTest::newRow("call") << toBia("call_invite", "caller_avatar") << "onCallControl"
                          << QStringList {"caller_avatar"};
    QTest::newRow("huddle") << toBia("huddle_invite", "inviter_avatar") << "onCallControl"
                            << QStringList {"inviter_avatar"};
}

// Whatever avatar a client announces, the server shows the one it keeps for the sender.
void TestChatClient::fakeStampsTheSendersAvatar()
{
    using Send = std::function<void(ZorpServerClient &)>;
    QFETCH(Send, send);
    QFETCH(QString, signal);
    QFETCH(QStringList, path);
    AnaAndBia two;
    // Set before signing in, so the server already holds 🦊 for Ana when she sends.
    two.harness.server.setAvatarOf(ana.userId, QStringLiteral("🦊"));
    QVERIFY(two.signIn());
    auto &[harness, anaClient, biaClient, anaEvents, biaEvents] = two;

    send(*anaClient);
    QJsonValue value = awaitEvent(biaEvents, signal);
    // Walks the key path into the event's value. Every row here uses a single key.
    for (const QString &key : path)
        value = value.toObject().value(key);
    QCOMPARE(value.toString(), QStringLiteral("🦊"));
}

// A person named at a group's creation, or added later, is invited; accepting brings the whole channel,
// with every member's avatar, while the others see the acceptance as an update.
void TestChatClient::fakeBringsInvitedPeopleIntoGroups()
{
    AnaAndBia two;
    two.harness.server.setAvatarOf(ana.userId, QStringLiteral("🦊"));
    two.harness.server.setAvatarOf(bia.userId, QStringLiteral("🐱"));
    QVERIFY(two.signIn());
    auto &[harness, anaClient, biaClient, anaEvents, biaEvents] = two;
    // Creates a private text group whose name equals its id.
    const auto create = [&](const QString &id, const QStringList &invited) {
        anaClient->createChannel(id, invited, true, id, GroupPrivacySettings {}, std::nullopt,
                                 QStringLiteral("text"), QStringLiteral("personal"));
    };

    // Being named at creation invites Bia.
    create(QStringLiteral("grp-leitura"), {bia.email});
    QCOMPARE(awaitEvent(biaEvents, "onGroupInvite").toObject().value("channel_id").toString(),
             QStringLiteral("grp-leitura"));
    create(QStringLiteral("grp-corrida"), {});
    // Waits for Ana's own creation to come back before adding Bia to the group.
    QVERIFY(!awaitEvent(anaEvents, "onChannelCreated").isUndefined());
    biaEvents.events.clear();
    anaClient->addGroupMember(QStringLiteral("grp-corrida"), QStringLiteral("member"), bia.email);
    const QJsonObject invite = awaitEvent(biaEvents, "onGroupInvite").toObject();
    QCOMPARE(invite.value("channel_id").toString(), QStringLiteral("grp-corrida"));
    QCOMPARE(invite.value("inviter_name").toString(), ana.name);

    anaEvents.events.clear();
    biaEvents.events.clear();
    biaClient->respondToGroupInvite(true, QStringLiteral("grp-corrida"));
    const QJsonObject channel = awaitEvent(biaEvents, "onChannelCreated").toObject();
    QCOMPARE(channel.value("id").toString(), QStringLiteral("grp-corrida"));
    const QJsonArray members = channel.value("members").toArray();
    QCOMPARE(members.size(), 2);
    // Members come in order, Ana then Bia, each with the avatar set on the server, and Bia's
    // status is accepted.
    QCOMPARE(members[0].toObject().value("avatar").toString(), QStringLiteral("🦊"));
    QCOMPARE(members[1].toObject().value("avatar").toString(), QStringLiteral("🐱"));
    QCOMPARE(members[1].toObject().value("status").toString(), QStringLiteral("accepted"));
    const QJsonObject updated = awaitEvent(anaEvents, "onChannelUpdated").toObject();
    // Ana sees the same member list as an update.
    QCOMPARE(updated.value("members").toArray(), members);
    // The accepter was told once, by the channel itself: a frame sent after it all has arrived.
    harness.server.sendToAll(
        QStringLiteral(R"({"type":"channel_deleted","payload":{"channel_id":"__barrier__"}})"));
    QCOMPARE(awaitEvent(biaEvents, "onChannelDeleted").toString(), QStringLiteral("__barrier__"));
    QStringList told;
    for (const auto &event : biaEvents.events)
        told << event.first;
    // Bia got only the channel and the barrier: no invite or update repeated the acceptance.
    QCOMPARE(told, (QStringList {"onChannelCreated", "onChannelDeleted"}));
}

// A later join gets the history as it was left: edited texts, no message deleted for everyone, and an
// empty history for a channel nobody wrote in. A deleted message can be neither edited nor deleted again.
void TestChatClient::fakeHistoryKeepsWhatWasLeft()
{
    AnaAndBia two;
    QVERIFY(two.signIn());
    auto &[harness, anaClient, biaClient, anaEvents, biaEvents] = two;
    const QString dm = QStringLiteral("dm_personal::ana@vesk.test::bia@vesk.test");
    // Sends m1, m2 and m3 with texts "texto m1" and the like. m2 is then deleted. The edit of m3
    // succeeds, while the edit and the second delete of the deleted m2 both fail.
    for (const char *id : {"m1", "m2", "m3"})
        anaClient->sendChatMessage(dm, QStringLiteral("texto %1").arg(QLatin1String(id)), QLatin1String(id),
                                   "personal");
    anaClient->sendDeleteMessageForEveryone(dm, "m2", "personal");
    anaClient->sendEditMessage(dm, "texto novo", "m3", "personal");
    anaClient->sendEditMessage(dm, "de volta", "m2", "personal");
    anaClient->sendDeleteMessageForEveryone(dm, "m2", "personal");
    QVERIFY(QTest::qWaitFor(
        [&] {
            return std::count_if(anaEvents.events.cbegin(), anaEvents.events.cend(),
                                 [](const auto &event) {
                                     return event.first == QLatin1String("onChatMessageActionResult");
                                 })
                == 4;
        },
        5000));
    QStringList results;
    for (const auto &[name, value] : anaEvents.events) {
        // A result without a reason string reads as "ok", giving ok, ok, not_found, not_found in
        // order.
        if (name == QLatin1String("onChatMessageActionResult"))
            results << value.toObject().value("reason").toString(QStringLiteral("ok"));
    }
    QCOMPARE(results, (QStringList {"ok", "ok", "not_found", "not_found"}));

    biaEvents.events.clear();
    biaClient->sendEnvelope("join_channel", EnvelopeAddress {dm, std::nullopt, std::nullopt});
    const QJsonArray history
        = awaitEvent(biaEvents, "onChannelHistory").toObject().value("messages").toArray();
    // The deleted message is served marked so, with no word of it.
    QStringList kept;
    for (const QJsonValue &message : history)
        kept << message.toObject().value("id").toString() + QLatin1Char('=')
                + message.toObject().value("content").toString()
                + (message.toObject().value("deleted").toBool() ? QStringLiteral(" (apagada)") : QString());
    // m2 is listed with empty content and marked deleted. m3 shows its edited text.
    QCOMPARE(kept, (QStringList {"m1=texto m1", "m2= (apagada)", "m3=texto novo"}));

    biaEvents.events.clear();
    // A channel nobody wrote in yields its id and an empty messages array.
    biaClient->sendEnvelope("join_channel",
                            EnvelopeAddress {QStringLiteral("grp-vazio"), std::nullopt, std::nullopt});
    QCOMPARE(awaitEvent(biaEvents, "onChannelHistory").toObject(),
             (QJsonObject {{"channel_id", "grp-vazio"}, {"messages", QJsonArray()}}));
}

// An invitation made while the invited person was away waits at sign-in; the channel is listed, and its
// messages delivered, only once it is accepted.
void TestChatClient::fakeKeepsAnInvitationUntilItIsAnswered()
{
    // Only Ana is online while she creates the group naming Bia, so the invitation is made with
    // Bia away.
    Harness harness;
    auto anaClient = harness.makeClient(QStringLiteral("tok-ana"));
    QVERIFY(connectSettled(harness, *anaClient, ana));
    anaClient->createChannel(QStringLiteral("grp-viagem"), {bia.email}, true, QStringLiteral("viagem"),
                             GroupPrivacySettings {}, std::nullopt, QStringLiteral("text"),
                             QStringLiteral("personal"));
    QVERIFY(harness.waitForType(QStringLiteral("create_channel")));

    // Builds, connects and settles a new client for Bia. On failure it returns an empty pair; the
    // recorder is parented to the client, which is destroyed when it goes out of scope.
    const auto signInBia = [&harness] {
        // The recorder belongs to its client.
        auto client = harness.makeClient(QStringLiteral("tok-bia"));
        auto *events = new ChatEventRecorder(client.get());
        if (!connectSettled(harness, *client, bia))
            return std::pair<std::unique_ptr<ZorpServerClient>, ChatEventRecorder *> {};
        return std::pair {std::move(client), events};
    };
    // Ids of the channels in the first channel list the recorder holds.
    const auto listed = [](const ChatEventRecorder &events) {
        QStringList ids;
        for (const QJsonValue &channel : awaitEvent(events, "onChannelList").toArray())
            ids << channel.toObject().value("id").toString();
        return ids;
    };
    // Each invite as channel id and inviter name, for example "grp-viagem/Ana".
    const auto invites = [](const ChatEventRecorder &events) {
        QStringList ids;
        for (const auto &[name, value] : events.events) {
            if (name == QLatin1String("onGroupInvite"))
                ids << value.toObject().value("channel_id").toString() + QLatin1Char('/')
                        + value.toObject().value("inviter_name").toString();
        }
        return ids;
    };

    auto [away, awayEvents] = signInBia();
    QVERIFY(away);
    // At sign-in the group is not listed, but its invitation is waiting.
    QCOMPARE(listed(*awayEvents), QStringList());
    QCOMPARE(invites(*awayEvents), (QStringList {"grp-viagem/Ana"}));
    anaClient->sendChatMessage(QStringLiteral("grp-viagem"), "antes", "m-antes", "personal");
    // The message sent before acceptance must be on the server before Bia accepts.
    QVERIFY(harness.waitForType(QStringLiteral("chat_message")));
    away->respondToGroupInvite(true, QStringLiteral("grp-viagem"));
    QCOMPARE(awaitEvent(*awayEvents, "onChannelCreated").toObject().value("id").toString(),
             QStringLiteral("grp-viagem"));
    // What Ana sends after the acceptance reaches Bia behind anything sent to her before it.
    anaClient->sendChatMessage(QStringLiteral("grp-viagem"), "depois", "m-depois", "personal");
    // The first onMessage Bia gets is the one sent after accepting, so the earlier message was not
    // delivered to her.
    QCOMPARE(awaitEvent(*awayEvents, "onMessage").toObject().value("id").toString(),
             QStringLiteral("m-depois"));
    // Bia leaves. Her next sign-in uses a new client, while this one stays alive until the test
    // ends.
    away->disconnect();

    auto [back, backEvents] = signInBia();
    QVERIFY(back);
    // After acceptance, a fresh sign-in lists the group and brings no invite.
    QCOMPARE(listed(*backEvents), (QStringList {"grp-viagem"}));
    QCOMPARE(invites(*backEvents), QStringList());
}

// A huddle update names the room's people for the sidebar beside their ids for the call.
void TestChatClient::fakeNamesTheHuddlesPeople()
{
    AnaAndBia two;
    QVERIFY(two.signIn());
    auto &[harness, anaClient, biaClient, anaEvents, biaEvents] = two;
    // Ana joins the huddle. Bia's update must name her and give her id, each in its own array.
    anaClient->sendEnvelope("huddle_join",
                            EnvelopeAddress {QStringLiteral("hud-1"), std::nullopt, std::nullopt});
    QCOMPARE(awaitEvent(biaEvents, "onHuddleUpdate").toObject(),
             (QJsonObject {{"huddle_id", "hud-1"},
                           {"users", QJsonArray {ana.name}},
                           {"user_ids", QJsonArray {ana.userId}}}));
}

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestChatClient)
#include "tst_chat_client.moc"
