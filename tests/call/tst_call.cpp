// Guards the call controller against the fake engine: a call in the wrong state, a failure shown as success.
#include "core/preferences_store.h"
#include "engine/call_bridge.h"
#include "fakes/fake_engine_environment.h"
#include "fakes/log_capture.h"
#include "fakes/task_wait.h"
#include "features/call/data/call_repository_impl.h"
#include "features/call/domain/call_data_message.h"
#include "features/call/domain/call_state_change.h"
#include "features/call/domain/display_info.h"
#include "features/call/domain/window_info.h"
#include "features/call/presentation/call_cubit.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

using namespace vesk;
using vesk::fakes::waitTask;
using vesk::fakes::waitVoidTask;

// Registers CallStatus with Qt's meta-type system, which QTest::addColumn and QFETCH need to carry
// it in the connectionStates and engineExit tables.
Q_DECLARE_METATYPE(vesk::CallStatus)

namespace {

// One main window's call stack on the fake engine: bridge, repository, preferences and holder.
struct CallStack
{
    // Builds one stack per test. breaks goes into the engine's environment and names the methods
    // it mishandles, as "method=mode" entries joined by commas. timeoutMs becomes the bridge's
    // request deadline. binDir is where the engine executable is looked for, and callFailures
    // passes an empty temporary directory to leave it missing. Members are built in their declared
    // order (bridge, repository, preferences, cubit), so each already exists when the next takes a
    // reference to it; reordering the declarations would hand out references to unbuilt objects.
    explicit CallStack(const QString &breaks = {}, int timeoutMs = 5000,
                       const QString &binDir = QStringLiteral(VESK_BIN_DIR))
        : bridge([&] {
            CallBridge::Options options;
            options.executableDir = binDir;
            options.environment = vesk::fakes::fakeEngineEnvironment(breaks);
            options.requestTimeoutMs = timeoutMs;
            return options;
        }())
        , repository(bridge)
        , preferences(PreferencesStore::inMemory())
        , cubit(repository, *preferences)
    {
        // Every change notification appends the status at that moment, so statuses is a history
        // that tests search, with repeats whenever other fields change. Using the cubit as context
        // ends the connection when the cubit goes.
        QObject::connect(&cubit, &CubitBase::changed, &cubit,
                         [this] { statuses << cubit.state().session.status; });
    }

    const CallSessionEntity &session() const { return cubit.state().session; }

    // Asks the engine, through its fake.emit command, to send event with payload on its own event
    // channel. The result is true only when an answer arrived and it was ok. The event reaches the
    // cubit separately, so tests wait for its effect instead of reading the state at once.
    bool engineSays(const QString &event, const QJsonObject &payload = {})
    {
        OrderedJsonObject request;
        request.add(QStringLiteral("event"), event).add(QStringLiteral("payload"), payload);
        const auto sent = waitTask(bridge.sendCommand(QStringLiteral("fake.emit"), request));
        return sent && sent->ok();
    }

    // Sends a fake.* switch such as fake.remote_screen with {"active": active}; the result says
    // only whether the engine accepted it.
    bool fake(const QString &method, bool active)
    {
        const auto sent
            = waitTask(bridge.sendCommand(method, OrderedJsonObject().add(QStringLiteral("active"), active)));
        return sent && sent->ok();
    }

    // The methods the engine received, in order, without the test's own requests.
    QStringList receivedMethods()
    {
        QStringList methods;
        for (const QJsonValue &request : receivedRequests()) {
            const QString method = request[QStringLiteral("method")].toString();
            // Skips every fake.* entry, including the fake.received query this very call sends, so
            // tests compare only what the cubit asked for.
            if (!method.startsWith(QStringLiteral("fake.")))
                methods << method;
        }
        return methods;
    }

    // Asks the engine for its log of requests. With no answer or a refusal it yields an empty
    // array, so callers see no methods rather than an error.
    QJsonArray receivedRequests()
    {
        const auto result = waitTask(bridge.sendCommand(QStringLiteral("fake.received")));
        return result && result->ok() ? result->value().value(QStringLiteral("requests")).toArray()
                                      : QJsonArray();
    }

    // Scans the whole log and keeps overwriting, so the result is the payload of the last request
    // with that method, or an empty object if it was never sent.
    QJsonObject lastPayload(const QString &method)
    {
        QJsonObject payload;
        for (const QJsonValue &request : receivedRequests()) {
            if (request[QStringLiteral("method")].toString() == method)
                payload = request[QStringLiteral("payload")].toObject();
        }
        return payload;
    }

    CallBridge bridge;
    CallRepositoryImpl repository;
    // The store lives in memory only, so no test reads or leaves preferences on disk; shareTarget
    // reads it back through this pointer.
    std::unique_ptr<PreferencesStore> preferences;
    CallCubit cubit;
    // Filled only by the connection made in the constructor; starts empty.
    QList<CallStatus> statuses;
};

} // namespace

class TestCall : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void displayInfoFromJson_data();
    void displayInfoFromJson();
    void windowAndEventRecordsFromJson();

    void startCallOffers();
    void answerWithEngineRunningStaysBooting();
    void joinHuddleThroughMediaServer();
    void callFailures_data();
    void callFailures();
    void newCallClearsEarlierError();
    void connectionStates_data();
    void connectionStates();
    void dataMessageAndRemoteScreen();
    void engineExit_data();
    void engineExit();
    void hangupStopsShareAndCameraFirst_data();
    void hangupStopsShareAndCameraFirst();
    void shareTarget_data();
    void shareTarget();
    void shareFailureKeepsFlag();
    void cameraToggle();
    void cameraWithoutPortFails();
    void cameraOnConnect();
    void sdpFailuresAreLoggedOnly();
};

void TestCall::initTestCase()
{
    // No audio server for this suite: capture fails cleanly and calls go on without local audio.
    qputenv("PULSE_SERVER", "unix:/nonexistent/vesk-no-pulse");
}

// Rows that parse expect that record, and null values count as absent and take the defaults. The
// last three rows give a key the wrong JSON type: a text id, a fractional id, or a number for the
// flag. Each expects the whole record to be rejected rather than coerced.
void TestCall::displayInfoFromJson_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<DisplayInfo>("expected");
    QTest::newRow("all keys") << QByteArray(
        R"({"id":3,"name":"Tela","width":1920,"height":1080,"is_primary":true})")
                              << true << DisplayInfo {3, QStringLiteral("Tela"), 1920, 1080, true};
    QTest::newRow("no keys") << QByteArray("{}") << true << DisplayInfo {};
    QTest::newRow("nulls take defaults")
        << QByteArray(R"({"id":null,"name":null})") << true << DisplayInfo {};
    QTest::newRow("id as text") << QByteArray(R"({"id":"3"})") << false << DisplayInfo {};
    QTest::newRow("fractional id") << QByteArray(R"({"id":1.5})") << false << DisplayInfo {};
    QTest::newRow("primary as number") << QByteArray(R"({"is_primary":1})") << false << DisplayInfo {};
}

void TestCall::displayInfoFromJson()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, valid);
    QFETCH(DisplayInfo, expected);
    const auto info = DisplayInfo::fromJson(QJsonDocument::fromJson(json).object());
    QCOMPARE(info.has_value(), valid);
    if (valid) {
        QCOMPARE(*info, expected);
        // A valid record must also come back unchanged through toJson and a second fromJson.
        QCOMPARE(DisplayInfo::fromJson(info->toJson()), info);
    }
}

// A null owner falls back like a missing one, while a title given as a number rejects the whole
// window. An empty state change reads its connection state as "unknown", and an ice_state given as
// a number rejects it. An empty data message comes back with the text default and an empty string.
void TestCall::windowAndEventRecordsFromJson()
{
    const auto window
        = WindowInfo::fromJson(QJsonDocument::fromJson(R"({"id":7,"owner_name":null})").object());
    QCOMPARE(window, (std::optional<WindowInfo>(WindowInfo {7, QStringLiteral("Window"), QString(), 0, 0})));
    QCOMPARE(WindowInfo::fromJson(QJsonDocument::fromJson(R"({"title":5})").object()), std::nullopt);
    QCOMPARE(CallStateChange::fromJson({})->connectionState, QStringLiteral("unknown"));
    QCOMPARE(CallStateChange::fromJson({{QStringLiteral("ice_state"), 3}}), std::nullopt);
    QCOMPARE(CallDataMessage::fromJson({}),
             (std::optional<CallDataMessage>(CallDataMessage {QStringLiteral("default"), QString()})));
}

// startCall on an engine never booted boots it first, so the first recorded status is
// engineBooting. It ends in offering, with the peer set and an SDP that begins with "v=0".
void TestCall::startCallOffers()
{
    CallStack stack;
    const auto offer = waitTask(stack.cubit.startCall(QStringLiteral("ana@example.com")));
    QVERIFY(offer.has_value() && offer->has_value());
    QVERIFY((*offer)->startsWith(QStringLiteral("v=0")));
    QCOMPARE(stack.session().status, CallStatus::offering);
    QCOMPARE(stack.session().peerId, std::optional<QString>(QStringLiteral("ana@example.com")));
    QCOMPARE(stack.statuses.first(), CallStatus::engineBooting);
    // A ready event that arrives late ends no call.
    QVERIFY(stack.engineSays(QStringLiteral("engine.ready")));
    // A second, known event marks that the first one has been handled.
    QVERIFY(stack.engineSays(QStringLiteral("datachannel.message"),
                             {{QStringLiteral("payload"), QStringLiteral("x")}}));
    QVERIFY(QTest::qWaitFor([&] { return stack.session().lastMessage.has_value(); }, 5000));
    QCOMPARE(stack.session().status, CallStatus::offering);
    // An exact one-item list also proves the late ready event made the cubit send no further
    // request.
    QCOMPARE(stack.receivedMethods(), QStringList {QStringLiteral("call.create_offer")});
}

// With the engine already ready, answerCall still sets engineBooting rather than keeping ready,
// and only a connected state change moves the status on. The answer request must carry the remote
// SDP unchanged.
void TestCall::answerWithEngineRunningStaysBooting()
{
    CallStack stack;
    QVERIFY(waitVoidTask(stack.cubit.bootEngine()));
    QVERIFY(QTest::qWaitFor([&] { return stack.session().status == CallStatus::ready; }, 5000));
    const auto answer
        = waitTask(stack.cubit.answerCall(QStringLiteral("v=0 remote offer"), QStringLiteral("bia")));
    QVERIFY(answer && answer->has_value());
    QCOMPARE(stack.session().status, CallStatus::engineBooting);
    QCOMPARE(stack.session().peerId, std::optional<QString>(QStringLiteral("bia")));
    QCOMPARE(stack.lastPayload(QStringLiteral("call.create_answer")).value(QStringLiteral("sdp")).toString(),
             QStringLiteral("v=0 remote offer"));
    QVERIFY(stack.engineSays(QStringLiteral("call.state_change"),
                             {{QStringLiteral("connection_state"), QStringLiteral("connected")}}));
    QVERIFY(QTest::qWaitFor([&] { return stack.session().status == CallStatus::connected; }, 5000));
}

// Joining a room through the media server offers without a peer id, and the join asks for audio
// but not screen. The offer's SDP then goes back through renegotiateSFU; the double dereference
// unwraps the finished task and then the present SDP.
void TestCall::joinHuddleThroughMediaServer()
{
    CallStack stack;
    const auto offer = waitTask(stack.cubit.joinHuddleSFU(QStringLiteral("hud-sala-geral")));
    QVERIFY(offer && offer->has_value());
    QCOMPARE(stack.session().status, CallStatus::offering);
    QCOMPARE(stack.session().peerId, std::nullopt);
    const QJsonObject payload = stack.lastPayload(QStringLiteral("call.sfu_join"));
    QCOMPARE(payload.value(QStringLiteral("audio_enabled")).toBool(), true);
    QCOMPARE(payload.value(QStringLiteral("screen_enabled")).toBool(), false);
    const auto renegotiated = waitTask(stack.cubit.renegotiateSFU(**offer));
    QVERIFY(renegotiated && renegotiated->has_value());
}

// Each row names the operation to run, the breaks for the engine, whether the engine binary is
// found, the exact error text and the request deadline. The text joins a prefix for the operation
// with the cause reported by the bridge.
void TestCall::callFailures_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("breaks");
    QTest::addColumn<bool>("engineOnDisk");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("deadlineMs");
    // Only the silent row waits out its deadline; the others get an answer long before theirs, even in a
    // slow (sanitizer) run where the engine takes seconds to start.
    QTest::newRow("no engine on disk")
        << "start"
        << "" << false << "Erro ao iniciar chamada: Engine process is not running" << 10000;
    QTest::newRow("offer refused") << "start"
                                   << "call.create_offer=refuse" << true
                                   << "Erro ao iniciar chamada: refused: call.create_offer" << 10000;
    QTest::newRow("offer times out") << "start"
                                     << "call.create_offer=silent" << true
                                     << "Erro ao iniciar chamada: Request call.create_offer (1) timed out"
                                     << 300;
    QTest::newRow("offer without sdp")
        << "start"
        << "call.create_offer=empty" << true
        << "Erro ao iniciar chamada: Engine returned no SDP for call.create_offer" << 10000;
    QTest::newRow("answer refused") << "answer"
                                    << "call.create_answer=refuse" << true
                                    << "Erro ao responder chamada: refused: call.create_answer" << 10000;
    QTest::newRow("join refused") << "join"
                                  << "call.sfu_join=refuse" << true
                                  << "Erro ao entrar na sala: refused: call.sfu_join" << 10000;
}

void TestCall::callFailures()
{
    QFETCH(QString, operation);
    QFETCH(QString, breaks);
    QFETCH(bool, engineOnDisk);
    QFETCH(QString, error);
    QFETCH(int, deadlineMs);
    // Made for every row, but used only as the empty binary directory when the engine must be
    // missing.
    QTemporaryDir empty;
    CallStack stack(breaks, deadlineMs, engineOnDisk ? QStringLiteral(VESK_BIN_DIR) : empty.path());
    // The outer optional says the task finished and the inner one holds the SDP; every row expects
    // a finished task without SDP.
    std::optional<std::optional<QString>> result;
    if (operation == QStringLiteral("start"))
        result = waitTask(stack.cubit.startCall(QStringLiteral("ana")));
    else if (operation == QStringLiteral("answer"))
        result = waitTask(stack.cubit.answerCall(QStringLiteral("v=0"), QStringLiteral("ana")));
    else
        result = waitTask(stack.cubit.joinHuddleSFU(QStringLiteral("hud-1")));
    QVERIFY(result.has_value());
    QCOMPARE(*result, std::nullopt);
    QCOMPARE(stack.session().status, CallStatus::error);
    QCOMPARE(stack.session().errorMessage, std::optional<QString>(error));
    // With no engine on disk, the boot records its own error. The offer is then still tried and
    // fails with "Engine process is not running", which is the message the state ends with.
    if (!engineOnDisk) {
        // The failed boot passed its own error and then went on to the offer step.
        QVERIFY(stack.statuses.contains(CallStatus::error));
        QVERIFY(stack.statuses.contains(CallStatus::offering));
    }
}

// A refused offer leaves an error message. A later answer, which these breaks leave alone, must
// succeed and clear it, so the old error is not carried into the new call.
void TestCall::newCallClearsEarlierError()
{
    CallStack stack(QStringLiteral("call.create_offer=refuse"));
    QVERIFY(waitTask(stack.cubit.startCall(QStringLiteral("ana"))).has_value());
    QVERIFY(stack.session().errorMessage.has_value());
    const auto answer = waitTask(stack.cubit.answerCall(QStringLiteral("v=0"), QStringLiteral("ana")));
    QVERIFY(answer && answer->has_value());
    QCOMPARE(stack.session().errorMessage, std::nullopt);
}

// connected moves to connected, and disconnected, failed and closed all end the call in idle.
// checking, and a change with no state at all (which the parser reads as "unknown"), leave
// offering in place.
void TestCall::connectionStates_data()
{
    QTest::addColumn<QString>("connectionState");
    QTest::addColumn<CallStatus>("expected");
    QTest::newRow("connected") << "connected" << CallStatus::connected;
    QTest::newRow("disconnected") << "disconnected" << CallStatus::idle;
    QTest::newRow("failed") << "failed" << CallStatus::idle;
    QTest::newRow("closed") << "closed" << CallStatus::idle;
    QTest::newRow("checking changes nothing") << "checking" << CallStatus::offering;
    QTest::newRow("missing state changes nothing") << "" << CallStatus::offering;
}

void TestCall::connectionStates()
{
    QFETCH(QString, connectionState);
    QFETCH(CallStatus, expected);
    CallStack stack;
    QVERIFY(waitTask(stack.cubit.startCall(QStringLiteral("ana"))).has_value());
    QCOMPARE(stack.session().status, CallStatus::offering);
    QJsonObject payload;
    // The last row sends a payload without the key rather than one with an empty string.
    if (!connectionState.isEmpty())
        payload.insert(QStringLiteral("connection_state"), connectionState);
    QVERIFY(stack.engineSays(QStringLiteral("call.state_change"), payload));
    // A second, known event marks that the first one has been handled.
    QVERIFY(stack.engineSays(QStringLiteral("datachannel.message"),
                             {{QStringLiteral("payload"), QStringLiteral("x")}}));
    QVERIFY(QTest::qWaitFor([&] { return stack.session().lastMessage.has_value(); }, 5000));
    QCOMPARE(stack.session().status, expected);
}

// Data messages are shown as "label: payload", so chat and oi become "chat: oi". Switching the
// remote screen off clears its flag and port but leaves the camera's.
void TestCall::dataMessageAndRemoteScreen()
{
    CallStack stack;
    QVERIFY(waitVoidTask(stack.cubit.bootEngine()));
    QVERIFY(stack.engineSays(QStringLiteral("datachannel.message"),
                             {{QStringLiteral("label"), QStringLiteral("chat")},
                              {QStringLiteral("payload"), QStringLiteral("oi")}}));
    QVERIFY(QTest::qWaitFor([&] { return stack.session().lastMessage == QStringLiteral("chat: oi"); }, 5000));
    QVERIFY(stack.fake(QStringLiteral("fake.remote_screen"), true));
    QVERIFY(stack.fake(QStringLiteral("fake.remote_camera"), true));
    QVERIFY(QTest::qWaitFor(
        [&] { return stack.session().isReceivingScreen && stack.session().isReceivingCamera; }, 5000));
    QVERIFY(stack.cubit.remoteScreenPort().has_value());
    QVERIFY(stack.cubit.remoteCameraPort().has_value());
    QVERIFY(stack.fake(QStringLiteral("fake.remote_screen"), false));
    QVERIFY(QTest::qWaitFor([&] { return !stack.session().isReceivingScreen; }, 5000));
    QCOMPARE(stack.cubit.remoteScreenPort(), std::nullopt);
    QVERIFY(stack.session().isReceivingCamera);
}

// The engine exits with code 3 when asked to list windows. During a call this becomes an error
// whose text carries the code; between calls the state just returns to idle without a message.
void TestCall::engineExit_data()
{
    QTest::addColumn<bool>("inCall");
    QTest::addColumn<CallStatus>("expected");
    QTest::addColumn<QString>("error");
    QTest::newRow("during a call") << true << CallStatus::error
                                   << "A Corvanek Call Engine foi encerrada inesperadamente (código 3).";
    QTest::newRow("between calls") << false << CallStatus::idle << QString();
}

// The remote screen is switched on first so the test can see the exit clear it. listWindows itself
// reports failure. In every row the screen flag and port are cleared, and a later startCall must
// succeed on a newly booted engine.
void TestCall::engineExit()
{
    QFETCH(bool, inCall);
    QFETCH(CallStatus, expected);
    QFETCH(QString, error);
    CallStack stack(QStringLiteral("screen.list_windows=exit:3"));
    if (inCall)
        QVERIFY(waitTask(stack.cubit.startCall(QStringLiteral("ana"))).has_value());
    else
        QVERIFY(waitVoidTask(stack.cubit.bootEngine()));
    QVERIFY(stack.fake(QStringLiteral("fake.remote_screen"), true));
    QVERIFY(QTest::qWaitFor([&] { return stack.session().isReceivingScreen; }, 5000));
    const auto windows = waitTask(stack.cubit.listWindows());
    QVERIFY(windows && !windows->ok());
    QCOMPARE(stack.session().status, expected);
    QCOMPARE(stack.session().errorMessage, error.isEmpty() ? std::nullopt : std::optional<QString>(error));
    QVERIFY(!stack.session().isReceivingScreen);
    QCOMPARE(stack.cubit.remoteScreenPort(), std::nullopt);
    // The next call boots a fresh engine.
    const auto offer = waitTask(stack.cubit.startCall(QStringLiteral("ana")));
    QVERIFY(offer && offer->has_value());
}

// The requests hangup must send, in order: the share stops first, then the camera, then the hangup
// itself. Nothing that is off gets a stop.
void TestCall::hangupStopsShareAndCameraFirst_data()
{
    QTest::addColumn<bool>("share");
    QTest::addColumn<bool>("camera");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("nothing running") << false << false << QStringList {"call.hangup"};
    QTest::newRow("camera on") << false << true << QStringList {"camera.stop", "call.hangup"};
    QTest::newRow("share and camera on")
        << true << true << QStringList {"screen.stop", "camera.stop", "call.hangup"};
}

void TestCall::hangupStopsShareAndCameraFirst()
{
    QFETCH(bool, share);
    QFETCH(bool, camera);
    QFETCH(QStringList, expected);
    CallStack stack;
    QVERIFY(waitTask(stack.cubit.startCall(QStringLiteral("ana"))).has_value());
    if (share)
        QVERIFY(waitVoidTask(stack.cubit.toggleScreenShare()));
    if (camera)
        QVERIFY(waitVoidTask(stack.cubit.toggleCameraVideo()));
    // The mic is muted before hanging up so the test can check that hangup unmutes it.
    stack.cubit.toggleMic();
    // Counted after every setup request, so only hangup's own requests are compared.
    const int before = stack.receivedMethods().size();
    QVERIFY(waitVoidTask(stack.cubit.hangup()));
    QCOMPARE(stack.receivedMethods().mid(before), expected);
    const CallSessionEntity &session = stack.session();
    // Hangup returns to ready with every media flag cleared and the camera port gone, yet it keeps
    // the peer id.
    QCOMPARE(session.status, CallStatus::ready);
    QVERIFY(!session.isScreenSharing && !session.isCameraOn && !session.isMicMuted
            && !session.isReceivingCamera);
    QCOMPARE(stack.cubit.cameraPushPort(), std::nullopt);
    QCOMPARE(session.peerId, std::optional<QString>(QStringLiteral("ana")));
}

// choice lists the picks in order, separated by commas; kind and id are what screen.start must
// carry. With nothing picked, the primary display is shared. A picked window is shared as a
// window, and a display picked after a window replaces it.
void TestCall::shareTarget_data()
{
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("id");
    QTest::newRow("nothing chosen shares the primary display") << ""
                                                               << "display" << 2;
    QTest::newRow("a window") << "window"
                              << "window" << 4101;
    QTest::newRow("a display after a window") << "window,display"
                                              << "display" << 1;
}

void TestCall::shareTarget()
{
    QFETCH(QString, choice);
    QFETCH(QString, kind);
    QFETCH(int, id);
    CallStack stack;
    QVERIFY(waitVoidTask(stack.cubit.bootEngine()));
    // Both lists come from the engine, and each pick uses the first entry of its list.
    const auto windows = waitTask(stack.cubit.listWindows());
    const auto displays = waitTask(stack.cubit.listDisplays());
    QVERIFY(windows && windows->ok() && displays && displays->ok());
    for (const QString &step : choice.split(u',', Qt::SkipEmptyParts)) {
        if (step == QStringLiteral("window"))
            stack.cubit.switchWindow(windows->value().first());
        else
            stack.cubit.switchDisplay(displays->value().first());
    }
    QVERIFY(waitVoidTask(stack.cubit.toggleScreenShare()));
    QVERIFY(stack.session().isScreenSharing);
    const QJsonObject payload = stack.lastPayload(QStringLiteral("screen.start"));
    QCOMPARE(payload.value(QStringLiteral("target_kind")).toString(), kind);
    // Window or display, the id travels in the display_id field, and capture is asked for at 15
    // fps.
    QCOMPARE(payload.value(QStringLiteral("display_id")).toInt(), id);
    QCOMPARE(payload.value(QStringLiteral("fps")).toInt(), 15);
    // A window and a display are never both selected once sharing has started.
    QCOMPARE(stack.cubit.selectedWindow().has_value() && stack.cubit.selectedDisplay().has_value(), false);
    // Picking a display stores its id under preferred_display_id in the preferences.
    if (choice.endsWith(QStringLiteral("display")))
        QCOMPARE(stack.preferences->intValue(QStringLiteral("preferred_display_id")), 1);
    // A second toggle stops the share, and screen.stop is then the last request.
    QVERIFY(waitVoidTask(stack.cubit.toggleScreenShare()));
    QVERIFY(!stack.session().isScreenSharing);
    QCOMPARE(stack.receivedMethods().last(), QStringLiteral("screen.stop"));
}

// A refused screen.start leaves sharing off and sets the error, while the toggle task itself still
// completes instead of failing.
void TestCall::shareFailureKeepsFlag()
{
    CallStack stack(QStringLiteral("screen.start=refuse"));
    QVERIFY(waitVoidTask(stack.cubit.bootEngine()));
    QVERIFY(waitVoidTask(stack.cubit.toggleScreenShare()));
    QVERIFY(!stack.session().isScreenSharing);
    QCOMPARE(stack.session().errorMessage,
             std::optional<QString>(
                 QStringLiteral("Erro ao alternar compartilhamento de tela: refused: screen.start")));
}

// The camera starts at 1280 × 720 and 15 fps. The push port exists exactly while the camera is on,
// and starting again after a stop sends a new camera.start.
void TestCall::cameraToggle()
{
    CallStack stack;
    QVERIFY(waitVoidTask(stack.cubit.bootEngine()));
    QVERIFY(waitVoidTask(stack.cubit.toggleCameraVideo()));
    QVERIFY(stack.session().isCameraOn);
    QVERIFY(stack.cubit.cameraPushPort().has_value());
    QCOMPARE(stack.lastPayload(QStringLiteral("camera.start")),
             (QJsonObject {{QStringLiteral("width"), 1280},
                           {QStringLiteral("height"), 720},
                           {QStringLiteral("fps"), 15}}));
    QVERIFY(waitVoidTask(stack.cubit.toggleCameraVideo()));
    QVERIFY(!stack.session().isCameraOn);
    QCOMPARE(stack.cubit.cameraPushPort(), std::nullopt);
    QVERIFY(waitVoidTask(stack.cubit.toggleCameraVideo()));
    QVERIFY(stack.session().isCameraOn && stack.cubit.cameraPushPort().has_value());
    QCOMPARE(stack.receivedMethods(), (QStringList {"camera.start", "camera.stop", "camera.start"}));
}

// A camera.start answer without a port counts as a failure: the camera stays off with no port, and
// the error says why.
void TestCall::cameraWithoutPortFails()
{
    CallStack stack(QStringLiteral("camera.start=empty"));
    QVERIFY(waitVoidTask(stack.cubit.bootEngine()));
    QVERIFY(waitVoidTask(stack.cubit.toggleCameraVideo()));
    QVERIFY(!stack.session().isCameraOn);
    QCOMPARE(stack.cubit.cameraPushPort(), std::nullopt);
    QCOMPARE(stack.session().errorMessage,
             std::optional<QString>(
                 QStringLiteral("Erro ao alternar câmera: camera.start answered without a port")));
}

void TestCall::cameraOnConnect()
{
    CallStack stack;
    // Asked before any call exists; it takes effect on the first connected change.
    stack.cubit.requestCameraOnConnect();
    QVERIFY(waitTask(stack.cubit.startCall(QStringLiteral("ana"))).has_value());
    QVERIFY(stack.engineSays(QStringLiteral("call.state_change"),
                             {{QStringLiteral("connection_state"), QStringLiteral("connected")}}));
    QVERIFY(QTest::qWaitFor([&] { return stack.session().isCameraOn; }, 5000));
    // The request is used up: a second "connected" leaves the camera as it is.
    QVERIFY(stack.engineSays(QStringLiteral("call.state_change"),
                             {{QStringLiteral("connection_state"), QStringLiteral("connected")}}));
    QCOMPARE(stack.receivedMethods().count(QStringLiteral("camera.start")), 1);
    QVERIFY(stack.session().isCameraOn);
}

void TestCall::sdpFailuresAreLoggedOnly()
{
    // Captures the log from before the stack is built, so every line the cubit writes is seen.
    vesk::fakes::LogCapture log;
    CallStack stack(QStringLiteral("call.set_answer=refuse,call.add_ice=refuse,call.sfu_renegotiate=refuse"));
    QVERIFY(waitTask(stack.cubit.startCall(QStringLiteral("ana"))).has_value());
    const CallState before = stack.cubit.state();
    // Refused set_answer, add_ice and sfu_renegotiate each only write a log line, and their tasks
    // still finish.
    QVERIFY(waitVoidTask(stack.cubit.acceptRemoteAnswer(QStringLiteral("v=0"))));
    QVERIFY(waitVoidTask(
        stack.cubit.addRemoteICECandidate(QStringLiteral("candidate:1"), 0, QStringLiteral("0"))));
    const auto sdp = waitTask(stack.cubit.renegotiateSFU(QStringLiteral("v=0")));
    QVERIFY(sdp.has_value());
    // renegotiateSFU finishes without SDP instead of failing the task.
    QCOMPARE(*sdp, std::nullopt);
    // Compared as a whole, so no error message, status or flag may change.
    QCOMPARE(stack.cubit.state(), before);
    QVERIFY(log.contains(
        QStringLiteral(">>> [CallCubit] failed to set remote answer: refused: call.set_answer")));
    QVERIFY(log.contains(
        QStringLiteral(">>> [CallCubit] failed to add remote ICE candidate: refused: call.add_ice")));
    QVERIFY(
        log.contains(QStringLiteral(">>> [CallCubit] renegotiateSFU failed: refused: call.sfu_renegotiate")));
}

QTEST_GUILESS_MAIN(TestCall)
#include "tst_call.moc"
