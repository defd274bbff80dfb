// Guards the chat controller's calls: who is rung, who is busy, which logs are written and which
// signalling reaches the engine, so no call rings forever or lets a stranger steer the media.
#include "core/preferences_store.h"
#include "core/services/http_client.h"
#include "core/services/in_memory_data_protector.h"
#include "core/services/ringtone_player.h"
#include "engine/call_bridge.h"
#include "fakes/demo_service.h"
#include "fakes/fake_chat_server.h"
#include "fakes/fake_engine_environment.h"
#include "fakes/private_pulse_audio.h"
#include "fakes/task_wait.h"
#include "features/auth/data/auth_repository_impl.h"
#include "features/call/data/call_repository_impl.h"
#include "features/call/presentation/call_cubit.h"
#include "features/chat/data/zorp_server_client.h"
#include "features/chat/presentation/cubit/chat_call_controller.h"
#include "features/chat/presentation/cubit/chat_cubit.h"
#include "support/call_part_stack.h"
#include "support/chat_stack.h"
#include "support/chat_test_support.h"
#include "support/demo_client.h"
#include "support/sentinel_barrier.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

using namespace vesk;
using vesk::fakes::FakeChatServer;
using vesk::testing::ana;
using vesk::testing::anaAtAcme;
using vesk::testing::bia;
using vesk::testing::callAndAnswer;
using vesk::testing::frame;
using vesk::testing::listening;

namespace {

// Each member's own serialisation is written out as text and parsed back into a plain QJsonObject,
// so it can go into a QJsonArray. An empty list gives an empty array, which withDefaults still
// writes to the preferences.
QJsonArray contactsJson(const QList<WorkspaceMemberEntity> &members)
{
    QJsonArray list;
    for (const WorkspaceMemberEntity &member : members)
        list.append(QJsonDocument::fromJson(member.toJson().toJson()).object());
    return list;
}

// Both id and email take the e-mail, and both name and username take the user name. Members are
// online unless told otherwise; callerGivesUpAfterTheDialTimeout passes false to show that an
// offline peer cannot be dialed.
WorkspaceMemberEntity member(const QString &email, const QString &username, bool online = true)
{
    WorkspaceMemberEntity m;
    m.id = email;
    m.email = email;
    m.username = username;
    m.name = username;
    m.isOnline = online;
    return m;
}

// Ana's main window against the chat fake and her own fake engine, signed in (personal workspace).
struct Stack
{
    // Members are built in declaration order, not in the order of this initialiser list. Every
    // member withDefaults reads (preferences, http, serverUrl, now, ringtone) is declared before
    // cubit, so each is ready when the options are built.
    explicit Stack(ChatCubit::Options options = {}, const QList<WorkspaceMemberEntity> &contacts = {},
                   CallBridge::Options engine = testing::fakeEngineOptions())
        : bridge(std::move(engine))
        , cubit(auth, call, client, *preferences, withDefaults(std::move(options), contacts))
    { }

    // Seeds the given contacts into the in-memory preferences before the cubit exists, then points
    // the options at this stack's HTTP client, server URL and session storage. A clock, steady
    // clock or ringtone the caller supplied is kept. Any left empty falls back to this stack's
    // own.
    ChatCubit::Options withDefaults(ChatCubit::Options options, const QList<WorkspaceMemberEntity> &contacts)
    {
        preferences->setValue(QStringLiteral("corvanek_custom_contacts_u-ana"), contactsJson(contacts));
        options.http = &http;
        options.chatServer = serverUrl;
        options.session = session();
        // Both default clocks read the same `now` field through `this`. So a test that adds to
        // stack.now after construction moves wall time and elapsed time together. It also means
        // the Stack must stay where it was built.
        if (!options.clock)
            options.clock = [this] { return now; };
        if (!options.steadyClock)
            options.steadyClock = [this] { return now; };
        if (!options.ringtone)
            options.ringtone = &ringtone;
        return options;
    }

    // Every scripted delivery and most waits end here. A test asserts on the cubit's state only
    // after this reports true.
    bool settle() { return testsupport::settleThroughSentinel(client, server); }

    // Frames are broadcast one by one in the given order and settled once at the end. A failed
    // settle turns into a failed QVERIFY at the caller.
    bool deliver(const QStringList &frames)
    {
        for (const QString &text : frames)
            server.sendToAll(text);
        return settle();
    }

    // The token is written to secure storage before the session is synced. If that write task
    // fails, the sync never happens and this returns false. After the sync it allows up to 5 s for
    // the client to connect, then settles.
    bool signIn(const UserSessionEntity &as = anaAtAcme())
    {
        if (!fakes::waitTask(session().write(SecureSessionStorage::kAuthToken, QStringLiteral("tok-ana"))))
            return false;
        cubit.syncUserSession(as);
        return QTest::qWaitFor([&] { return client.isConnected(); }, 5000) && settle();
    }

    // A new storage object is made on every call, but each one uses the same file in the temporary
    // directory and the same shared protector. So the auth repository, the cubit's options and
    // signIn all read and write one session.
    SecureSessionStorage session() const
    {
        return SecureSessionStorage(dir.filePath(QStringLiteral(".zorp_session.json")), protector);
    }
    const ChatState &state() const { return cubit.state(); }
    // Every frame of this type the fake server has received from the client, counted across the
    // whole test.
    QList<QJsonObject> sent(const QString &type) const { return server.receivedOfType(type); }
    // `count` is cumulative. A caller that wants one more frame passes the number already seen
    // plus one, as busyDeclinesAtOnce does with `refusals + 1`. The poll gives up after 8 s.
    bool waitSent(const QString &type, qsizetype count = 1)
    {
        return QTest::qWaitFor([&] { return sent(type).size() >= count; }, 8000);
    }
    // A call-control or signalling record from `from`, as the server relays it.
    bool receive(const QString &type, const QString &from, const QJsonObject &data = {},
                 const QString &channelId = {})
    {
        // A single frame goes through deliver, so when this returns true the cubit has already
        // handled it.
        return deliver({frame(type, data, channelId, from)});
    }
    // The requests the fake engine received so far, by method.
    QStringList engineMethods()
    {
        QStringList methods;
        // The fake engine is asked for its request log through its own "fake.received" command.
        // Only the method names are kept, in the order the log lists them.
        const auto result = fakes::waitTask(bridge.sendCommand(QStringLiteral("fake.received")));
        if (!result || !result->ok())
            return {QStringLiteral("<no engine>")};
        for (const QJsonValue &request : result->value().value(QLatin1String("requests")).toArray())
            methods << request.toObject().value(QLatin1String("method")).toString();
        return methods;
    }
    QList<QJsonObject> callLogs() const
    {
        QList<QJsonObject> logs;
        // Only chat messages whose payload kind is "call_log" count. An ordinary message, like the
        // one callersIdNamesTheLogOnlyWhenSound sends, is not a log.
        for (const QJsonObject &message : sent(QStringLiteral("chat_message"))) {
            if (message.value(QLatin1String("payload")).toObject().value(QLatin1String("kind"))
                == QLatin1String("call_log"))
                logs << message;
        }
        return logs;
    }
    // Bia rings Ana.
    // Joins the room and waits for the server's own update of it, so a scripted update comes after.
    bool joinRoom(const QString &room)
    {
        // Toggling a room this user has not joined joins it. The server's participant list for the
        // room must then become non-empty within 5 s before the final settle.
        cubit.toggleHuddle(room);
        return QTest::qWaitFor([&] { return !server.huddleParticipants(room).isEmpty(); }, 5000) && settle();
    }
    bool ringFromBia()
    {
        // The invitation carries only a caller name and no call_id.
        // callersIdNamesTheLogOnlyWhenSound sends its own invitations when the id matters.
        return receive(QStringLiteral("call_invite"), bia.userId,
                       {{QStringLiteral("caller_name"), bia.name}});
    }
    // Ana, in the call with Bia, her engine running as Bia's offer would have started it.
    bool inCallWithBia()
    {
        // The boot result is not checked. mediaLossEndsTheCall builds a stack whose engine cannot
        // start and still relies on this returning true.
        fakes::waitVoidTask(call.bootEngine());
        if (!ringFromBia())
            return false;
        cubit.acceptDirectCall();
        // Success is judged only by the active peer id. So hangUpLogsWholeSecondsOnTheHangingSide
        // can call this a second time only after the first call has fully ended.
        return state().activeDirectCallPeerId == bia.userId;
    }

    FakeChatServer server;
    // The server is declared first, so it is listening before its URL is taken here and handed to
    // the HTTP client, the auth repository and the chat client below.
    QUrl serverUrl = listening(server);
    QTemporaryDir dir;
    // Shared by every SecureSessionStorage that session() makes, so they can all read what another
    // one wrote.
    std::shared_ptr<InMemoryDataProtector> protector = std::make_shared<InMemoryDataProtector>();
    HttpClient http {QList<QUrl> {serverUrl}};
    AuthRepositoryImpl auth {http, session(), serverUrl, serverUrl};
    CallBridge bridge;
    CallRepositoryImpl callRepository {bridge};
    std::unique_ptr<PreferencesStore> preferences = PreferencesStore::inMemory();
    CallCubit call {callRepository, *preferences};
    // The token provider always returns the same literal, whatever signIn stored in the session.
    ZorpServerClient client {[] { return std::optional<QString>(QStringLiteral("tok-ana")); }, serverUrl,
                             testing::quickTiming()};
    // A fixed starting value that both default clocks return. Tests add milliseconds to it to act
    // as elapsed time.
    qint64 now = 1'700'000'000'000;
    // A real ringtone player on a sound file under the test source tree. Tests only ask it whether
    // it is playing.
    RingtonePlayer ringtone {QStringLiteral(VESK_TEST_SOURCE_DIR "/../../data/assets/sounds/ringtone.wav")};
    // Declared last on purpose. Its constructor argument reads most of the members above, so
    // moving it up would hand it unbuilt objects.
    ChatCubit cubit;
};

// An online member whose id is bia's e-mail. Calls dialed to it therefore target bia.email.
const WorkspaceMemberEntity biaMember = member(bia.email, QStringLiteral("bia"));

// The call logs `client` shows in the conversation `dm`.
QList<MessageEntity> callLogsIn(const testing::DemoClient &client, const QString &dm)
{
    // A client's conversation is matched by content, taking every message starting "call:", such
    // as "call:answered". callLogs instead filters frames the server received by payload kind.
    QList<MessageEntity> found;
    for (const MessageEntity &message : client.state().messagesByChannel.value(dm).toList()) {
        if (message.content.startsWith(QLatin1String("call:")))
            found << message;
    }
    return found;
}

// Starts from the default session and replaces only the e-mail. lowerIdOffersInAMeshOfTwo uses
// this so the signed-in user appears as "b2" or "K7" in the huddle lists.
UserSessionEntity sessionAs(const QString &chatId)
{
    UserSessionEntity session = anaAtAcme();
    session.email = chatId;
    return session;
}

} // namespace

// Each `_data` slot feeds its rows to the slot of the same name. QtTest runs that slot once per
// row.
class TestChatCalls : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void currentDmPeer_data();
    void currentDmPeer();
    void busyDeclinesAtOnce_data();
    void busyDeclinesAtOnce();
    void unansweredRingIsMissed();
    void callerGivesUpAfterTheDialTimeout();
    void cancelledCallsLeaveNoLog();
    void hangUpLogsWholeSecondsOnTheHangingSide();
    void callLengthIgnoresTheWallClock_data();
    void callLengthIgnoresTheWallClock();
    void callersIdNamesTheLogOnlyWhenSound_data();
    void callersIdNamesTheLogOnlyWhenSound();
    void acceptOnlyFromTheCalledPeer_data();
    void acceptOnlyFromTheCalledPeer();
    void mediaLossEndsTheCall();
    void everyPathStopsTheRing_data();
    void everyPathStopsTheRing();
    void lowerIdOffersInAMeshOfTwo_data();
    void lowerIdOffersInAMeshOfTwo();
    void thirdParticipantTearsTheMeshDown();
    void mediaServerJoinAndCameraAnnouncements();
    void foreignSignallingIsIgnored_data();
    void foreignSignallingIsIgnored();
    void invitations();
    void joiningAnotherRoomLeavesTheFirst();
    void twoClientsCallAndHuddleThroughTheDemoService();
    void networkEndedCallIsLoggedOnce();
    void callPartsWithoutTheController_data();
    void callPartsWithoutTheController();

private:
    // Silent microphones for the calls: a huddle recording needs one that opened.
    vesk::fakes::PrivatePulseAudio _pulse;
    // Left empty when the private audio server started. Otherwise it holds the reason, and
    // twoClientsCallAndHuddleThroughTheDemoService skips its recording part.
    QString _noPulse;
};

// The start result is discarded on purpose here. A failure is only recorded in _noPulse, so tests
// that need no microphone still run.
void TestChatCalls::initTestCase()
{
    (void)_pulse.start(&_noPulse);
}

// Each row pairs a member list with a direct-message channel id and the e-mail of the peer
// expected from it. An empty string means no peer.
void TestChatCalls::currentDmPeer_data()
{
    QTest::addColumn<QList<WorkspaceMemberEntity>>("members");
    QTest::addColumn<QString>("channelId");
    QTest::addColumn<QString>("expected");

    const WorkspaceMemberEntity jo = member(QStringLiteral("jo@y.test"), QStringLiteral("jo"));
    const WorkspaceMemberEntity joana = member(QStringLiteral("joana@x.test"), QStringLiteral("joana"));
    const WorkspaceMemberEntity silva = member(QStringLiteral("joao@x.test"), QStringLiteral("jsilva"));
    const WorkspaceMemberEntity self = member(ana.email, QStringLiteral("ana"));

    // The second part of the id is exactly joana's e-mail.
    QTest::newRow("the computed id") << QList {jo, joana}
                                     << QStringLiteral("dm_personal::ana@vesk.test::joana@x.test")
                                     << joana.email;
    // Another letter case defeats the computed id; "jo" is inside "joana@x.test" but is not its id.
    QTest::newRow("exact e-mail, never a substring")
        << QList {jo, joana} << QStringLiteral("dm_personal::ana@vesk.test::Joana@X.test") << joana.email;
    // "JSilva" matches the user name "jsilva" only when letter case is ignored, and the peer is
    // still returned by e-mail.
    QTest::newRow("exact user name") << QList {jo, silva}
                                     << QStringLiteral("dm_personal::JSilva::ana@vesk.test") << silva.email;
    // No member has the address in the id, so nobody is returned.
    QTest::newRow("nobody") << QList {jo, joana} << QStringLiteral("dm_personal::ana@vesk.test::Zed@x.test")
                            << QString();
    // Both halves are the user's own address, in different letter case. So even with `self` among
    // the members, no peer is found.
    QTest::newRow("the user is never the peer")
        << QList {self, jo} << QStringLiteral("dm_personal::Ana@vesk.test::ana@vesk.test") << QString();
    // An id without the two-part "dm_personal::" form yields no peer at all.
    QTest::newRow("not a direct-message id") << QList {jo} << QStringLiteral("dm_jo@y.test") << QString();
}

void TestChatCalls::currentDmPeer()
{
    QFETCH(QList<WorkspaceMemberEntity>, members);
    QFETCH(QString, channelId);
    QFETCH(QString, expected);

    Stack stack({}, members);
    QVERIFY(stack.signIn());
    // All seeded contacts must have become members before any channel is looked at.
    QCOMPARE(stack.state().members.size(), members.size());
    // With no channel selected there is no peer.
    QVERIFY(!stack.cubit.currentDmPeer());
    const QJsonObject message {{QStringLiteral("id"), QStringLiteral("m1")},
                               {QStringLiteral("sender_name"), QStringLiteral("Alguém")},
                               {QStringLiteral("content"), QStringLiteral("oi")}};
    // The sender is bia in every row, yet the expected peer changes. So the peer must come from
    // the channel id and the member list. The message only makes the channel exist, so that
    // selectChannel gives a current channel.
    QVERIFY(stack.deliver({frame(QStringLiteral("chat_message"), message, channelId, bia.userId)}));
    stack.cubit.selectChannel(channelId);
    QVERIFY(stack.state().currentChannel());
    const std::optional<WorkspaceMemberEntity> peer = stack.cubit.currentDmPeer();
    QCOMPARE(peer ? peer->email : QString(), expected);
}

void TestChatCalls::busyDeclinesAtOnce_data()
{
    QTest::addColumn<QString>("busyWith");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("refusal");
    // Four busy states times two kinds of second request gives eight rows. Each row names the
    // refusal its second request must draw.
    for (const char *busy : {"ringing", "dialing", "invited", "in call"}) {
        QTest::addRow("%s, then a call", busy) << busy << "call_invite"
                                               << "call_decline";
        QTest::addRow("%s, then an invitation", busy) << busy << "huddle_invite"
                                                      << "huddle_invite_declined";
    }
}

void TestChatCalls::busyDeclinesAtOnce()
{
    QFETCH(QString, busyWith);
    QFETCH(QString, second);
    QFETCH(QString, refusal);

    Stack stack;
    QVERIFY(stack.signIn());
    // Puts this user into the busy state named by the row: rung by bia, dialing bia, invited to a
    // huddle, or in a call with bia.
    if (busyWith == QLatin1String("ringing"))
        QVERIFY(stack.ringFromBia());
    else if (busyWith == QLatin1String("dialing"))
        QVERIFY(stack.cubit.initiateDirectCall(biaMember));
    else if (busyWith == QLatin1String("invited"))
        QVERIFY(stack.receive(QStringLiteral("huddle_invite"), bia.userId,
                              {{QStringLiteral("channel_id"), QStringLiteral("chan-geral")}}));
    else
        QVERIFY(stack.inCallWithBia());
    // The whole state is compared after the second request, proving that the refusal changed
    // nothing visible.
    const ChatState before = stack.state();
    // Counted first because waitSent's count is cumulative.
    const qsizetype refusals = stack.sent(refusal).size();

    // The second request comes from a third user and carries a channel id. invitations shows that
    // a huddle invitation without a channel is dropped before any refusal could be sent.
    QVERIFY(stack.receive(second, QStringLiteral("carla@vesk.test"),
                          {{QStringLiteral("channel_id"), QStringLiteral("chan-x")}}));
    QVERIFY(stack.waitSent(refusal, refusals + 1));
    // The refusal goes back to whoever sent the second request, not to bia.
    QCOMPARE(stack.sent(refusal).last().value("target_id").toString(), QStringLiteral("carla@vesk.test"));
    QCOMPARE(stack.state(), before);
    QVERIFY(stack.callLogs().isEmpty());
    // Nor can the busy user place a call.
    QVERIFY(
        !stack.cubit.initiateDirectCall(member(QStringLiteral("carla@vesk.test"), QStringLiteral("carla"))));
}

void TestChatCalls::unansweredRingIsMissed()
{
    // A 50 ms ring timeout makes the unanswered invitation expire almost at once.
    Stack stack({.clock = {}, .ringTimeout = std::chrono::milliseconds(50)});
    QVERIFY(stack.signIn());
    QVERIFY(stack.ringFromBia());
    QCOMPARE(stack.state().incomingCallPeerName, std::optional<QString>(bia.name));
    QVERIFY(stack.ringtone.isPlaying());
    // On expiry the caller is told with a call_decline, the incoming call is cleared and the
    // ringtone stops.
    QVERIFY(stack.waitSent(QStringLiteral("call_decline")));
    QVERIFY(!stack.state().incomingCallPeerId);
    QVERIFY(!stack.ringtone.isPlaying());
    QVERIFY(stack.waitSent(QStringLiteral("chat_message")));
    const QList<QJsonObject> logs = stack.callLogs();
    QCOMPARE(logs.size(), 1);
    const QJsonObject payload = logs.first().value("payload").toObject();
    // The missed-call log is filed in the direct-message channel computed from the caller's id.
    QCOMPARE(logs.first().value("channel_id").toString(), stack.cubit.getDirectMessageChannelId(bia.userId));
    QCOMPARE(payload.value("content").toString(), QStringLiteral("call:missed"));
    // Reading with a default of -1 makes a missing duration fail the check instead of passing as
    // 0.
    QCOMPARE(payload.value("audio_duration").toInt(-1), 0);
}

void TestChatCalls::callerGivesUpAfterTheDialTimeout()
{
    Stack stack({.clock = {}, .dialTimeout = std::chrono::milliseconds(50)});
    QVERIFY(stack.signIn());
    // The same e-mail marked offline is refused before anything is sent.
    QVERIFY(!stack.cubit.initiateDirectCall(member(bia.email, QStringLiteral("bia"), false)));
    QVERIFY(stack.sent(QStringLiteral("call_invite")).isEmpty());
    QVERIFY(stack.cubit.initiateDirectCall(biaMember));
    QVERIFY(stack.ringtone.isPlaying());
    // Dialing an online member rings locally and records the member's id, which for biaMember is
    // the e-mail.
    QCOMPARE(stack.state().outgoingCallPeerId, std::optional<QString>(bia.email));
    // After the 50 ms dial timeout a call_cancel goes to the peer, the outgoing call is cleared
    // and the ringtone stops.
    QVERIFY(stack.waitSent(QStringLiteral("call_cancel")));
    QCOMPARE(stack.sent(QStringLiteral("call_cancel")).last().value("target_id").toString(), bia.email);
    QVERIFY(!stack.state().outgoingCallPeerId);
    QVERIFY(!stack.ringtone.isPlaying());
    // The settle gives a late log the chance to reach the server before the check that none was
    // written.
    QVERIFY(stack.settle());
    QVERIFY(stack.callLogs().isEmpty());
}

void TestChatCalls::cancelledCallsLeaveNoLog()
{
    Stack stack;
    QVERIFY(stack.signIn());
    // The caller cancels while it rings here.
    QVERIFY(stack.ringFromBia());
    // A cancel from the ringing caller clears the incoming call without any local action.
    QVERIFY(stack.receive(QStringLiteral("call_cancel"), bia.userId));
    QVERIFY(!stack.state().incomingCallPeerId);
    // This side cancels its own call.
    QVERIFY(stack.cubit.initiateDirectCall(biaMember));
    // This side's own cancel must send call_cancel and clear the outgoing call.
    stack.cubit.cancelOutgoingCall();
    QVERIFY(stack.waitSent(QStringLiteral("call_cancel")));
    QVERIFY(!stack.state().outgoingCallPeerId);
    QVERIFY(stack.settle());
    QVERIFY(stack.callLogs().isEmpty());
}

void TestChatCalls::callLengthIgnoresTheWallClock_data()
{
    // Shifts applied to the wall clock while a call runs, in milliseconds: none, a day ahead, an
    // hour back.
    QTest::addColumn<qint64>("wallShiftMs");
    QTest::newRow("clock left alone") << qint64(0);
    QTest::newRow("clock moved a day ahead") << qint64(86'400'000);
    QTest::newRow("clock set back an hour") << qint64(-3'600'000);
}

// A 25 s call is logged as 25 s however the machine's clock is set while it runs.
void TestChatCalls::callLengthIgnoresTheWallClock()
{
    QFETCH(qint64, wallShiftMs);
    // The steady clock reads this local by reference. The stack is destroyed before it at the end
    // of the slot, so the reference never dangles.
    qint64 steady = 5'000;
    Stack stack(ChatCubit::Options {.clock = {}, .steadyClock = [&steady] { return steady; }});
    QVERIFY(stack.signIn());
    QVERIFY(stack.inCallWithBia());
    // The wall clock moves by the shift plus 25 400 ms, while the steady clock moves exactly 25
    // 400 ms. With the hour set back, the wall clock's delta is -3 574 600 ms. The expected 25
    // therefore comes from the steady clock, truncated from 25.4 s.
    stack.now += wallShiftMs + 25'400;
    steady += 25'400;
    stack.cubit.endDirectCall();
    QVERIFY(stack.waitSent(QStringLiteral("call_end")));
    QCOMPARE(stack.callLogs().size(), 1);
    QCOMPARE(stack.callLogs().first().value("payload").toObject().value("audio_duration").toInt(), 25);
}

void TestChatCalls::hangUpLogsWholeSecondsOnTheHangingSide()
{
    Stack stack;
    QVERIFY(stack.signIn());
    QVERIFY(stack.inCallWithBia());
    // Here the steady clock also reads `now`. So 75 900 ms elapse, and the log reads 75: the
    // fraction is dropped, not rounded up to 76.
    stack.now += 75'900;
    stack.cubit.endDirectCall();
    QVERIFY(stack.waitSent(QStringLiteral("call_end")));
    QCOMPARE(stack.callLogs().size(), 1);
    const QJsonObject payload = stack.callLogs().first().value("payload").toObject();
    QCOMPARE(payload.value("content").toString(), QStringLiteral("call:answered"));
    QCOMPARE(payload.value("audio_duration").toInt(), 75);
    QVERIFY(!stack.state().activeDirectCallPeerId);

    // Ended by the peer: this side logs nothing and tells nobody.
    QVERIFY(stack.inCallWithBia());
    stack.now += 10'000;
    // The call_end frames counted before the peer hangs up. The count must not grow, because the
    // side that did not hang up tells nobody.
    const qsizetype ends = stack.sent(QStringLiteral("call_end")).size();
    QVERIFY(stack.receive(QStringLiteral("call_end"), bia.userId));
    QVERIFY(!stack.state().activeDirectCallPeerId);
    QVERIFY(stack.settle());
    // The first call's log is still the only one, so the peer's hang-up wrote none here.
    QCOMPARE(stack.callLogs().size(), 1);
    QCOMPARE(stack.sent(QStringLiteral("call_end")).size(), ends);
}

void TestChatCalls::callersIdNamesTheLogOnlyWhenSound_data()
{
    // The call id Bia's invitation carries: as given, or "<a former call's>" (the id of the call Ana
    // declined just before, whose log she holds) or "<Ana's message's>" (the id of a message Ana wrote
    // in their conversation).
    QTest::addColumn<QString>("callId");
    QTest::addColumn<bool>("kept");
    // Kept as the log's id: the row names it a random id.
    QTest::newRow("a random id is kept") << QStringLiteral("3f0b8c52-6d1e-4a7b-9c2d-5e8f1a4b7c60") << true;
    // Replaced: the row names it a time-based id.
    QTest::newRow("a time-based id") << QStringLiteral("e4eaaaf2-d142-11e1-b3e4-080027620cdd") << false;
    // Placeholder replaced in the slot by the id of a call declined just before.
    QTest::newRow("a former call's id") << QStringLiteral("<a former call's>") << false;
    // Placeholder replaced in the slot by the id of a message this user sent in the conversation.
    QTest::newRow("the id of Ana's message") << QStringLiteral("<Ana's message's>") << false;
}

// The callee's log takes the caller's call id only when it is a random id that names no message held:
// any other would let the service keep something else under it and drop the log as its repeat.
void TestChatCalls::callersIdNamesTheLogOnlyWhenSound()
{
    QFETCH(QString, callId);
    QFETCH(bool, kept);
    Stack stack;
    QVERIFY(stack.signIn());
    // All logs and messages in this test live in the direct-message channel with bia.
    const QString dm = stack.cubit.getDirectMessageChannelId(bia.userId);
    // Collects the ids of messages in that channel with exactly this content, counting only those
    // with isRead set.
    const auto held = [&](const QString &content) {
        QStringList ids;
        for (const MessageEntity &message : stack.state().messagesByChannel.value(dm)) {
            if (message.content == content && message.isRead)
                ids << message.id;
        }
        return ids;
    };
    // Returns false if the ring fails. Otherwise it declines and waits up to 8 s for exactly one
    // more sent call log than before.
    const auto ringAndDecline = [&](const QString &id) {
        const qsizetype logs = stack.callLogs().size();
        if (!stack.receive(QStringLiteral("call_invite"), bia.userId,
                           {{QStringLiteral("caller_name"), bia.name}, {QStringLiteral("call_id"), id}}))
            return false;
        stack.cubit.declineDirectCall();
        return QTest::qWaitFor([&] { return stack.callLogs().size() == logs + 1; }, 8000);
    };

    if (callId == QLatin1String("<a former call's>")) {
        // A fresh random id is declined once, so a log under it is held. It must then be the only
        // held "call:declined" before the second ring reuses it.
        callId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        QVERIFY(ringAndDecline(callId));
        QVERIFY(QTest::qWaitFor([&] { return held(QStringLiteral("call:declined")) == QStringList {callId}; },
                                5000));
    } else if (callId == QLatin1String("<Ana's message's>")) {
        // Sends a message in the conversation and waits until it is held, then takes its id as the
        // call id.
        stack.cubit.selectChannel(dm);
        stack.cubit.sendMessage(QStringLiteral("Te ligo já"));
        QVERIFY(QTest::qWaitFor([&] { return held(QStringLiteral("Te ligo já")).size() == 1; }, 5000));
        callId = held(QStringLiteral("Te ligo já")).first();
    }
    const qsizetype declinedBefore = held(QStringLiteral("call:declined")).size();
    QVERIFY(ringAndDecline(callId));
    const QString logId = stack.callLogs().last().value("payload").toObject().value("id").toString();
    // The log carries the caller's id only in the row marked kept. In every other row it carries a
    // new one.
    QCOMPARE(logId == callId, kept);
    // Kept or replaced, the log's id is always a random-version UUID.
    QCOMPARE(QUuid::fromString(logId).version(), QUuid::Random);
    // The service keeps the log and Ana's conversation shows it, beside all it held.
    QVERIFY(QTest::qWaitFor([&] { return held(QStringLiteral("call:declined")).contains(logId); }, 5000));
    // Exactly one more declined log is held, so the new log neither replaced an old one nor was
    // dropped.
    QCOMPARE(held(QStringLiteral("call:declined")).size(), declinedBefore + 1);
}

void TestChatCalls::acceptOnlyFromTheCalledPeer_data()
{
    QTest::addColumn<QString>("sender");
    QTest::addColumn<bool>("accepted");
    // A third user's acceptance of a call to bia must be ignored.
    QTest::newRow("another person") << QStringLiteral("carla@vesk.test") << false;
    // bia's id with a leading space and different letter case still counts as bia, so the sender
    // comparison trims and ignores case.
    QTest::newRow("the peer in another letter case") << QStringLiteral(" BIA@Vesk.Test") << true;
}

void TestChatCalls::acceptOnlyFromTheCalledPeer()
{
    QFETCH(QString, sender);
    QFETCH(bool, accepted);
    Stack stack;
    QVERIFY(stack.signIn());
    QVERIFY(stack.cubit.initiateDirectCall(biaMember));
    QVERIFY(stack.receive(QStringLiteral("call_accept"), sender));
    // Accepted: the call becomes active, dialing ends and the ringtone stops. Ignored: all three
    // stay as they were.
    QCOMPARE(bool(stack.state().activeDirectCallPeerId), accepted);
    QCOMPARE(bool(stack.state().outgoingCallPeerId), !accepted);
    QCOMPARE(stack.ringtone.isPlaying(), !accepted);
    if (accepted) {
        // The caller offers to the peer it called.
        QVERIFY(stack.waitSent(QStringLiteral("webrtc_offer")));
        // The offer targets bia.email, the id that was dialed, not the sender's spelling of it.
        QCOMPARE(stack.sent(QStringLiteral("webrtc_offer")).last().value("target_id").toString(), bia.email);
    }
}

void TestChatCalls::mediaLossEndsTheCall()
{
    // An engine that cannot start leaves the call holder in error before the call.
    CallBridge::Options missing;
    // Points the bridge at a directory that holds no engine, so every boot fails.
    missing.executableDir = QStringLiteral("/nonexistent");
    Stack stack({}, {}, missing);
    QVERIFY(stack.signIn());
    fakes::waitVoidTask(stack.call.bootEngine());
    QCOMPARE(stack.call.state().session.status, CallStatus::error);

    // A stale error does not end a call accepted after it.
    QVERIFY(stack.inCallWithBia());
    // Changing the microphone while the holder is still in its earlier error must not end the
    // call.
    stack.call.toggleMic();
    QVERIFY(stack.settle());
    QVERIFY(stack.state().activeDirectCallPeerId);
    QVERIFY(stack.sent(QStringLiteral("call_end")).isEmpty());

    // A move into error does, and tells the peer; no log.
    fakes::waitVoidTask(stack.call.bootEngine());
    // Booting again must now end the call and send call_end to the peer, with no log written.
    QVERIFY(stack.waitSent(QStringLiteral("call_end")));
    QVERIFY(!stack.state().activeDirectCallPeerId);
    QVERIFY(stack.callLogs().isEmpty());
}

void TestChatCalls::everyPathStopsTheRing_data()
{
    // Each row names a way out of ringing, dialing, being invited or being in a call, and the
    // record this side must send to the peer. An empty string means nothing needs to be awaited.
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("toldPeer");
    QTest::newRow("accept") << "accept"
                            << "call_accept";
    QTest::newRow("decline") << "decline"
                             << "call_decline";
    QTest::newRow("caller cancels") << "caller cancels"
                                    << "";
    QTest::newRow("ring time-out") << "ring time-out"
                                   << "call_decline";
    QTest::newRow("callee accepts") << "callee accepts"
                                    << "";
    QTest::newRow("callee declines") << "callee declines"
                                     << "";
    QTest::newRow("dial time-out") << "dial time-out"
                                   << "call_cancel";
    QTest::newRow("cancel") << "cancel"
                            << "call_cancel";
    QTest::newRow("invitation accepted") << "invitation accepted"
                                         << "huddle_join";
    QTest::newRow("invitation declined") << "invitation declined"
                                         << "huddle_invite_declined";
    QTest::newRow("invitation time-out") << "invitation time-out"
                                         << "huddle_invite_declined";
    // Sign-out rows use a shorter path than their row name, and the slot dispatches on the path.
    QTest::newRow("sign-out while ringing") << "sign-out ringing"
                                            << "call_decline";
    QTest::newRow("sign-out while dialing") << "sign-out dialing"
                                            << "call_cancel";
    QTest::newRow("sign-out while invited") << "sign-out invited"
                                            << "huddle_invite_declined";
    QTest::newRow("sign-out in a call") << "sign-out in call"
                                        << "call_end";
    QTest::newRow("close") << "close"
                           << "";
}

void TestChatCalls::everyPathStopsTheRing()
{
    QFETCH(QString, path);
    QFETCH(QString, toldPeer);
    // Only the timer named by the path gets 50 ms. The others get 30 s so they cannot fire during
    // the row.
    const auto timeout = [&path](const char *which) {
        return path == QLatin1String(which) ? std::chrono::milliseconds(50)
                                            : std::chrono::milliseconds(30000);
    };
    Stack stack({.clock = {},
                 .ringTimeout = timeout("ring time-out"),
                 .inviteTimeout = timeout("invitation time-out"),
                 .dialTimeout = timeout("dial time-out")});
    QVERIFY(stack.signIn());
    // Paths where this side dials: the peer answers ("callee …"), the dial times out, this side
    // cancels, or it signs out while dialing.
    const bool caller = path.startsWith(QLatin1String("callee")) || path.startsWith(QLatin1String("dial"))
        || path == QLatin1String("cancel") || path == QLatin1String("sign-out dialing");
    // Any path containing "invit" starts from a huddle invitation, including "sign-out invited".
    // Every other path starts from bia ringing.
    const bool invited = path.contains(QLatin1String("invit"));
    if (caller)
        QVERIFY(stack.cubit.initiateDirectCall(biaMember));
    else if (invited)
        QVERIFY(stack.receive(QStringLiteral("huddle_invite"), bia.userId,
                              {{QStringLiteral("channel_id"), QStringLiteral("hud-sala-geral")},
                               {QStringLiteral("inviter_name"), bia.name}}));
    else
        QVERIFY(stack.ringFromBia());
    // The ringtone plays in all three starting states, dialing included.
    QVERIFY(stack.ringtone.isPlaying());
    if (path == QLatin1String("sign-out in call")) {
        // Boots and accepts, so the sign-out happens during a call rather than while ringing.
        fakes::waitVoidTask(stack.call.bootEngine());
        stack.cubit.acceptDirectCall();
    }

    // Time-out rows take no action here; their short timer does the work.
    if (path == QLatin1String("accept"))
        stack.cubit.acceptDirectCall();
    else if (path == QLatin1String("decline"))
        stack.cubit.declineDirectCall();
    else if (path == QLatin1String("caller cancels"))
        QVERIFY(stack.receive(QStringLiteral("call_cancel"), bia.userId));
    else if (path == QLatin1String("callee accepts"))
        QVERIFY(stack.receive(QStringLiteral("call_accept"), bia.userId));
    else if (path == QLatin1String("callee declines"))
        QVERIFY(stack.receive(QStringLiteral("call_decline"), bia.userId));
    else if (path == QLatin1String("cancel"))
        stack.cubit.cancelOutgoingCall();
    else if (path == QLatin1String("invitation accepted"))
        stack.cubit.acceptHuddleInvite();
    else if (path == QLatin1String("invitation declined"))
        stack.cubit.declineHuddleInvite();
    else if (path.startsWith(QLatin1String("sign-out")))
        stack.cubit.resetSession();
    else if (path == QLatin1String("close"))
        stack.cubit.close();

    if (!toldPeer.isEmpty())
        QVERIFY(stack.waitSent(toldPeer));
    if (path == QLatin1String("sign-out in call")) {
        // The engine stops sending the signed-out user's microphone.
        QVERIFY(stack.engineMethods().contains(QStringLiteral("call.hangup")));
        QCOMPARE(stack.callLogs().size(), 1);
    }
    // Whatever the path, the ringtone must stop within 5 s.
    QVERIFY(QTest::qWaitFor([&] { return !stack.ringtone.isPlaying(); }, 5000));
    // Closing and the accepting paths are left out, since an accepted call or huddle keeps its
    // state. Every other path must leave nothing ringing, dialing or invited.
    if (!path.startsWith(QLatin1String("close")) && !path.endsWith(QLatin1String("accepted"))
        && path != QLatin1String("accept") && path != QLatin1String("callee accepts")) {
        QVERIFY(!stack.state().incomingCallPeerId);
        QVERIFY(!stack.state().outgoingCallPeerId);
        QVERIFY(!stack.state().incomingHuddleInviteInviterId);
    }
}

namespace {

QJsonObject huddleUpdate(const QString &room, const QStringList &ids, bool useSfu = false)
{
    // The same ids go under both "users" and "user_ids". use_sfu defaults to false, so the update
    // describes a mesh.
    return {{QStringLiteral("huddle_id"), room},
            {QStringLiteral("users"), QJsonArray::fromStringList(ids)},
            {QStringLiteral("user_ids"), QJsonArray::fromStringList(ids)},
            {QStringLiteral("use_sfu"), useSfu}};
}

// The room used by the huddle tests. everyPathStopsTheRing sends the same id as its invitation
// channel.
const QString room = QStringLiteral("hud-sala-geral");

} // namespace

void TestChatCalls::lowerIdOffersInAMeshOfTwo_data()
{
    QTest::addColumn<QString>("me");
    QTest::addColumn<QString>("peer");
    QTest::addColumn<bool>("offers");
    // Lower-cased, "b2" sorts before "k7", although "K7" sorts first as written.
    QTest::newRow("b2 offers to K7") << QStringLiteral("b2") << QStringLiteral("K7") << true;
    QTest::newRow("K7 answers b2") << QStringLiteral("K7") << QStringLiteral("b2") << false;
}

void TestChatCalls::lowerIdOffersInAMeshOfTwo()
{
    QFETCH(QString, me);
    QFETCH(QString, peer);
    QFETCH(bool, offers);
    Stack stack;
    // Signs in with `me` as the e-mail, so the huddle ids below include this user.
    QVERIFY(stack.signIn(sessionAs(me)));
    QVERIFY(stack.joinRoom(room));
    // The update lists K7 before b2. It comes after the join settled, so the server's own update
    // of the room cannot arrive later and overwrite it.
    QVERIFY(stack.deliver({frame(QStringLiteral("huddle_update"),
                                 huddleUpdate(room, {QStringLiteral("K7"), QStringLiteral("b2")}), room)}));
    // Participants are kept in the order the update gave them, not sorted.
    QCOMPARE(stack.state().activeHuddleParticipantIds,
             (QStringList {QStringLiteral("K7"), QStringLiteral("b2")}));
    // In both rows the call peer is the other id of the two.
    QCOMPARE(stack.cubit.calls().callPeerId(), std::optional<QString>(peer));
    if (offers) {
        QVERIFY(stack.waitSent(QStringLiteral("webrtc_offer")));
        QCOMPARE(stack.sent(QStringLiteral("webrtc_offer")).last().value("target_id").toString(), peer);
        return;
    }
    // The other side's offer is answered; this side never offers.
    QVERIFY(stack.receive(QStringLiteral("webrtc_offer"), peer,
                          {{QStringLiteral("sdp"), QStringLiteral("v=0 offer")}}));
    QVERIFY(stack.waitSent(QStringLiteral("webrtc_answer")));
    QCOMPARE(stack.sent(QStringLiteral("webrtc_answer")).last().value("target_id").toString(), peer);
    QVERIFY(stack.sent(QStringLiteral("webrtc_offer")).isEmpty());
    QVERIFY(!stack.engineMethods().contains(QStringLiteral("call.create_offer")));
}

void TestChatCalls::thirdParticipantTearsTheMeshDown()
{
    Stack stack;
    QVERIFY(stack.signIn());
    QVERIFY(stack.joinRoom(room));
    // A mesh of two makes this side, the signed-in user, send one offer.
    QVERIFY(stack.deliver(
        {frame(QStringLiteral("huddle_update"), huddleUpdate(room, {ana.userId, bia.userId}), room)}));
    QVERIFY(stack.waitSent(QStringLiteral("webrtc_offer")));
    const QStringList three {ana.userId, bia.userId, QStringLiteral("carla@vesk.test")};
    // A third participant clears both the call peer and the call's huddle, while the participant
    // list still updates.
    QVERIFY(stack.deliver({frame(QStringLiteral("huddle_update"), huddleUpdate(room, three), room)}));
    QVERIFY(!stack.cubit.calls().callPeerId());
    QVERIFY(!stack.cubit.calls().callHuddleId());
    QCOMPARE(stack.state().activeHuddleParticipantIds, three);
    const QStringList methods = stack.engineMethods();
    // The engine hung up once and created only the first offer, so the third participant started
    // no new negotiation.
    QCOMPARE(methods.count(QStringLiteral("call.hangup")), 1);
    QCOMPARE(methods.count(QStringLiteral("call.create_offer")), 1);
    QCOMPARE(stack.sent(QStringLiteral("webrtc_offer")).size(), 1);
}

void TestChatCalls::mediaServerJoinAndCameraAnnouncements()
{
    Stack stack;
    QVERIFY(stack.signIn());
    QVERIFY(stack.joinRoom(room));
    // A mesh of two first: its camera changes are never announced.
    QVERIFY(stack.deliver(
        {frame(QStringLiteral("huddle_update"), huddleUpdate(room, {ana.userId, bia.userId}), room)}));
    QVERIFY(stack.waitSent(QStringLiteral("webrtc_offer")));
    // Camera on, then off, while in the mesh. The check below that no sfu_camera_state was sent
    // covers both changes.
    fakes::waitVoidTask(stack.call.toggleCameraVideo());
    QVERIFY(stack.call.state().session.isCameraOn);
    fakes::waitVoidTask(stack.call.toggleCameraVideo());

    // use_sfu tears the mesh down and joins the media server once; the repeat only refreshes the list.
    const QStringList three {ana.userId, bia.userId, QStringLiteral("carla@vesk.test")};
    // use_sfu with three participants must produce exactly one sfu_join for this room. It carries
    // an SDP starting "v=0" and the personal workspace scope this stack signs in with.
    QVERIFY(stack.deliver({frame(QStringLiteral("huddle_update"), huddleUpdate(room, three, true), room)}));
    QVERIFY(stack.waitSent(QStringLiteral("sfu_join")));
    const QJsonObject join = stack.sent(QStringLiteral("sfu_join")).last();
    QCOMPARE(join.value("channel_id").toString(), room);
    QVERIFY(join.value("payload").toObject().value("sdp").toString().startsWith(QLatin1String("v=0")));
    QCOMPARE(join.value("payload").toObject().value("workspace_scope").toString(),
             QStringLiteral("personal"));
    const QStringList four = three + QStringList {QStringLiteral("duda@vesk.test")};
    // A repeat with use_sfu and a fourth participant only refreshes the list: the join count stays
    // at one.
    QVERIFY(stack.deliver({frame(QStringLiteral("huddle_update"), huddleUpdate(room, four, true), room)}));
    QCOMPARE(stack.state().activeHuddleParticipantIds, four);
    // The server's renegotiation is answered on the same room, through the engine after any join.
    QVERIFY(stack.receive(QStringLiteral("sfu_offer"), QStringLiteral("sfu"),
                          {{QStringLiteral("sdp"), QStringLiteral("v=0 server")}}, room));
    QVERIFY(stack.waitSent(QStringLiteral("sfu_answer")));
    QCOMPARE(stack.sent(QStringLiteral("sfu_join")).size(), 1);
    // The single hang-up is the mesh teardown when the media server took over.
    QCOMPARE(stack.engineMethods().count(QStringLiteral("call.hangup")), 1);

    QVERIFY(stack.sent(QStringLiteral("sfu_camera_state")).isEmpty());
    // The camera was left off in the mesh, so this toggle turns it on and is announced as active.
    fakes::waitVoidTask(stack.call.toggleCameraVideo());
    QVERIFY(stack.waitSent(QStringLiteral("sfu_camera_state")));
    // The microphone change in between announces nothing. The second camera toggle turns the
    // camera off, giving exactly two announcements, true then false.
    stack.call.toggleMic();
    fakes::waitVoidTask(stack.call.toggleCameraVideo());
    QVERIFY(stack.waitSent(QStringLiteral("sfu_camera_state"), 2));
    const QList<QJsonObject> announced = stack.sent(QStringLiteral("sfu_camera_state"));
    QCOMPARE(announced.size(), 2);
    QCOMPARE(announced[0].value("payload").toObject().value("active"), QJsonValue(true));
    QCOMPARE(announced[1].value("payload").toObject().value("active"), QJsonValue(false));
    QCOMPARE(announced[0].value("channel_id").toString(), room);
}

void TestChatCalls::foreignSignallingIsIgnored_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("sender");
    QTest::addColumn<QString>("channel");
    QTest::addColumn<QJsonObject>("data");
    // A candidate record used by the candidate rows; its contents are never inspected by the test.
    const QJsonObject candidate {
        {QStringLiteral("candidate"), QStringLiteral("candidate:9 1 udp 1 10.0.0.9 9 typ host")},
        {QStringLiteral("sdp_mid"), QStringLiteral("0")},
        {QStringLiteral("sdp_mline_index"), 0}};
    const QJsonObject sdp {{QStringLiteral("sdp"), QStringLiteral("v=0 stranger")}};
    // Three rows come from a third user who is not the call's peer. The others come from the media
    // server, for another room or for none.
    QTest::newRow("candidate from a stranger") << "webrtc_ice"
                                               << "carla@vesk.test"
                                               << "" << candidate;
    QTest::newRow("answer from a stranger") << "webrtc_answer"
                                            << "carla@vesk.test"
                                            << "" << sdp;
    QTest::newRow("offer from a stranger") << "webrtc_offer"
                                           << "carla@vesk.test"
                                           << "" << sdp;
    QTest::newRow("media-server candidate for another room") << "sfu_ice"
                                                             << "sfu"
                                                             << "chan-x" << candidate;
    QTest::newRow("media-server answer for another room") << "sfu_answer"
                                                          << "sfu"
                                                          << "chan-x" << sdp;
    QTest::newRow("media-server offer for another room") << "sfu_offer"
                                                         << "sfu"
                                                         << "chan-x" << sdp;
    QTest::newRow("media-server answer without a room") << "sfu_answer"
                                                        << "sfu"
                                                        << "" << sdp;
}

void TestChatCalls::foreignSignallingIsIgnored()
{
    QFETCH(QString, type);
    QFETCH(QString, sender);
    QFETCH(QString, channel);
    QFETCH(QJsonObject, data);
    Stack stack;
    QVERIFY(stack.signIn());
    // In a direct call with Bia, and not in any huddle.
    QVERIFY(stack.inCallWithBia());
    // The engine's request log before the foreign record, so only what comes after is compared.
    const QStringList before = stack.engineMethods();
    QVERIFY(stack.receive(type, sender, data, channel));
    // Bia's own candidate does reach the engine, after anything the stranger's could have caused.
    QVERIFY(stack.receive(
        QStringLiteral("webrtc_ice"), bia.userId,
        {{QStringLiteral("candidate"), QStringLiteral("candidate:1 1 udp 1 127.0.0.1 5 typ host")}}));
    QVERIFY(QTest::qWaitFor([&] { return stack.engineMethods().contains(QStringLiteral("call.add_ice")); },
                            5000));
    // After dropping the queries' own entries, the only new request allowed is bia's add_ice. The
    // foreign record reached the engine in no form.
    QStringList added = stack.engineMethods().mid(before.size());
    added.removeAll(QStringLiteral("fake.received"));
    QCOMPARE(added, QStringList {QStringLiteral("call.add_ice")});
    // Neither kind of answer went out in reply to a foreign offer.
    QVERIFY(stack.sent(QStringLiteral("webrtc_answer")).isEmpty());
    QVERIFY(stack.sent(QStringLiteral("sfu_answer")).isEmpty());

    // A local candidate with neither a peer nor a huddle is dropped.
    stack.cubit.endDirectCall();
    // Makes the fake engine emit a local ice candidate event, as a real one would during
    // negotiation.
    QVERIFY(fakes::waitTask(stack.bridge.sendCommand(
        QStringLiteral("fake.emit"),
        OrderedJsonObject()
            .add(QStringLiteral("event"), QStringLiteral("call.ice_candidate"))
            .add(QStringLiteral("payload"),
                 QJsonObject {{QStringLiteral("candidate"), QStringLiteral("candidate:2")}}))));
    QVERIFY(stack.settle());
    QVERIFY(stack.sent(QStringLiteral("webrtc_ice")).isEmpty());
    QVERIFY(stack.sent(QStringLiteral("sfu_ice")).isEmpty());
}

void TestChatCalls::invitations()
{
    Stack stack;
    QVERIFY(stack.signIn());
    // A company workspace is selected, so accepting must switch away from it.
    stack.cubit.selectWorkspace(QStringLiteral("corp-acme"));

    // Accepting an invitation of the personal space switches there, opens the room and joins it.
    QVERIFY(stack.receive(QStringLiteral("huddle_invite"), bia.userId,
                          {{QStringLiteral("channel_id"), QStringLiteral("chan-casa")},
                           {QStringLiteral("workspace_scope"), QStringLiteral("personal:bia@vesk.test")}}));
    // The invitation carried neither inviter_name nor channel_name, so the state shows the
    // fallback inviter name and the fallback room name.
    QCOMPARE(stack.state().incomingHuddleInviteInviterName, std::optional<QString>(QStringLiteral("Alguém")));
    QCOMPARE(stack.state().incomingHuddleInviteChannelName, std::optional<QString>(QStringLiteral("Huddle")));
    // Accepting selects the personal workspace and the room's channel, makes it the active huddle
    // and sends huddle_join without any decline.
    stack.cubit.acceptHuddleInvite();
    QCOMPARE(stack.state().selectedWorkspaceId, QStringLiteral("ws-personal"));
    QCOMPARE(stack.state().selectedChannelId, QStringLiteral("chan-casa"));
    QCOMPARE(stack.state().activeHuddleChannelId, std::optional<QString>(QStringLiteral("chan-casa")));
    QVERIFY(stack.waitSent(QStringLiteral("huddle_join")));
    QVERIFY(stack.sent(QStringLiteral("huddle_invite_declined")).isEmpty());

    // Inviting into the room already joined sends only the invitations.
    ChannelEntity casa;
    casa.id = QStringLiteral("chan-casa");
    casa.name = QStringLiteral("Casa");
    // The room is already joined, so only the two invitations go out and huddle_join stays at one.
    stack.cubit.startChannelHuddle(casa, {bia.email, QStringLiteral("carla@vesk.test")});
    QVERIFY(stack.waitSent(QStringLiteral("huddle_invite"), 2));
    QCOMPARE(stack.sent(QStringLiteral("huddle_join")).size(), 1);
    const QList<QJsonObject> invites = stack.sent(QStringLiteral("huddle_invite"));
    // Invitations go out in the order the ids were given.
    QCOMPARE(invites[0].value("target_id").toString(), bia.email);
    QCOMPARE(invites[1].value("target_id").toString(), QStringLiteral("carla@vesk.test"));
    const QJsonObject payload = invites[0].value("payload").toObject();
    QCOMPARE(payload.value("channel_name").toString(), QStringLiteral("Casa"));
    // Each invitation names the room by its display name, in this user's personal scope, with this
    // user's name as inviter.
    QCOMPARE(payload.value("workspace_scope").toString(), QStringLiteral("personal:") + ana.email);
    QCOMPARE(payload.value("inviter_name").toString(), ana.name);

    // A room of a company Ana does not have is in her personal space, where its channel is filed.
    stack.cubit.leaveHuddle();
    // Reselects the company workspace, so the next acceptance must switch again.
    stack.cubit.selectWorkspace(QStringLiteral("corp-acme"));
    QVERIFY(stack.receive(QStringLiteral("huddle_invite"), bia.userId,
                          {{QStringLiteral("channel_id"), QStringLiteral("chan-vendas")},
                           {QStringLiteral("workspace_scope"), QStringLiteral("corp-outra")}}));
    stack.cubit.acceptHuddleInvite();
    QCOMPARE(stack.state().selectedWorkspaceId, QStringLiteral("ws-personal"));
    QCOMPARE(stack.state().selectedChannelId, QStringLiteral("chan-vendas"));
    QCOMPARE(stack.state().activeHuddleChannelId, std::optional<QString>(QStringLiteral("chan-vendas")));

    // Without a channel an invitation is dropped.
    stack.cubit.leaveHuddle();
    // An invitation with no fields at all is dropped: no inviter is recorded.
    QVERIFY(stack.receive(QStringLiteral("huddle_invite"), bia.userId, {}));
    QVERIFY(!stack.state().incomingHuddleInviteInviterId);
}

void TestChatCalls::joiningAnotherRoomLeavesTheFirst()
{
    Stack stack;
    QVERIFY(stack.signIn());
    QVERIFY(stack.joinRoom(room));
    // A mesh of two is set up and offered before the switch, so there is a call to tear down.
    QVERIFY(stack.deliver(
        {frame(QStringLiteral("huddle_update"), huddleUpdate(room, {ana.userId, bia.userId}), room)}));
    QVERIFY(stack.waitSent(QStringLiteral("webrtc_offer")));
    // Toggling a second room while in the first must leave the first before joining the second.
    stack.cubit.toggleHuddle(QStringLiteral("chan-outra"));
    QVERIFY(stack.waitSent(QStringLiteral("huddle_leave")));
    QCOMPARE(stack.sent(QStringLiteral("huddle_leave")).last().value("channel_id").toString(), room);
    // The second join is the new room's, and the call's huddle is cleared.
    QVERIFY(stack.waitSent(QStringLiteral("huddle_join"), 2));
    QCOMPARE(stack.sent(QStringLiteral("huddle_join")).last().value("channel_id").toString(),
             QStringLiteral("chan-outra"));
    QCOMPARE(stack.state().activeHuddleChannelId, std::optional<QString>(QStringLiteral("chan-outra")));
    QVERIFY(!stack.cubit.calls().callHuddleId());
    // Leaving the mesh hangs up the engine.
    QVERIFY(stack.engineMethods().contains(QStringLiteral("call.hangup")));
}

// Two main windows signed in through the local service call each other, then meet in a huddle.
void TestChatCalls::twoClientsCallAndHuddleThroughTheDemoService()
{
    // A local chat and account service on a free port; both clients sign in through it.
    fakes::DemoService service;
    QVERIFY(service.listen({}));
    // One fake engine environment, shared by both clients.
    const QStringList connects = fakes::fakeEngineEnvironment({}, 0, true);
    // Only ana's client is given a recordings directory; she is the one who records below.
    QTemporaryDir recordings;
    testing::DemoClient ana(service.chat().baseUrl(), service.account().baseUrl(),
                            {.clock = {}, .recordingsDir = recordings.path()}, connects);
    testing::DemoClient bruno(service.chat().baseUrl(), service.account().baseUrl(), {}, connects);
    QVERIFY(ana.signIn(QStringLiteral("ana@vesk.local")));
    QVERIFY(bruno.signIn(QStringLiteral("bruno@vesk.local")));
    // Real ids from the service, used for the direct-message channel and the mesh checks.
    const QString anaId = *ana.client.userId();
    const QString brunoId = *bruno.client.userId();

    // Place, ring, answer.
    QVERIFY(callAndAnswer(ana, bruno));
    // Bruno sees ana's user name as the name of the caller he answered.
    QCOMPARE(bruno.state().activeDirectCallPeerName, ana.client.userName());

    // Negotiate: each engine gets the other's description and candidate, and connects.
    QVERIFY(QTest::qWaitFor(
        [&] {
            return ana.call.state().session.status == CallStatus::connected
                && bruno.call.state().session.status == CallStatus::connected
                && !ana.engineRequests(QStringLiteral("call.add_ice")).isEmpty()
                && !bruno.engineRequests(QStringLiteral("call.add_ice")).isEmpty();
        },
        10000));
    // The offer bruno's engine answered carries "a=setup:actpass", and the answer ana's engine
    // applied carries "a=setup:active".
    const QString offer = bruno.engineRequests(QStringLiteral("call.create_answer"))
                              .first()
                              .value("payload")
                              .toObject()
                              .value("sdp")
                              .toString();
    QVERIFY(offer.contains(QLatin1String("a=setup:actpass")));
    const QString answer = ana.engineRequests(QStringLiteral("call.set_answer"))
                               .first()
                               .value("payload")
                               .toObject()
                               .value("sdp")
                               .toString();
    QVERIFY(answer.contains(QLatin1String("a=setup:active")));

    // Bruno hangs up: one "answered" log, written by him, reaches both.
    bruno.cubit.endDirectCall();
    QVERIFY(QTest::qWaitFor([&] { return !ana.state().activeDirectCallPeerId; }, 5000));
    const QString dm = ana.cubit.getDirectMessageChannelId(brunoId);
    const auto logs = [&dm](const testing::DemoClient &client) { return callLogsIn(client, dm); };
    // Each side must show exactly one log in the conversation.
    QVERIFY(QTest::qWaitFor([&] { return logs(ana).size() == 1 && logs(bruno).size() == 1; }, 5000));
    QCOMPARE(logs(ana).first().content, QStringLiteral("call:answered"));
    // Bruno's copy is his own message, so the hanging side wrote the one log.
    QVERIFY(logs(bruno).first().isMine);
    QVERIFY(!ana.engineRequests(QStringLiteral("call.hangup")).isEmpty());
    QVERIFY(!bruno.engineRequests(QStringLiteral("call.hangup")).isEmpty());

    // Invite, accept, a mesh of two.
    ChannelEntity sala;
    sala.id = room;
    sala.name = QStringLiteral("Sala de Voz da Equipe");
    // Ana invites bruno into a room she starts. Bruno accepting forms a mesh of two.
    ana.cubit.startChannelHuddle(sala, {brunoId});
    QVERIFY(QTest::qWaitFor([&] { return bruno.state().incomingHuddleInviteChannelId == room; }, 5000));
    bruno.cubit.acceptHuddleInvite();
    QVERIFY(QTest::qWaitFor(
        [&] {
            return ana.cubit.calls().callPeerId() == brunoId && bruno.cubit.calls().callPeerId() == anaId
                && ana.call.state().session.status == CallStatus::connected
                && bruno.call.state().session.status == CallStatus::connected;
        },
        10000));
    // All offers came from ana's engine: one for the direct call and one for the mesh. Bruno's
    // engine created none.
    QCOMPARE(ana.engineRequests(QStringLiteral("call.create_offer")).size(), 2);
    QCOMPARE(bruno.engineRequests(QStringLiteral("call.create_offer")).size(), 0);

    // Ana records; her minutes reach both.
    if (!_noPulse.isEmpty())
        QSKIP(qPrintable(QStringLiteral("no microphone to record from: ") + _noPulse));
    // Starting to record shows on bruno's side as recording, with a recorder named.
    ana.cubit.startHuddleRecording();
    QVERIFY(QTest::qWaitFor([&] { return bruno.state().isHuddleRecording; }, 5000));
    QVERIFY(bruno.state().huddleRecordedBy);
    // Feeds one chunk of microphone bytes so the recording is not empty.
    Q_EMIT ana.call.onMicPcmChunk(QByteArray(1920, '\x10'));
    ana.cubit.stopHuddleRecording();
    const auto hasMinutes = [](const testing::DemoClient &client) {
        const QList<MessageEntity> messages = client.state().messagesByChannel.value(room).toList();
        return std::any_of(messages.cbegin(), messages.cend(),
                           [](const MessageEntity &m) { return m.type == MessageType::meetingMinutes; });
    };
    // The minutes arrive as a message of type meetingMinutes in the room's channel on both sides.
    // Bruno's recording indicator has cleared by then.
    QVERIFY(QTest::qWaitFor([&] { return hasMinutes(ana) && hasMinutes(bruno); }, 8000));
    QVERIFY(!bruno.state().isHuddleRecording);

    // Both leave; each engine hangs up.
    const qsizetype anaHangups = ana.engineRequests(QStringLiteral("call.hangup")).size();
    ana.cubit.leaveHuddle();
    bruno.cubit.leaveHuddle();
    QVERIFY(QTest::qWaitFor(
        [&] { return ana.engineRequests(QStringLiteral("call.hangup")).size() > anaHangups; }, 5000));
    QVERIFY(!ana.cubit.calls().callHuddleId());
    QVERIFY(!bruno.cubit.calls().callHuddleId());
}

// The service goes away mid-call: both hang up while no "call_end" can pass, both are signed out
// holding their unsent logs, and both send them at the next sign-in.
void TestChatCalls::networkEndedCallIsLoggedOnce()
{
    fakes::DemoService service;
    QVERIFY(service.listen({}));
    testing::DemoClient ana(service.chat().baseUrl(), service.account().baseUrl());
    testing::DemoClient bruno(service.chat().baseUrl(), service.account().baseUrl());
    QVERIFY(ana.signIn(QStringLiteral("ana@vesk.local")));
    QVERIFY(bruno.signIn(QStringLiteral("bruno@vesk.local")));
    const QString brunoId = *bruno.client.userId();
    QVERIFY(callAndAnswer(ana, bruno));

    // The service stops serving and drops every connection. Both clients must see the disconnect
    // before hanging up.
    service.chat().setStalled(true);
    service.chat().dropAll();
    QVERIFY(QTest::qWaitFor([&] { return !ana.client.isConnected() && !bruno.client.isConnected(); }, 5000));
    // Both hang up and sign out while no call_end or log can reach the service, so each keeps its
    // log unsent.
    ana.cubit.endDirectCall();
    bruno.cubit.endDirectCall();
    ana.cubit.resetSession();
    bruno.cubit.resetSession();
    // Service restored; each client signs in again and must send what it held.
    service.chat().setStalled(false);
    QVERIFY(ana.signIn(QStringLiteral("ana@vesk.local")));
    QVERIFY(bruno.signIn(QStringLiteral("bruno@vesk.local")));

    const QString dm = ana.cubit.getDirectMessageChannelId(brunoId);
    QVERIFY(QTest::qWaitFor(
        [&] { return !callLogsIn(ana, dm).isEmpty() && !callLogsIn(bruno, dm).isEmpty(); }, 5000));
    // Nothing may stay unconfirmed on either client before the counts are taken.
    QVERIFY(QTest::qWaitFor(
        [&] {
            return ana.client.unconfirmedMessageCount() == 0 && bruno.client.unconfirmedMessageCount() == 0;
        },
        5000));
    QVERIFY(testsupport::settleThroughSentinel(ana.client, service.chat()));
    QVERIFY(testsupport::settleThroughSentinel(bruno.client, service.chat()));
    // Both clients held a log, yet each conversation shows exactly one "call:answered".
    QCOMPARE(callLogsIn(ana, dm).size(), 1);
    QCOMPARE(callLogsIn(bruno, dm).size(), 1);
    QCOMPARE(callLogsIn(ana, dm).first().content, QStringLiteral("call:answered"));
}

void TestChatCalls::callPartsWithoutTheController_data()
{
    using Setup = std::function<void(testing::CallPartStack &)>;
    using Reached = std::function<bool(testing::CallPartStack &)>;
    // Each row gives a setup run on the fresh part stack, one frame line to deliver, and a check
    // polled until it holds.
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QString>("line");
    QTest::addColumn<Reached>("reached");
    const Setup nothing = [](testing::CallPartStack &) {};
    const QString huddle = QStringLiteral("hud-1");
    // Puts the state port into a huddle, so frames for that room are treated as its own.
    const Setup inHuddle = [huddle](testing::CallPartStack &part) {
        ChatState inRoom;
        inRoom.activeHuddleChannelId = huddle;
        part.state.set(inRoom);
    };

    // An invitation records the caller's id, name and avatar, and starts the ring timer.
    QTest::newRow("a call invitation rings")
        << nothing
        << frame(QStringLiteral("call_invite"),
                 QJsonObject {{QStringLiteral("caller_name"), bia.name},
                              {QStringLiteral("caller_avatar"), QStringLiteral("🐱")}},
                 {}, bia.userId)
        << Reached([](testing::CallPartStack &part) {
               const ChatState &s = part.state.current();
               return s.incomingCallPeerId == bia.userId && s.incomingCallPeerName == bia.name
                   && s.incomingCallPeerAvatar == QStringLiteral("🐱") && part.ringTimer.isActive();
           });
    QTest::newRow("the call peer's offer is answered")
        << Setup([](testing::CallPartStack &part) {
               // Sets the direct peer and boots the engine first. The peer's offer must then
               // become the call and draw one answer to bia.
               ChatState inCall;
               inCall.activeDirectCallPeerId = bia.userId;
               part.state.set(inCall);
               fakes::waitVoidTask(part.call.bootEngine());
           })
        << frame(QStringLiteral("webrtc_offer"),
                 QJsonObject {{QStringLiteral("sdp"), QStringLiteral("v=0 bia")}}, {}, bia.userId)
        << Reached([](testing::CallPartStack &part) {
               const QList<QJsonObject> answers = part.sent(QStringLiteral("webrtc_answer"));
               return part.calls.callPeerId() == bia.userId && answers.size() == 1
                   && answers.first().value(QLatin1String("target_id")).toString() == bia.userId;
           });
    // The invitation's room id, room name and workspace scope are all kept in the state.
    QTest::newRow("a huddle invitation names its room")
        << nothing
        << frame(QStringLiteral("huddle_invite"),
                 QJsonObject {{QStringLiteral("channel_id"), huddle},
                              {QStringLiteral("channel_name"), QStringLiteral("geral")},
                              {QStringLiteral("workspace_scope"), QStringLiteral("corp-acme")}},
                 {}, bia.userId)
        << Reached([huddle](testing::CallPartStack &part) {
               const ChatState &s = part.state.current();
               return s.incomingHuddleInviteInviterId == bia.userId
                   && s.incomingHuddleInviteChannelId == huddle
                   && s.incomingHuddleInviteChannelName == QStringLiteral("geral")
                   && s.incomingHuddleInviteWorkspaceScope == QStringLiteral("corp-acme");
           });
    // A camera frame is filed under its sender's id in the media-server camera states.
    QTest::newRow("a participant's camera state")
        << nothing
        << frame(QStringLiteral("sfu_camera_state"), QJsonObject {{QStringLiteral("active"), true}}, huddle,
                 bia.userId)
        << Reached(
               [](testing::CallPartStack &part) { return part.calls.sfuCameraStates().value(bia.userId); });
    // The server's recording frame for the joined huddle sets the recording flag and who records.
    QTest::newRow("the server's recording state of the huddle")
        << inHuddle
        << frame(QStringLiteral("huddle_recording_state"),
                 QJsonObject {{QStringLiteral("is_recording"), true},
                              {QStringLiteral("recorded_by"), bia.name}},
                 huddle)
        << Reached([](testing::CallPartStack &part) {
               const ChatState &s = part.state.current();
               return s.isHuddleRecording && s.huddleRecordedBy == bia.name;
           });
    QTest::newRow("a refused recording is discarded")
        << Setup([inHuddle](testing::CallPartStack &part) {
               inHuddle(part);
               // The denial answers this start.
               part.recording.start();
               QVERIFY(QTest::qWaitFor([&part] { return part.recorder.isRecording(); }, 5000));
           })
        << frame(QStringLiteral("huddle_record_denied"),
                 QJsonObject {{QStringLiteral("reason"), QStringLiteral("Só o dono grava.")}}, huddle)
        << Reached([](testing::CallPartStack &part) {
               const ChatState &s = part.state.current();
               const QStringList files = QDir(part.dir.path()).entryList({QStringLiteral("*.wav")});
               // A denial stops the recorder, leaves no .wav file in the directory, clears the
               // recording flag and shows the server's reason as the error.
               return !part.recorder.isRecording() && files.isEmpty() && !s.isHuddleRecording
                   && s.messageActionErrorMessage == QStringLiteral("Só o dono grava.");
           });
}

// The call and recording parts stand on the chat server's client, the call holder and a state port: the
// server's frames reach them and their answers go out with no chat controller built.
void TestChatCalls::callPartsWithoutTheController()
{
    QFETCH(std::function<void(testing::CallPartStack &)>, setup);
    QFETCH(QString, line);
    QFETCH(std::function<bool(testing::CallPartStack &)>, reached);
    testing::CallPartStack part;
    // The part stack connects to its server before setup, so setup can send or boot against it.
    QVERIFY(part.connect());
    setup(part);
    QVERIFY(part.deliver({line}));
    // Each row's check is polled for up to 8 s after its single frame.
    QVERIFY(QTest::qWaitFor([&] { return reached(part); }, 8000));
}

// The Q_OBJECT class is declared in this file, so its moc output is included right after main.
QTEST_MAIN(TestChatCalls)
#include "tst_chat_calls.moc"
