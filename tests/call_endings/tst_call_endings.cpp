// Guards the call state a huddle or a direct call leaves behind, however it ended: afterwards a direct call
// is placed, rings and connects, between the same two people or with someone else, so nothing left of the
// last media connection keeps anyone busy.
#include "fakes/demo_service.h"
#include "fakes/fake_engine_environment.h"
#include "fakes/task_wait.h"
#include "features/call/presentation/call_cubit.h"
#include "features/chat/presentation/cubit/chat_call_controller.h"
#include "support/demo_client.h"
#include "support/sentinel_barrier.h"

#include <QJsonObject>
#include <QTest>

using namespace vesk;
using testing::DemoClient;

namespace {

const QString room = QStringLiteral("hud-sala-geral");
const QString otherRoom = QStringLiteral("hud-daily");
// Far above the slowest honest run on a crowded machine: three clients, their engines and the service.
constexpr int kWaitMs = 30000;
// How long a bridge waits for an answer its engine holds back: past everything the test does meanwhile.
constexpr int kHeldAnswerMs = 10 * kWaitMs;

enum class Ending {
    // A huddle of Ana and Bruno, its media connected.
    anaLeaves,
    brunoLeaves,
    bothLeave,
    anaTogglesTheRoomOff,
    anaJoinsAnotherRoom,
    anaLeavesWhileHerConnectionIsDown,
    anaSignsOutOfTheHuddle,
    // A direct call from Ana to Bruno, its media connected.
    anaHangsUp,
    brunoHangsUp,
    anaLosesTheMedia,
    bothHangUpWhileTheServiceIsDown,
    anaSignsOutOfTheCall,
};

enum class Person { ana, bruno, carla };

struct Three
{
    // `brunoBreaks` shapes Bruno's engine (see fakes::fakeEngineEnvironment), `brunoTimeoutMs` how long his
    // bridge waits for its answers.
    explicit Three(const QString &brunoBreaks = {}, int brunoTimeoutMs = 0)
        : listening(service.listen({}))
        , ana(chat(), account(), {}, connects)
        , bruno(chat(), account(), {}, fakes::fakeEngineEnvironment(brunoBreaks, 0, true), brunoTimeoutMs)
        , carla(chat(), account(), {}, connects)
    { }

    QUrl chat() { return service.chat().baseUrl(); }
    QUrl account() { return service.account().baseUrl(); }
    DemoClient &operator[](Person who)
    {
        return who == Person::ana ? ana : who == Person::bruno ? bruno : carla;
    }
    static QString email(Person who)
    {
        return who == Person::ana  ? QStringLiteral("ana@vesk.local")
            : who == Person::bruno ? QStringLiteral("bruno@vesk.local")
                                   : QStringLiteral("carla@vesk.local");
    }
    bool signIn(Person who) { return (*this)[who].signIn(email(who)); }
    // Every frame the service sent so far has reached Ana and Bruno.
    bool settle()
    {
        return testsupport::settleThroughSentinel(ana.client, service.chat())
            && testsupport::settleThroughSentinel(bruno.client, service.chat());
    }
    bool connected(DemoClient &client) const
    {
        return client.call.state().session.status == CallStatus::connected;
    }

    fakes::DemoService service;
    bool listening;
    QStringList connects = fakes::fakeEngineEnvironment({}, 0, true);
    DemoClient ana;
    DemoClient bruno;
    DemoClient carla;
};

bool inHuddle(const Ending ending)
{
    return ending <= Ending::anaSignsOutOfTheHuddle;
}

// `caller` places a direct call that `callee` is rung for and accepts, and both media ends connect.
void connectCall(Three &three, Person caller, Person callee)
{
    DemoClient &from = three[caller];
    DemoClient &to = three[callee];
    const QString fromId = *from.client.userId();
    QVERIFY(from.cubit.initiateDirectCall(testing::memberOf(to)));
    QTRY_VERIFY_WITH_TIMEOUT(to.state().incomingCallPeerId == fromId, kWaitMs);
    to.cubit.acceptDirectCall();
    QTRY_VERIFY_WITH_TIMEOUT(from.state().activeDirectCallPeerId == to.client.userId()
                                 && from.cubit.calls().callPeerId() == to.client.userId()
                                 && to.cubit.calls().callPeerId() == fromId && three.connected(from)
                                 && three.connected(to),
                             kWaitMs);
}

} // namespace

Q_DECLARE_METATYPE(Ending)
Q_DECLARE_METATYPE(Person)

class TestCallEndings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aDirectCallRingsAfterwards_data();
    void aDirectCallRingsAfterwards();
    void aLateAnswerLeavesTheNextCallAlone_data();
    void aLateAnswerLeavesTheNextCallAlone();
};

void TestCallEndings::aDirectCallRingsAfterwards_data()
{
    QTest::addColumn<Ending>("ending");
    QTest::addColumn<Person>("caller");
    QTest::addColumn<Person>("callee");
    const std::pair<const char *, Ending> endings[] = {
        {"Ana leaves the huddle", Ending::anaLeaves},
        {"Bruno leaves the huddle", Ending::brunoLeaves},
        {"both leave the huddle", Ending::bothLeave},
        {"Ana presses the huddle's room again", Ending::anaTogglesTheRoomOff},
        {"Ana joins another room", Ending::anaJoinsAnotherRoom},
        {"Ana leaves the huddle while her connection is down", Ending::anaLeavesWhileHerConnectionIsDown},
        {"Ana signs out of the huddle", Ending::anaSignsOutOfTheHuddle},
        {"Ana hangs up", Ending::anaHangsUp},
        {"Bruno hangs up", Ending::brunoHangsUp},
        {"Ana's media connection ends", Ending::anaLosesTheMedia},
        {"both hang up while the service is down", Ending::bothHangUpWhileTheServiceIsDown},
        {"Ana signs out of the call", Ending::anaSignsOutOfTheCall},
    };
    // Between the same two, a leftover on either side refuses the call; someone else's call finds one on
    // the side that stayed.
    const std::tuple<const char *, Person, Person> calls[] = {
        {"Ana calls Bruno", Person::ana, Person::bruno},
        {"Carla calls Bruno", Person::carla, Person::bruno},
    };
    for (const auto &[ended, ending] : endings) {
        for (const auto &[called, caller, callee] : calls)
            QTest::addRow("%s, then %s", ended, called) << ending << caller << callee;
    }
}

void TestCallEndings::aDirectCallRingsAfterwards()
{
    QFETCH(Ending, ending);
    QFETCH(Person, caller);
    QFETCH(Person, callee);
    Three three;
    QVERIFY(three.listening);
    QVERIFY(three.signIn(Person::ana) && three.signIn(Person::bruno));
    if (caller == Person::carla || callee == Person::carla)
        QVERIFY(three.signIn(Person::carla));
    DemoClient &ana = three.ana;
    DemoClient &bruno = three.bruno;
    const QString anaId = *ana.client.userId();
    const QString brunoId = *bruno.client.userId();

    if (inHuddle(ending)) {
        ana.cubit.toggleHuddle(room);
        bruno.cubit.toggleHuddle(room);
        QTRY_VERIFY_WITH_TIMEOUT(ana.cubit.calls().callPeerId() == brunoId
                                     && bruno.cubit.calls().callPeerId() == anaId && three.connected(ana)
                                     && three.connected(bruno),
                                 kWaitMs);
    } else {
        QVERIFY(testing::callAndAnswer(ana, bruno));
        QTRY_VERIFY_WITH_TIMEOUT(three.connected(ana) && three.connected(bruno), kWaitMs);
    }

    switch (ending) {
    case Ending::anaLeaves:
        ana.cubit.leaveHuddle();
        break;
    case Ending::brunoLeaves:
        bruno.cubit.leaveHuddle();
        break;
    case Ending::bothLeave:
        ana.cubit.leaveHuddle();
        bruno.cubit.leaveHuddle();
        break;
    case Ending::anaTogglesTheRoomOff:
        ana.cubit.toggleHuddle(room);
        break;
    case Ending::anaJoinsAnotherRoom:
        ana.cubit.toggleHuddle(otherRoom);
        break;
    case Ending::anaLeavesWhileHerConnectionIsDown:
        three.service.chat().setStalled(true);
        three.service.chat().dropUser(anaId);
        QTRY_VERIFY_WITH_TIMEOUT(!ana.client.isConnected(), kWaitMs);
        ana.cubit.leaveHuddle();
        three.service.chat().setStalled(false);
        break;
    case Ending::anaSignsOutOfTheHuddle:
    case Ending::anaSignsOutOfTheCall:
        ana.cubit.resetSession();
        QVERIFY(three.signIn(Person::ana));
        break;
    case Ending::anaHangsUp:
        ana.cubit.endDirectCall();
        break;
    case Ending::brunoHangsUp:
        bruno.cubit.endDirectCall();
        break;
    case Ending::anaLosesTheMedia: {
        OrderedJsonObject failed;
        failed.add(QStringLiteral("event"), QStringLiteral("call.state_change"));
        failed.add(QStringLiteral("payload"),
                   QJsonObject {{QStringLiteral("connection_state"), QStringLiteral("failed")}});
        QVERIFY(fakes::waitTask(ana.bridge.sendCommand(QStringLiteral("fake.emit"), failed)));
        break;
    }
    case Ending::bothHangUpWhileTheServiceIsDown:
        three.service.chat().setStalled(true);
        three.service.chat().dropAll();
        QTRY_VERIFY_WITH_TIMEOUT(!ana.client.isConnected() && !bruno.client.isConnected(), kWaitMs);
        ana.cubit.endDirectCall();
        bruno.cubit.endDirectCall();
        three.service.chat().setStalled(false);
        break;
    }
    QTRY_VERIFY_WITH_TIMEOUT(ana.client.isConnected() && bruno.client.isConnected(), kWaitMs);
    QVERIFY(three.settle());
    // The next call starts once both engines have hung up the last one, as it would between people.
    QTRY_VERIFY_WITH_TIMEOUT(ana.call.state().session.status == CallStatus::ready
                                 && bruno.call.state().session.status == CallStatus::ready,
                             kWaitMs);

    connectCall(three, caller, callee);
}

void TestCallEndings::aLateAnswerLeavesTheNextCallAlone_data()
{
    QTest::addColumn<Person>("hangsUp");
    QTest::addColumn<QString>("during");
    QTest::addColumn<QString>("held");
    QTest::addColumn<Person>("caller");
    QTest::addColumn<Person>("callee");
    const QString hangup = QStringLiteral("call.hangup");
    QTest::newRow("Bruno hangs up, then Ana calls him again")
        << Person::bruno << QString() << hangup << Person::ana << Person::bruno;
    QTest::newRow("Ana hangs up, then Carla calls Bruno")
        << Person::ana << QString() << hangup << Person::carla << Person::bruno;
    QTest::newRow("Bruno hangs up, then calls Ana again")
        << Person::bruno << QString() << hangup << Person::bruno << Person::ana;
    QTest::newRow("Bruno hangs up muted, then Ana calls him again")
        << Person::bruno << QStringLiteral("muted") << hangup << Person::ana << Person::bruno;
    QTest::newRow("Bruno hangs up sharing his screen, then Ana calls him again")
        << Person::bruno << QStringLiteral("sharing") << hangup << Person::ana << Person::bruno;
    QTest::newRow("Bruno's share stops late, after Ana called him again")
        << Person::bruno << QStringLiteral("sharing") << QStringLiteral("screen.stop") << Person::ana
        << Person::bruno;
}

// Bruno's engine does what the hang-up asks at once, but answers `held` only after the next call has
// connected: the old hang-up leaves that call as it is, and never hangs it up.
void TestCallEndings::aLateAnswerLeavesTheNextCallAlone()
{
    QFETCH(Person, hangsUp);
    QFETCH(QString, during);
    QFETCH(QString, held);
    QFETCH(Person, caller);
    QFETCH(Person, callee);
    Three three(held + QStringLiteral("=held"), kHeldAnswerMs);
    QVERIFY(three.listening);
    QVERIFY(three.signIn(Person::ana) && three.signIn(Person::bruno));
    if (caller == Person::carla)
        QVERIFY(three.signIn(Person::carla));
    DemoClient &bruno = three.bruno;
    QVERIFY(testing::callAndAnswer(three.ana, bruno));
    QTRY_VERIFY_WITH_TIMEOUT(three.connected(three.ana) && three.connected(bruno), kWaitMs);
    if (during == QLatin1String("muted"))
        bruno.call.toggleMic();
    else if (during == QLatin1String("sharing"))
        QVERIFY(fakes::waitVoidTask(bruno.call.toggleScreenShare()));
    QCOMPARE(bruno.call.state().session.isMicMuted, during == QLatin1String("muted"));
    QCOMPARE(bruno.call.state().session.isScreenSharing, during == QLatin1String("sharing"));

    three[hangsUp].cubit.endDirectCall();
    QTRY_VERIFY_WITH_TIMEOUT(!bruno.engineRequests(held).isEmpty(), kWaitMs);
    QVERIFY(three.settle());
    connectCall(three, caller, callee);
    if (QTest::currentTestFailed())
        return;
    const qsizetype hangupsBefore = bruno.engineRequests(QStringLiteral("call.hangup")).size();

    OrderedJsonObject method;
    method.add(QStringLiteral("method"), held);
    const auto released = fakes::waitTask(bruno.bridge.sendCommand(QStringLiteral("fake.release"), method));
    QVERIFY(released && released->ok());
    QCOMPARE(released->value().value(QLatin1String("released")).toInt(), 1);
    // One more round trip: what the late answer set off has run, and reached the engine.
    QCOMPARE(bruno.engineRequests(QStringLiteral("call.hangup")).size(), hangupsBefore);
    const CallSessionEntity &session = bruno.call.state().session;
    QCOMPARE(session.status, CallStatus::connected);
    QVERIFY(!session.isMicMuted);
    QVERIFY(!session.isScreenSharing);
}

QTEST_MAIN(TestCallEndings)
#include "tst_call_endings.moc"
