// Guards the call windows: the managers create, show, hide and forget their windows and share the
// main window's one inbox; the call-control window follows snapshots with its sockets, sends its
// actions back and runs the share flow; the chat controller drives it through a huddle.

#include "core/method_call_awaiter.h"
#include "engine/remote_screen_socket.h"
#include "fakes/demo_seed.h"
#include "fakes/demo_service.h"
#include "fakes/fake_engine_environment.h"
#include "fakes/fake_frame_server.h"
#include "fakes/log_capture.h"
#include "features/call/presentation/widgets/device_picker_menu.h"
#include "features/chat/presentation/cubit/call_control_snapshot.h"
#include "features/chat/presentation/cubit/call_control_window_driver.h"
#include "features/chat/presentation/cubit/chat_cubit.h"
#include "features/chat/presentation/windows/call_control_bar.h"
#include "features/chat/presentation/windows/call_control_window_manager.h"
#include "features/chat/presentation/windows/call_control_window_model.h"
#include "features/chat/presentation/windows/call_person_card.h"
#include "features/chat/presentation/windows/presenter_overlay_window_manager.h"
#include "features/chat/presentation/windows/remote_screen_window_manager.h"
#include "plugins/windows_media_camera/synthetic_camera_backend.h"
#include "plugins/windows_media_camera/windows_media_camera_plugin.h"
#include "runtime/engine.h"
#include "runtime/multi_window.h"
#include "support/call_part_stack.h"
#include "support/call_windows/call_window_rig.h"
#include "support/call_windows/recording_test_window.h"
#include "support/chat_test_support.h"
#include "support/demo_client.h"
#include "support/screen_artifacts.h"
#include "support/sentinel_barrier.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QMenu>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>

using namespace vesk;
using vesk::testing::RecordingTestWindow;

namespace {

// Runs a coroutine task by spinning the event loop until it delivers a value or five seconds pass,
// and returns an empty optional on timeout. The local QObject is the connection's context, which
// ties the callback's lifetime to this frame, where result lives.
template<typename T> std::optional<T> awaitTask(QCoro::Task<T> task)
{
    QObject context;
    std::optional<T> result;
    QCoro::connect(std::move(task), &context, [&result](T value) { result = std::move(value); });
    (void)QTest::qWaitFor([&result] { return result.has_value(); }, 5000);
    return result;
}

using MainWindow = testing::MainWindowEngine;
using testing::mainWindowOptions;
// Plain function pointers to the rig's helpers, so each test reads modelOf(id), windowOf(id) and
// destroyWindow(id) with a window id.
constexpr auto modelOf = &testing::callControlModelOf;
constexpr auto windowOf = &testing::secondaryWindowOf;
constexpr auto destroyWindow = &testing::destroySecondaryWindow;

// Records each action the call-control window asks for.
struct ActionLog
{
    // Names of the parameterless actions, in the order they arrived; tests compare whole lists, so
    // an extra or repeated action fails them.
    QStringList names;
    // Each stroke map passed to drawStroke.
    QList<QVariantMap> strokes;
    // Each overlay flag passed to setPresenterCameraLayout. A layout that only changes locally, or
    // that arrives from the main window, adds nothing here.
    QList<bool> layouts;
    // One kind and info pair per startScreenShareWithTarget call.
    QList<std::pair<QString, QVariantMap>> shares;
    // When true, listShareTargets fails with "engine not running" instead of returning targets.
    bool refuseTargets = false;
    // The reply listShareTargets gives when it is not refusing. It is read when the task runs, so
    // a test may set it after the manager was built.
    QVariantMap targets;

    // Each callback captures this, so the log must outlive the manager holding them. Every test
    // declares the log before its manager, which is destroyed first.
    CallControlWindowManager::Actions actions()
    {
        CallControlWindowManager::Actions a;
        // Builds a closure per action that appends its name. The name is a string literal, so the
        // captured pointer stays valid.
        auto named = [this](const char *name) { return [this, name] { names.append(QLatin1String(name)); }; };
        a.toggleMic = named("toggleMic");
        a.toggleScreenShare = named("toggleScreenShare");
        a.toggleCameraVideo = named("toggleCameraVideo");
        a.hangup = named("hangup");
        a.expandScreenView = named("expandScreenView");
        a.toggleHuddleRecording = named("toggleHuddleRecording");
        a.drawStroke = [this](const QVariantMap &stroke) { strokes.append(stroke); };
        a.setPresenterCameraLayout = [this](bool overlay) { layouts.append(overlay); };
        // The flags are read inside the coroutine body, not when the lambda is made. A later
        // change to refuseTargets or targets therefore still takes effect.
        a.listShareTargets = [this]() -> QCoro::Task<Outcome<QVariantMap>> {
            if (refuseTargets)
                co_return Outcome<QVariantMap>::failure(QString::fromLatin1("engine not running"));
            co_return Outcome<QVariantMap>::success(targets);
        };
        // Records the kind and info as given. Argument checking happens before this point, as
        // refusedShareTargetsFailOnlyTheSender expects.
        a.startScreenShareWithTarget = [this](const QString &kind, const QVariantMap &info) {
            shares.append({kind, info});
        };
        return a;
    }
};

// Sends a call from a secondary window to the main window and waits for the answer.
MethodResult callMain(qint64 from, qint64 to, const QString &method, const QVariant &arguments = {})
{
    // The answer lands here from the plugin's callback while qWaitFor spins the event loop.
    std::optional<MethodResult> answer;
    MultiWindowPlugin::instance().invokeMethod(from, to, method, arguments,
                                               [&answer](const MethodResult &result) { answer = result; });
    // A missing answer becomes an error result, so the calling assertion fails rather than the
    // test hanging.
    if (!QTest::qWaitFor([&answer] { return answer.has_value(); }, 5000))
        return MethodResult::error(QStringLiteral("timeout"), QStringLiteral("no answer"));
    return *answer;
}

// Pushes a snapshot the way the manager does and waits until the window has it.
void pushAndWait(CallControlWindowManager &manager, CallControlWindowModel &model, QVariantMap snapshot)
{
    // A random tag makes every push distinct, even when the rest of the snapshot equals the last
    // one. Without it, pushing the same port twice would satisfy the wait with the earlier
    // snapshot.
    snapshot.insert(QStringLiteral("_seq"), QString::number(QRandomGenerator::global()->generate()));
    // The tag is inserted before the push, so the window receives it along with the rest of the
    // snapshot.
    manager.pushState(snapshot);
    const QVariant seq = snapshot.value(QStringLiteral("_seq"));
    // Waits until the model's current snapshot carries this push's tag, which proves the window
    // has applied this exact snapshot.
    QVERIFY(QTest::qWaitFor([&] { return model.snapshot().value(QStringLiteral("_seq")) == seq; }, 5000));
}

// Builds one groupParticipants entry. A missing port becomes a null value rather than an absent
// key, and the window then opens no socket for that user. The port is widened to qint64, like the
// ports the tests pass elsewhere.
QVariantMap participant(const QString &id, std::optional<quint16> port)
{
    return {{QStringLiteral("userId"), id},
            {QStringLiteral("cameraPort"), port ? QVariant(qint64(*port)) : QVariant()}};
}

// The huddle channel id that the huddle tests toggle, and that every huddle frame built here is
// addressed to.
const QString room = QStringLiteral("hud-sala-geral");

const QString demoAna = QStringLiteral("ana@vesk.local");
const QString demoBruno = QStringLiteral("bruno@vesk.local");
const QString demoCarla = QStringLiteral("carla@vesk.local");

// Ana in the main window 1000 and Bruno in 1001 on one local service, each with a fake engine that
// carries media to the other.
struct TwoClientsWithEngines
{
    // Members are initialised in declaration order. The service is built first, then it listens,
    // then the engine environment is made, and only then are the clients built from the service's
    // URLs. Moving a client above service or listening would read a service that is not ready.
    explicit TwoClientsWithEngines(fakes::DemoService::Data data = fakes::DemoService::Data::accounts)
        : service(data)
    { }
    fakes::DemoService service;
    // Holds the listen result, so each test can assert it before signing in.
    bool listening = service.listen({});
    // One fake engine environment, handed to both clients.
    QStringList engine = fakes::fakeEngineEnvironment({}, 0, true);
    // Window ids 1000 and 1001 match the two MainWindow instances the tests create before building
    // this struct.
    testing::DemoClient ana {service.chat().baseUrl(), service.account().baseUrl(), mainWindowOptions(1000),
                             engine};
    testing::DemoClient bruno {service.chat().baseUrl(), service.account().baseUrl(), mainWindowOptions(1001),
                               engine};

    // Short-circuits: if Ana fails to sign in, Bruno is not tried.
    bool signIn() { return ana.signIn(demoAna) && bruno.signIn(demoBruno); }
    // Bruno, signed in and online, as Ana calls him.
    WorkspaceMemberEntity brunoMember() const
    {
        // Dereferences Bruno's user id, so this is only valid after signIn succeeded. The email
        // field is given the same id.
        WorkspaceMemberEntity member;
        member.id = *bruno.client.userId();
        member.email = member.id;
        member.username = QStringLiteral("bruno");
        member.name = QStringLiteral("Bruno");
        member.isOnline = true;
        return member;
    }
};

} // namespace

// Each test builds its own main window and managers. Every window id a test opens goes into
// _created, so cleanup can tear it down before the main window goes.
class TestCallWindows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    // Managers.
    void showThenHideStaysHidden();
    void remoteScreenStrokeAfterCallControlOpened();
    void refusedShareTargetsFailOnlyTheSender();
    void closingTheCallControlWindowHidesIt();
    void closedViewerIsCreatedAfresh();
    void newPortReplacesTheViewer();
    void failedCreationIsRetried();
    void presenterOverlayLaunchArgument();

    // The call-control window.
    void announcesEightyPercentOfTheMainWindow_data();
    void announcesEightyPercentOfTheMainWindow();
    void socketsFollowTheSnapshot();
    void groupSocketsFollowParticipants();
    void stopAllMediaBlanksTheWindow();
    void cameraLayoutToggle();
    void shareFlowWhileSharingOnlyStops();
    void shareFlowPicksATarget();
    void shareTargetMarks_data();
    void shareTargetMarks();

    // The snapshot and the chat controller.
    void snapshotValues_data();
    void snapshotValues();
    void huddleDrivesTheCallControlWindow();
    void windowFollowsTheMediaPeer_data();
    void windowFollowsTheMediaPeer();
    void strokeCrossesBetweenTwoClients();
    void driverWithoutTheController();
    void ownCameraThatCannotStart_data();
    void ownCameraThatCannotStart();
    void relativePhotoAddressIsDrawn();

private:
    // The main window of the current test. Owned here and deleted in cleanup; null between tests.
    MainWindow *_main = nullptr;
    // Optional ids, because a manager's windowId() is pushed as it stands, including when no
    // window was made.
    QList<std::optional<qint64>> _created;
};

// Gives every test the default synthetic camera. ownCameraThatCannotStart swaps the factory for
// one row and puts this default back.
void TestCallWindows::initTestCase()
{
    plugins::WindowsMediaCameraPlugin::setBackendFactory(
        [] { return std::make_unique<plugins::SyntheticCameraBackend>(); });
    // Installed once, before any test creates a window.
    testing::installCallWindowRig();
}

// QTest calls this after every test function and after every data row. Secondary windows are
// destroyed before the main window they talk to is deleted.
void TestCallWindows::cleanup()
{
    for (const auto &id : std::as_const(_created))
        destroyWindow(id);
    _created.clear();
    // Clears the static call record and the refusal flag, so callsTo counts and window creation in
    // the next test start from nothing.
    RecordingTestWindow::calls().clear();
    RecordingTestWindow::setRefuseCreation(false);
    delete _main;
    _main = nullptr;
}

// show is followed at once by hide. The checks prove the hide wins: the blank state arrives and
// the window stays hidden, even though show's snapshot was also in flight.
void TestCallWindows::showThenHideStaysHidden()
{
    _main = new MainWindow(1000);
    ActionLog log;
    CallControlWindowManager manager(1000, log.actions());
    manager.show({{QStringLiteral("title"), QStringLiteral("Huddle: geral")}});
    manager.hide();
    // Recorded only after hide, because the window exists from show on and cleanup must destroy
    // it.
    _created << manager.windowId();
    QVERIFY(manager.windowId());
    CallControlWindowModel *model = modelOf(*manager.windowId());
    QVERIFY(model);
    QVERIFY(!windowOf(*manager.windowId())->isVisible());
    // "stopAllMedia" reached the window: its state is blank.
    QTRY_VERIFY(!model->snapshot().contains(QStringLiteral("title")));
    // "Chamada" is the title of a blank window, as the later tests also expect after a hide or
    // hang-up.
    QCOMPARE(model->title(), QStringLiteral("Chamada"));
    QVERIFY(!windowOf(*manager.windowId())->isVisible());

    // A second show on the same manager reuses the window: it becomes visible again and takes the
    // new title.
    manager.show({{QStringLiteral("title"), QStringLiteral("Ana")}});
    QVERIFY(windowOf(*manager.windowId())->isVisible());
    QTRY_COMPARE(model->title(), QStringLiteral("Ana"));
}

// Two managers share the main window's inbox. A drawStroke sent from the viewer's window must
// reach the viewer's callback, not the call-control window's drawStroke action.
void TestCallWindows::remoteScreenStrokeAfterCallControlOpened()
{
    _main = new MainWindow(1000);
    ActionLog log;
    CallControlWindowManager control(1000, log.actions());
    RemoteScreenWindowManager viewer;
    viewer.setMainWindowId(1000);
    QList<QVariantMap> viewerStrokes;
    viewer.setStrokeCallback([&viewerStrokes](const QVariantMap &stroke) { viewerStrokes.append(stroke); });

    control.show({});
    // The last two arguments are the current user's id and name. The name shows up as
    // currentUserName in newPortReplacesTheViewer.
    viewer.showForPort(40111, QStringLiteral("ana@vesk.test"), QStringLiteral("Ana"));
    _created << control.windowId() << viewer.windowId();
    QVERIFY(viewer.windowId());

    const QVariantMap stroke {{QStringLiteral("id"), QStringLiteral("1_bia")}};
    // Calls the main window as the viewer's window would. The sender id decides which manager
    // handles the call.
    QVERIFY(callMain(*viewer.windowId(), 1000, QStringLiteral("drawStroke"), stroke).isSuccess());
    QCOMPARE(viewerStrokes, QList<QVariantMap> {stroke});
    QVERIFY(log.strokes.isEmpty());

    // The call-control window's own actions still arrive.
    modelOf(*control.windowId())->toggleMic();
    // An empty JSON stroke is enough: only its arrival at drawStroke is checked.
    modelOf(*control.windowId())->finishStroke(LaserStroke::fromJson({}, 0));
    QTRY_COMPARE(log.names, QStringList {QStringLiteral("toggleMic")});
    QTRY_COMPARE(log.strokes.size(), 1);
    // Still one: the call-control window's stroke did not reach the viewer's callback.
    QCOMPARE(viewerStrokes.size(), 1);
}

// A failing action must answer the window that asked with an error, and keep the main window's
// inbox answering later calls.
void TestCallWindows::refusedShareTargetsFailOnlyTheSender()
{
    _main = new MainWindow(1000);
    ActionLog log;
    log.refuseTargets = true;
    CallControlWindowManager control(1000, log.actions());
    control.show({});
    _created << control.windowId();
    const MethodResult refused = callMain(*control.windowId(), 1000, QStringLiteral("listShareTargets"));
    QVERIFY(refused.isError());
    // The error message is the one listShareTargets failed with, passed through unchanged.
    QCOMPARE(refused.errorMessage, QStringLiteral("engine not running"));
    // The inbox still serves the same window after the refusal.
    QVERIFY(callMain(*control.windowId(), 1000, QStringLiteral("hangup")).isSuccess());
    QCOMPARE(log.names, QStringList {QStringLiteral("hangup")});
    // Arguments of the wrong shape fail on the sender's side only.
    QVERIFY(callMain(*control.windowId(), 1000, QStringLiteral("startScreenShareWithTarget"),
                     QVariantMap {{QStringLiteral("kind"), 3}})
                .isError());
    // A kind given as a number, with no info, must never reach startScreenShareWithTarget.
    QVERIFY(log.shares.isEmpty());
}

// Closing the call-control window only hides it: close() reports it was refused, and the window id
// stays registered with the plugin.
void TestCallWindows::closingTheCallControlWindowHidesIt()
{
    _main = new MainWindow(1000);
    fakes::FakeFrameServer screen;
    QVERIFY(screen.listen());
    ActionLog log;
    CallControlWindowManager control(1000, log.actions());
    control.show({{QStringLiteral("remoteScreenPort"), qint64(screen.port())}});
    _created << control.windowId();
    // One client proves the window's screen socket connected to the fake server.
    QTRY_COMPARE(screen.clientCount(), 1);
    QWidget *window = windowOf(*control.windowId());
    QVERIFY(window->isVisible());

    QVERIFY(!window->close());
    QVERIFY(!window->isVisible());
    QVERIFY(MultiWindowPlugin::instance().windowIds().contains(*control.windowId()));
    // The call goes on: its socket stays, and the window still answers.
    screen.broadcastFrame("frame");
    QCOMPARE(screen.clientCount(), 1);
    QVERIFY(modelOf(*control.windowId())->screenSocket()->isConnected());
    // Showing again makes the same window object visible, without building a new one.
    control.show({{QStringLiteral("remoteScreenPort"), qint64(screen.port())}});
    QVERIFY(window->isVisible());
}

// Unlike the call-control window, a closed viewer is really gone. The manager forgets it, and the
// next showForPort builds a new window with a different id.
void TestCallWindows::closedViewerIsCreatedAfresh()
{
    _main = new MainWindow(1000);
    RemoteScreenWindowManager viewer;
    viewer.setMainWindowId(1000);
    viewer.showForPort(40111, QString(), QStringLiteral("Você"));
    const auto first = viewer.windowId();
    QVERIFY(first);
    QSignalSpy closed(&MultiWindowPlugin::instance(), &MultiWindowPlugin::windowClosed);
    WindowController(*first).close();
    // The close is asynchronous, so the test waits for the plugin's windowClosed signal before
    // checking the manager.
    QTRY_COMPARE(closed.size(), 1);
    QVERIFY(!viewer.windowId());
    viewer.showForPort(40111, QString(), QStringLiteral("Você"));
    _created << viewer.windowId();
    QVERIFY(viewer.windowId() && viewer.windowId() != first);
    QVERIFY(windowOf(*viewer.windowId())->isVisible());
}

// A repeat call with the same port keeps the window. A new port makes a new window, and the old
// window's engine goes away.
void TestCallWindows::newPortReplacesTheViewer()
{
    _main = new MainWindow(1000);
    RemoteScreenWindowManager viewer;
    viewer.setMainWindowId(1000);
    viewer.showForPort(40111, QStringLiteral("ana"), QStringLiteral("Ana"));
    const auto first = viewer.windowId();
    viewer.showForPort(40111, QStringLiteral("ana"), QStringLiteral("Ana"));
    QCOMPARE(viewer.windowId(), first);
    viewer.showForPort(40222, QStringLiteral("ana"), QStringLiteral("Ana"));
    _created << viewer.windowId();
    QVERIFY(viewer.windowId() != first);
    // Waits until the plugin no longer has an engine for the old id.
    QTRY_VERIFY(!MultiWindowPlugin::instance().engine(*first));
    // The new window was launched once, with a JSON string argument that is parsed below.
    const auto launches = RecordingTestWindow::callsTo(*viewer.windowId(), QStringLiteral("launch"));
    QCOMPARE(launches.size(), 1);
    const QJsonObject argument
        = QJsonDocument::fromJson(launches.first().arguments.toString().toUtf8()).object();
    QCOMPARE(argument.value(QStringLiteral("port")).toInteger(), 40222);
    // The main window id travels as a string, "1000", not as a number.
    QCOMPARE(argument.value(QStringLiteral("mainWindowId")).toString(), QStringLiteral("1000"));
    // currentUserName carries the third showForPort argument, the display name.
    QCOMPARE(argument.value(QStringLiteral("currentUserName")).toString(), QStringLiteral("Ana"));
}

// A refused creation leaves no window id and logs the failure. The manager does not remember the
// refusal: the next show tries again and succeeds.
void TestCallWindows::failedCreationIsRetried()
{
    _main = new MainWindow(1000);
    fakes::LogCapture logs;
    PresenterOverlayWindowManager overlay(1000);
    RecordingTestWindow::setRefuseCreation(true);
    overlay.show(2);
    QVERIFY(!overlay.windowId());
    QVERIFY(logs.contains(QStringLiteral("the presenter overlay could not be created")));
    RecordingTestWindow::setRefuseCreation(false);
    overlay.show(2);
    _created << overlay.windowId();
    QVERIFY(overlay.windowId());
    QVERIFY(windowOf(*overlay.windowId())->isVisible());
}

void TestCallWindows::presenterOverlayLaunchArgument()
{
    // Main window 2000 shows that the launch argument's mainWindowId comes from the manager's id,
    // not from a fixed value.
    _main = new MainWindow(2000);
    PresenterOverlayWindowManager overlay(2000);
    // Sharing a window: no display to cover.
    overlay.show(std::nullopt);
    _created << overlay.windowId();
    // The first launch of the overlay; its argument is parsed as JSON below.
    const auto launch = RecordingTestWindow::callsTo(*overlay.windowId(), QStringLiteral("launch")).first();
    const QJsonObject argument = QJsonDocument::fromJson(launch.arguments.toString().toUtf8()).object();
    // With no display, both displayId and displayIndex are null in the launch argument.
    QVERIFY(argument.value(QStringLiteral("displayId")).isNull());
    QVERIFY(argument.value(QStringLiteral("displayIndex")).isNull());
    QCOMPARE(argument.value(QStringLiteral("mainWindowId")).toString(), QStringLiteral("2000"));
    overlay.hide();
    // After hide, show(7) reaches the existing window as one updateDisplay call whose map carries
    // displayId 7.
    overlay.show(7);
    QTRY_COMPARE(RecordingTestWindow::callsTo(*overlay.windowId(), QStringLiteral("updateDisplay")).size(),
                 1);
    QCOMPARE(RecordingTestWindow::callsTo(*overlay.windowId(), QStringLiteral("updateDisplay"))
                 .first()
                 .arguments.toMap()
                 .value(QStringLiteral("displayId"))
                 .toLongLong(),
             7);
    // An annotation pushed from the main window arrives in the overlay as a remoteStroke call.
    overlay.pushAnnotation({{QStringLiteral("id"), QStringLiteral("s")}});
    QTRY_COMPARE(RecordingTestWindow::callsTo(*overlay.windowId(), QStringLiteral("remoteStroke")).size(), 1);
}

// The window should take 80 % of the main window's size, truncated to whole pixels. With 1280 ×
// 720 that is 1024 × 576. With 626.2 × 375.5 it is 500.96 × 300.4, truncated to 500 × 300. With no
// height the default 420 × 260 applies.
void TestCallWindows::announcesEightyPercentOfTheMainWindow_data()
{
    QTest::addColumn<QVariantMap>("snapshot");
    QTest::addColumn<QSize>("size");
    QTest::newRow("1280 × 720 → 1024 × 576")
        << QVariantMap {{QStringLiteral("windowWidth"), 1280.0}, {QStringLiteral("windowHeight"), 720.0}}
        << QSize(1024, 576);
    QTest::newRow("odd sizes truncate")
        << QVariantMap {{QStringLiteral("windowWidth"), 626.2}, {QStringLiteral("windowHeight"), 375.5}}
        << QSize(500, 300);
    QTest::newRow("no height: the default")
        << QVariantMap {{QStringLiteral("windowWidth"), 1280.0}} << QSize(420, 260);
}

// The snapshot's windowWidth and windowHeight come from the data row. The wait allows for the size
// being applied asynchronously.
void TestCallWindows::announcesEightyPercentOfTheMainWindow()
{
    QFETCH(QVariantMap, snapshot);
    QFETCH(QSize, size);
    _main = new MainWindow(1000);
    ActionLog log;
    CallControlWindowManager control(1000, log.actions());
    control.show(snapshot);
    _created << control.windowId();
    QWidget *window = windowOf(*control.windowId());
    // Whole numbers cross as integers; the window must still announce doubles for the host to apply.
    QVERIFY(window);
    QTRY_COMPARE(window->size(), size);
}

// Sockets are kept, replaced or dropped by comparing the pushed port with the current one.
// QPointer shows whether the old socket object was deleted.
void TestCallWindows::socketsFollowTheSnapshot()
{
    _main = new MainWindow(1000);
    fakes::FakeFrameServer a;
    fakes::FakeFrameServer b;
    QVERIFY(a.listen() && b.listen());
    ActionLog log;
    CallControlWindowManager control(1000, log.actions());
    control.show({{QStringLiteral("remoteScreenPort"), qint64(a.port())}});
    _created << control.windowId();
    CallControlWindowModel &model = *modelOf(*control.windowId());
    QTRY_COMPARE(a.clientCount(), 1);
    QPointer<RemoteScreenSocket> first = model.screenSocket();

    // The same port again: the socket object must be the same one.
    pushAndWait(control, model, {{QStringLiteral("remoteScreenPort"), qint64(a.port())}});
    QCOMPARE(model.screenSocket(), first.data());

    // A new port: the old socket is deleted, which nulls the QPointer. The model now reports the
    // second server's port, and the first server loses its client.
    pushAndWait(control, model, {{QStringLiteral("remoteScreenPort"), qint64(b.port())}});
    QVERIFY(!first);
    QCOMPARE(model.screenPort(), std::optional<quint16>(b.port()));
    QTRY_COMPARE(b.clientCount(), 1);
    QTRY_COMPARE(a.clientCount(), 0);

    // A null screen port with a camera port set: the screen socket goes, and a camera socket is
    // opened against the first server.
    pushAndWait(control, model,
                {{QStringLiteral("remoteScreenPort"), QVariant()},
                 {QStringLiteral("remoteCameraPort"), qint64(a.port())}});
    QVERIFY(!model.screenSocket());
    QVERIFY(model.cameraSocket());
    QTRY_COMPARE(b.clientCount(), 0);
}

// Group camera sockets are keyed by user id. While a user stays in the list, a changed port is
// ignored. Only dropping the user and adding them back opens a socket for the new port.
void TestCallWindows::groupSocketsFollowParticipants()
{
    _main = new MainWindow(1000);
    fakes::FakeFrameServer a;
    fakes::FakeFrameServer b;
    QVERIFY(a.listen() && b.listen());
    ActionLog log;
    CallControlWindowManager control(1000, log.actions());
    control.show({});
    _created << control.windowId();
    CallControlWindowModel &model = *modelOf(*control.windowId());
    // Wraps a participant list into a snapshot carrying only groupParticipants.
    auto group = [](QVariantList participants) {
        return QVariantMap {{QStringLiteral("groupParticipants"), participants}};
    };
    using Ports = QHash<QString, quint16>;

    // A participant without a port gets no entry, so only bia appears.
    pushAndWait(control, model, group({participant("bia", a.port()), participant("caio", std::nullopt)}));
    QCOMPARE(model.groupCameraPorts(), (Ports {{"bia", a.port()}}));
    // A port that changes keeps the socket opened for the first one.
    pushAndWait(control, model, group({participant("bia", b.port())}));
    QCOMPARE(model.groupCameraPorts(), (Ports {{"bia", a.port()}}));
    // Dropped, then back with the new port: a socket for the new port.
    pushAndWait(control, model, group({}));
    QCOMPARE(model.groupCameraPorts(), Ports());
    pushAndWait(control, model, group({participant("bia", b.port())}));
    QCOMPARE(model.groupCameraPorts(), (Ports {{"bia", b.port()}}));
    // The second server sees one client only after bia was dropped and came back.
    QTRY_COMPARE(b.clientCount(), 1);
    // A null list means no group at all.
    pushAndWait(control, model, {{QStringLiteral("groupParticipants"), QVariant()}});
    QCOMPARE(model.groupCameraPorts(), Ports());
}

// Hiding must blank everything in the window. Title and peerName go back to "Chamada", startedAt
// is removed, and the screen socket and every group socket close.
void TestCallWindows::stopAllMediaBlanksTheWindow()
{
    _main = new MainWindow(1000);
    fakes::FakeFrameServer screen;
    QVERIFY(screen.listen());
    ActionLog log;
    CallControlWindowManager control(1000, log.actions());
    // The screen port and bia's camera port point at the same server, so it should see two
    // clients: one screen socket and one group socket.
    control.show({{QStringLiteral("title"), QStringLiteral("Ana")},
                  {QStringLiteral("startedAt"), QStringLiteral("2026-12-14T10:00:00.000")},
                  {QStringLiteral("remoteScreenPort"), qint64(screen.port())},
                  {QStringLiteral("groupParticipants"), QVariantList {participant("bia", screen.port())}}});
    _created << control.windowId();
    CallControlWindowModel &model = *modelOf(*control.windowId());
    QTRY_COMPARE(screen.clientCount(), 2);
    control.hide();
    QTRY_VERIFY(!model.screenSocket());
    QCOMPARE(model.title(), QStringLiteral("Chamada"));
    QCOMPARE(model.peerName(), QStringLiteral("Chamada"));
    QVERIFY(!model.snapshot().contains(QStringLiteral("startedAt")));
    QCOMPARE(model.groupCameraPorts().size(), 0);
    // Zero clients proves that both sockets closed, not just the one the model exposes.
    QTRY_COMPARE(screen.clientCount(), 0);
}

// The camera layout only goes to the main window while the window's own screen is shared. A layout
// arriving from the main window changes the model but is never sent back.
void TestCallWindows::cameraLayoutToggle()
{
    _main = new MainWindow(1000);
    ActionLog log;
    CallControlWindowManager control(1000, log.actions());
    control.show({});
    _created << control.windowId();
    CallControlWindowModel &model = *modelOf(*control.windowId());
    // Not sharing yet: the layout flips locally to overlay, and nothing is logged, as the
    // single-entry list below proves.
    model.toggleCameraLayout();
    QVERIFY(model.overlayOnScreen());
    pushAndWait(control, model, {{QStringLiteral("isScreenSharing"), true}});
    // Now sharing: the toggle flips the overlay off and sends false to the main window.
    model.toggleCameraLayout();
    QTRY_COMPARE(log.layouts, QList<bool> {false});
    // The presenter's layout arrives from the main window; without arguments it is "not on screen".
    control.pushPresenterCameraLayout(true);
    QTRY_VERIFY(model.overlayOnScreen());
    // A presenterCameraLayout call with no arguments reads as overlay off.
    MultiWindowPlugin::instance().invokeMethod(1000, *control.windowId(),
                                               QStringLiteral("presenterCameraLayout"), {});
    QTRY_VERIFY(!model.overlayOnScreen());
    // Neither incoming layout echoed back into the log.
    QCOMPARE(log.layouts, QList<bool> {false});
}

// Pressing share while already sharing only asks to stop. Pressing it with nothing to share opens
// no menu and sends nothing.
void TestCallWindows::shareFlowWhileSharingOnlyStops()
{
    _main = new MainWindow(1000);
    ActionLog log;
    CallControlWindowManager control(1000, log.actions());
    control.show({{QStringLiteral("isScreenSharing"), true}});
    _created << control.windowId();
    CallControlWindowModel &model = *modelOf(*control.windowId());
    // A real exposed button serves as the anchor, because the flow uses it to place its menu.
    QPushButton anchor(QStringLiteral("Compartilhar"));
    anchor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&anchor));
    model.handleScreenSharePressed(&anchor);
    QTRY_COMPARE(log.names, QStringList {QStringLiteral("toggleScreenShare")});

    // Not sharing, nothing to share: no menu, nothing more sent.
    pushAndWait(control, model, {{QStringLiteral("isScreenSharing"), false}});
    // Empty display and window lists make the list of choices empty.
    log.targets = {{QStringLiteral("displays"), QVariantList()}, {QStringLiteral("windows"), QVariantList()}};
    bool done = false;
    // handleScreenSharePressed returns a task. done is set once it completes, with the model as
    // the connection's context.
    QCoro::connect(model.handleScreenSharePressed(&anchor), &model, [&done] { done = true; });
    QTRY_VERIFY(done);
    QVERIFY(!openDevicePickerMenu());
    // Still only the first toggleScreenShare.
    QCOMPARE(log.names.size(), 1);
    QVERIFY(log.shares.isEmpty());
}

// Displays come first in the menu, then windows. A display reads "🖥️ name (W x H)"; a window reads
// "🪟 owner — title". Choosing an entry starts the share with that target's kind and its info map.
void TestCallWindows::shareFlowPicksATarget()
{
    _main = new MainWindow(1000);
    ActionLog log;
    log.targets
        = {{QStringLiteral("displays"),
            QVariantList {QVariantMap {
                {"id", 1}, {"name", "Tela 1"}, {"width", 1920}, {"height", 1080}, {"is_primary", true}}}},
           {QStringLiteral("windows"),
            QVariantList {QVariantMap {{"id", 7},
                                       {"title", "Relatório & notas"},
                                       {"owner_name", "Editor"},
                                       {"width", 800},
                                       {"height", 600}}}},
           {QStringLiteral("selectedDisplayId"), 1},
           {QStringLiteral("selectedWindowId"), QVariant()}};
    CallControlWindowManager control(1000, log.actions());
    control.show({});
    _created << control.windowId();
    CallControlWindowModel &model = *modelOf(*control.windowId());
    QPushButton anchor(QStringLiteral("Compartilhar"));
    // The height is fixed so the menu's expected position, just under the button, is known.
    anchor.resize(160, 40);
    anchor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&anchor));
    bool done = false;
    QCoro::connect(model.handleScreenSharePressed(&anchor), &model, [&done] { done = true; });
    // The menu opens asynchronously, after the targets reply arrives.
    QTRY_VERIFY(openDevicePickerMenu() && openDevicePickerMenu()->isVisible());
    QMenu *menu = openDevicePickerMenu();
    const QList<QAction *> entries = menu->actions();
    QCOMPARE(entries.size(), 2);
    QCOMPARE(entries[0]->text(), QStringLiteral("🖥️ Tela 1 (1920x1080)"));
    // "&" shows as itself.
    QCOMPARE(entries[1]->text(), QStringLiteral("🪟 Editor — Relatório && notas"));
    // The menu opens at the anchor's bottom-left corner, in global coordinates.
    QCOMPARE(menu->pos(), anchor.mapToGlobal(QPoint(0, anchor.height())));
    entries[1]->trigger();
    // The menu is hidden after the trigger; the task's completion is then awaited.
    menu->hide();
    QTRY_VERIFY(done);
    QCOMPARE(log.shares.size(), 1);
    // The window entry starts a share of kind "window", with the window's map passed on as info.
    QCOMPARE(log.shares.first().first, QStringLiteral("window"));
    QCOMPARE(log.shares.first().second.value(QStringLiteral("owner_name")).toString(),
             QStringLiteral("Editor"));
}

// The items are the two displays followed by the one window. A chosen window marks only the
// window, even when a display is also chosen. A display alone marks that display. Nothing chosen
// marks nothing.
void TestCallWindows::shareTargetMarks_data()
{
    QTest::addColumn<QVariant>("selectedDisplay");
    QTest::addColumn<QVariant>("selectedWindow");
    QTest::addColumn<QList<bool>>("marks");
    QTest::newRow("display 2 and window 7: the window")
        << QVariant(2) << QVariant(7) << QList<bool> {false, false, true};
    QTest::newRow("display 2 alone") << QVariant(2) << QVariant() << QList<bool> {false, true, false};
    QTest::newRow("nothing chosen") << QVariant() << QVariant() << QList<bool> {false, false, false};
}

void TestCallWindows::shareTargetMarks()
{
    QFETCH(QVariant, selectedDisplay);
    QFETCH(QVariant, selectedWindow);
    QFETCH(QList<bool>, marks);
    // Sends the reply through the same JSON round trip a cross-window answer takes, so the ids are
    // parsed in the form they arrive in.
    const QVariant crossed = MultiWindowPlugin::jsonRoundTrip(QVariantMap {
        {QStringLiteral("displays"),
         QVariantList {QVariantMap {{"id", 1}, {"name", "A"}}, QVariantMap {{"id", 2}, {"name", "B"}}}},
        {QStringLiteral("windows"), QVariantList {QVariantMap {{"id", 7}, {"title", "W"}}}},
        {QStringLiteral("selectedDisplayId"), selectedDisplay},
        {QStringLiteral("selectedWindowId"), selectedWindow}});
    const auto targets = FloatingShareTargets::fromReply(crossed);
    QVERIFY(targets);
    QList<bool> found;
    for (const FloatingShareTarget &target : targets->items)
        found.append(targets->isSelected(target));
    QCOMPARE(found, marks);
    // A reply that is a list rather than a map gives no targets.
    QVERIFY(!FloatingShareTargets::fromReply(QVariantList()));
}

// Builds chat states for the snapshot. Ana is the server user throughout. The rows cover a
// five-person huddle, a two-person huddle with and without a peer, a channel found in another
// workspace, an unknown channel in the personal workspace, and a direct call with no peer name.
void TestCallWindows::snapshotValues_data()
{
    QTest::addColumn<ChatState>("chat");
    QTest::addColumn<bool>("inHuddle");
    QTest::addColumn<std::optional<QString>>("peer");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("peerName");
    QTest::addColumn<int>("groupEntries");

    ChatState base;
    WorkspaceEntity acme;
    acme.id = QStringLiteral("acme");
    acme.name = QStringLiteral("Acme");
    WorkspaceEntity personal;
    personal.id = QStringLiteral("ws-personal");
    personal.name = QStringLiteral("Espaço Pessoal");
    personal.isPersonal = true;
    base.workspaces = {acme, personal};
    base.selectedWorkspaceId = QStringLiteral("acme");
    ChannelEntity geral;
    geral.id = QStringLiteral("c1");
    geral.name = QStringLiteral("geral");
    ChannelEntity familia;
    familia.id = QStringLiteral("p9");
    familia.name = QStringLiteral("família");
    // Copied, extended and assigned back, so any channels already in the base state are kept.
    ChannelsByWorkspace channels = base.channelsByWorkspace;
    channels.insert(QStringLiteral("acme"), {geral});
    channels.insert(QStringLiteral("ws-personal"), {familia});
    base.channelsByWorkspace = channels;
    WorkspaceMemberEntity bia;
    bia.id = QStringLiteral("u-bia");
    bia.name = QStringLiteral("Bia Lima");
    bia.email = QStringLiteral("bia@vesk.test");
    base.members = {bia};

    // Ana is one of the five, so she is left out: four others, "4 participantes", and four group
    // entries.
    ChatState five = base;
    five.activeHuddleChannelId = QStringLiteral("c1");
    five.activeHuddleParticipantIds
        = {QStringLiteral("ana@vesk.test"), QStringLiteral("bia@vesk.test"), QStringLiteral("caio@vesk.test"),
           QStringLiteral("davi@vesk.test"), QStringLiteral("eva@vesk.test")};
    // The channel name is wrapped in U+2068 and U+2069, the Unicode first-strong-isolate and
    // pop-directional-isolate marks.
    QTest::newRow("huddle of 5") << five << true << std::optional<QString>()
                                 << QStringLiteral("Huddle: \u2068geral\u2069")
                                 << QStringLiteral("4 participantes") << 4;
    ChatState two = base;
    two.activeHuddleChannelId = QStringLiteral("c1");
    two.activeHuddleParticipantIds = {QStringLiteral("ana@vesk.test"), QStringLiteral("bia@vesk.test")};
    // With two people the group list is null (-1). The peer name waits until a peer id is given,
    // and then becomes that member's name.
    QTest::newRow("huddle of 2, no peer yet")
        << two << true << std::optional<QString>() << QStringLiteral("Huddle: \u2068geral\u2069")
        << QStringLiteral("Aguardando alguém entrar...") << -1;
    QTest::newRow("huddle of 2 with its peer")
        << two << true << std::optional<QString>(QStringLiteral("bia@vesk.test"))
        << QStringLiteral("Huddle: \u2068geral\u2069") << QStringLiteral("Bia Lima") << -1;
    ChatState elsewhere = two;
    elsewhere.activeHuddleChannelId = QStringLiteral("p9");
    // Channel p9 lives only in the personal workspace's list, yet its name is still found while
    // acme is selected.
    QTest::newRow("channel in another workspace")
        << elsewhere << true << std::optional<QString>() << QStringLiteral("Huddle: \u2068família\u2069")
        << QStringLiteral("Aguardando alguém entrar...") << -1;
    ChatState nowhere = two;
    nowhere.activeHuddleChannelId = QStringLiteral("gone");
    nowhere.selectedWorkspaceId = QStringLiteral("ws-personal");
    // A channel that no workspace has, with the personal workspace selected, gives the title
    // "Bate-papo".
    QTest::newRow("channel nowhere, personal")
        << nowhere << true << std::optional<QString>() << QStringLiteral("Bate-papo")
        << QStringLiteral("Aguardando alguém entrar...") << -1;
    ChatState direct = base;
    direct.activeDirectCallPeerId = QStringLiteral("bia@vesk.test");
    // With activeDirectCallPeerName unset, both fields read "Chamada", even though a member has
    // the peer's email.
    QTest::newRow("direct call without a name")
        << direct << false << std::optional<QString>() << QStringLiteral("Chamada")
        << QStringLiteral("Chamada") << -1;
}

// Builds the snapshot from fixed inputs and JSON round-trips it as the window would receive it.
// Then it checks the fields that depend on the row.
void TestCallWindows::snapshotValues()
{
    QFETCH(ChatState, chat);
    QFETCH(bool, inHuddle);
    QFETCH(std::optional<QString>, peer);
    QFETCH(int, groupEntries);
    CallControlSnapshotInputs in;
    in.chat = &chat;
    in.inHuddle = inHuddle;
    in.callPeerId = peer;
    in.serverUserId = QStringLiteral("ana@vesk.test");
    // caio has announced his camera off; bia has announced nothing.
    in.sfuCameraStates = {{QStringLiteral("caio@vesk.test"), false}};
    // Only bia has a camera port.
    in.participantCameraPorts = {{QStringLiteral("bia@vesk.test"), 40500}};
    in.mainWindowSize = QSizeF(1280, 720);
    const QVariantMap snapshot = MultiWindowPlugin::jsonRoundTrip(CallControlSnapshot::build(in)).toMap();
    // QTEST reads the expected value from the named data column, so title and peerName are not
    // fetched.
    QTEST(snapshot.value(QStringLiteral("title")).toString(), "title");
    QTEST(snapshot.value(QStringLiteral("peerName")).toString(), "peerName");
    // Every row yields exactly 24 keys. Adding or removing a snapshot field changes this count.
    QCOMPARE(snapshot.size(), 24);
    QCOMPARE(snapshot.value(QStringLiteral("myUserName")).toString(), QStringLiteral("Você"));
    QCOMPARE(snapshot.value(QStringLiteral("windowWidth")).toDouble(), 1280.0);
    const QVariant group = snapshot.value(QStringLiteral("groupParticipants"));
    if (groupEntries < 0) {
        QVERIFY(group.isNull());
        return;
    }
    // In the five-person row the entries follow the participant order with Ana removed, so bia
    // comes first and caio second.
    const QVariantList entries = group.toList();
    QCOMPARE(entries.size(), groupEntries);
    QCOMPARE(entries[0].toMap().value(QStringLiteral("name")).toString(), QStringLiteral("Bia Lima"));
    QCOMPARE(entries[0].toMap().value(QStringLiteral("cameraPort")).toLongLong(), 40500);
    // Never announced: sending. Announced off: not.
    QCOMPARE(entries[0].toMap().value(QStringLiteral("cameraActive")).toBool(), true);
    QCOMPARE(entries[1].toMap().value(QStringLiteral("cameraActive")).toBool(), false);
    QVERIFY(entries[1].toMap().value(QStringLiteral("cameraPort")).isNull());
}

// Ana alone in a huddle: the chat controller shows the call-control window, sends its finished
// strokes to the room, rejects strokes from outside the call, and hides and blanks the window when
// she leaves.
void TestCallWindows::huddleDrivesTheCallControlWindow()
{
    _main = new MainWindow(1000);
    fakes::DemoService service;
    QVERIFY(service.listen({}));
    testing::DemoClient ana(service.chat().baseUrl(), service.account().baseUrl(), mainWindowOptions(1000));
    QVERIFY(ana.signIn(QStringLiteral("ana@vesk.local")));

    CallControlWindowDriver *driver = ana.cubit.callControlWindowDriver();
    QVERIFY(driver);
    ana.cubit.toggleHuddle(room);
    // The driver's manager owns the window. Its id is recorded so cleanup destroys it.
    const auto windowId = driver->callControlWindow().windowId();
    _created << windowId;
    QVERIFY(windowId);
    CallControlWindowModel &model = *modelOf(*windowId);
    QVERIFY(windowOf(*windowId)->isVisible());
    QTRY_COMPARE(model.peerName(), QStringLiteral("Aguardando alguém entrar..."));
    // The same 1024 × 576 the 1280 × 720 row expects.
    QTRY_COMPARE(windowOf(*windowId)->size(), QSize(1024, 576));

    // A stroke finished in the window goes to the huddle.
    model.finishStroke(LaserStroke::fromJson({{QStringLiteral("user_name"), QStringLiteral("Ana")}}, 0));
    // The stroke left through the chat server as one screen_annotation frame addressed to the
    // huddle's channel.
    QTRY_COMPARE(service.chat().receivedOfType(QStringLiteral("screen_annotation")).size(), 1);
    const QJsonObject sent = service.chat().receivedOfType(QStringLiteral("screen_annotation")).first();
    QCOMPARE(sent.value(QStringLiteral("channel_id")).toString(), room);

    // Someone outside the call cannot draw on this screen.
    fakes::LogCapture logs;
    service.chat().sendToAll(
        testing::frame(QStringLiteral("screen_annotation"),
                       QJsonObject {{QStringLiteral("user_name"), QStringLiteral("Intruso")}}, room,
                       QStringLiteral("mallory@vesk.test")));
    QTRY_VERIFY(logs.contains(QStringLiteral("not a party of the call")));
    // Only Ana's own stroke is drawn; the intruder's was logged and dropped.
    QCOMPARE(model.strokes().size(), 1);

    // Closed during the call: hidden; the huddle bar brings it back.
    windowOf(*windowId)->close();
    QVERIFY(!windowOf(*windowId)->isVisible());
    ana.cubit.showCallControlWindow();
    QVERIFY(windowOf(*windowId)->isVisible());

    ana.cubit.leaveHuddle();
    QVERIFY(!windowOf(*windowId)->isVisible());
    QTRY_COMPARE(model.title(), QStringLiteral("Chamada"));
    QVERIFY(!model.snapshot().contains(QStringLiteral("peerName")));
}

namespace {

// Builds a huddle_update frame for the room. The same id list goes under both users and user_ids.
QString huddleUpdateFrame(const QStringList &ids, bool useSfu)
{
    const QJsonArray list = QJsonArray::fromStringList(ids);
    return testing::frame(QStringLiteral("huddle_update"),
                          QJsonObject {{QStringLiteral("huddle_id"), room},
                                       {QStringLiteral("users"), list},
                                       {QStringLiteral("user_ids"), list},
                                       {QStringLiteral("use_sfu"), useSfu}},
                          room);
}

// "peerName", or "cameraActive:<id>" for that participant's flag in the group list.
QVariant snapshotField(const QVariantMap &snapshot, const QString &field)
{
    if (!field.startsWith(QLatin1String("cameraActive:")))
        return snapshot.value(field);
    // Everything after the first colon is the user id.
    const QString id = field.section(u':', 1);
    for (const QVariant &entry : snapshot.value(QStringLiteral("groupParticipants")).toList()) {
        if (entry.toMap().value(QStringLiteral("userId")) == id)
            return entry.toMap().value(QStringLiteral("cameraActive"));
    }
    return {};
}

} // namespace

// Each row sets up a participant list, sends one trigger frame, and names the snapshot field whose
// value must change from was.
void TestCallWindows::windowFollowsTheMediaPeer_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<bool>("useSfu");
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("was");
    const QString waiting = QStringLiteral("Aguardando alguém entrar...");
    const QStringList four {demoAna, demoBruno, demoCarla, QStringLiteral("diego@vesk.local")};
    // Four people through the media server: Carla's camera flag starts true and must turn false
    // when her camera state arrives.
    QTest::newRow("camera state from the media server")
        << four << true
        << testing::frame(QStringLiteral("sfu_camera_state"), QJsonObject {{QStringLiteral("active"), false}},
                          room, demoCarla)
        << QStringLiteral("cameraActive:") + demoCarla << QVariant(true);
    // "abel" sorts before "ana": the other side offers, this side only takes the peer.
    QTest::newRow("peer chosen in a mesh of two")
        << QStringList {demoAna} << false
        << huddleUpdateFrame({QStringLiteral("abel@vesk.local"), demoAna}, false)
        << QStringLiteral("peerName") << QVariant(waiting);
    // Ana and Bruno: an offer from Bruno must move the peer name off the waiting text.
    QTest::newRow("accepted offer") << QStringList {demoAna, demoBruno} << true
                                    << testing::frame(
                                           QStringLiteral("webrtc_offer"),
                                           QJsonObject {{QStringLiteral("sdp"), QStringLiteral("v=0 offer")}},
                                           {}, demoBruno)
                                    << QStringLiteral("peerName") << QVariant(waiting);
}

// Checks that the window already shows a change one event-loop turn after the trigger frame was
// handled. The window's snapshot is compared with the one the driver would build at that same
// moment.
void TestCallWindows::windowFollowsTheMediaPeer()
{
    QFETCH(QStringList, before);
    QFETCH(bool, useSfu);
    QFETCH(QString, trigger);
    QFETCH(QString, field);
    QFETCH(QVariant, was);
    _main = new MainWindow(1000);
    fakes::DemoService service;
    QVERIFY(service.listen({}));
    // The chat server sends no huddle updates of its own, so only the frames this test sends set
    // the participant list.
    service.chat().setSendsHuddleUpdates(false);
    testing::DemoClient ana(service.chat().baseUrl(), service.account().baseUrl(), mainWindowOptions(1000));
    QVERIFY(ana.signIn(demoAna));
    CallControlWindowDriver *driver = ana.cubit.callControlWindowDriver();
    ana.cubit.toggleHuddle(room);
    const auto windowId = driver->callControlWindow().windowId();
    _created << windowId;
    QVERIFY(windowId);
    CallControlWindowModel &model = *modelOf(*windowId);
    service.chat().sendToAll(huddleUpdateFrame(before, useSfu));
    // Waits until the setup frame is applied, and the field holds its starting value, before the
    // trigger is sent.
    QTRY_COMPARE(ana.state().activeHuddleParticipantIds, before);
    QTRY_COMPARE(snapshotField(model.snapshot(), field), was);

    // The window is read one turn after the chat server's message was handled, beside the snapshot
    // the controller would build then: by that turn the snapshot that handling pushed has arrived,
    // and nothing later (the engine's answers) has run yet.
    std::optional<QVariantMap> seen;
    // The driver's snapshot built at the same turn; the field must differ from was in it.
    QVariantMap current;
    // Only the first signal schedules the read. Later signals from the same handling do nothing.
    bool armed = true;
    // The timer and both connections use this object as their context. Declared after seen,
    // current and armed, it is destroyed first, so no callback can run against those locals once
    // they are gone.
    QObject hook;
    const auto readNextTurn = [&] {
        if (!armed)
            return;
        armed = false;
        QTimer::singleShot(0, &hook, [&] {
            seen = model.snapshot();
            current = driver->buildSnapshot(true);
        });
    };
    // Both the signaling and the huddle-update paths arm the read, because the triggers arrive on
    // different signals.
    connect(&ana.client, &ZorpServerClient::onSignaling, &hook, readNextTurn);
    connect(&ana.client, &ZorpServerClient::onHuddleUpdate, &hook, readNextTurn);
    service.chat().sendToAll(trigger);
    QTRY_VERIFY(seen);
    // The field must really have changed, or the comparison below would pass trivially.
    QVERIFY(snapshotField(current, field) != was);
    QCOMPARE(snapshotField(*seen, field), snapshotField(current, field));
}

// A direct call between two clients in main windows 1000 and 1001. A stroke finished in Ana's
// window is drawn in Bruno's, and Bruno's hang-up hides and blanks both windows.
void TestCallWindows::strokeCrossesBetweenTwoClients()
{
    _main = new MainWindow(1000);
    MainWindow second(1001);
    TwoClientsWithEngines two;
    QVERIFY(two.listening);
    testing::DemoClient &ana = two.ana;
    testing::DemoClient &bruno = two.bruno;
    QVERIFY(two.signIn());
    const QString anaId = *ana.client.userId();
    const QString brunoId = *bruno.client.userId();

    QVERIFY(ana.cubit.initiateDirectCall(two.brunoMember()));
    QTRY_COMPARE(bruno.state().incomingCallPeerId, std::optional<QString>(anaId));
    bruno.cubit.acceptDirectCall();
    // Both sides must be in the call before their windows are read.
    QTRY_COMPARE(ana.state().activeDirectCallPeerId, std::optional<QString>(brunoId));

    const auto anaWindow = ana.cubit.callControlWindowDriver()->callControlWindow().windowId();
    const auto brunoWindow = bruno.cubit.callControlWindowDriver()->callControlWindow().windowId();
    _created << anaWindow << brunoWindow;
    QVERIFY(anaWindow && brunoWindow && anaWindow != brunoWindow);
    QVERIFY(windowOf(*anaWindow)->isVisible() && windowOf(*brunoWindow)->isVisible());

    // Finished in Ana's window: through both main windows and the server into Bruno's.
    LaserStroke stroke = LaserStroke::fromJson({{QStringLiteral("user_name"), QStringLiteral("Ana")}}, 0);
    stroke.points = {{0.25, 0.5}, {0.75, 0.5}};
    // Sends the stroke through both main windows and the chat server into Bruno's window.
    modelOf(*anaWindow)->finishStroke(stroke);
    QTRY_COMPARE(modelOf(*brunoWindow)->strokes().size(), 1);
    const LaserStroke arrived = modelOf(*brunoWindow)->strokes().first();
    QCOMPARE(arrived.userName, QStringLiteral("Ana"));
    QCOMPARE(arrived.points, stroke.points);
    // Ana's window keeps the one stroke it drew.
    QCOMPARE(modelOf(*anaWindow)->strokes().size(), 1);

    // Bruno hangs up from his window: both windows blank and hide.
    modelOf(*brunoWindow)->hangup();
    QTRY_VERIFY(!windowOf(*anaWindow)->isVisible() && !windowOf(*brunoWindow)->isVisible());
    for (const auto &id : {anaWindow, brunoWindow}) {
        QTRY_COMPARE(modelOf(*id)->title(), QStringLiteral("Chamada"));
        QVERIFY(!modelOf(*id)->snapshot().contains(QStringLiteral("peerName")));
        QVERIFY(!modelOf(*id)->screenSocket() && !modelOf(*id)->cameraSocket());
    }
}

// The driver stands on the chat server's client, the call holder, the call part and a state port: the
// peer's strokes and layout reach the window, a stranger's do not, and the window's hang-up ends the
// call, with no chat controller built.
void TestCallWindows::driverWithoutTheController()
{
    // The call part is built without a chat controller. The test sets its state directly and calls
    // driver.sync() to push that state to the window.
    _main = new MainWindow(1000);
    testing::CallPartStack part;
    QVERIFY(part.connect());
    ChatState inCall;
    inCall.activeDirectCallPeerId = testing::bia.userId;
    inCall.activeDirectCallPeerName = testing::bia.name;
    part.state.set(inCall);
    CallControlWindowDriver &driver = part.windowDriver(1000);
    driver.sync();
    const auto windowId = driver.callControlWindow().windowId();
    _created << windowId;
    QVERIFY(windowId);
    CallControlWindowModel &model = *modelOf(*windowId);
    QVERIFY(windowOf(*windowId)->isVisible());
    QTRY_COMPARE(model.peerName(), testing::bia.name);

    // A layout change from the peer reaches the window's overlay flag.
    QVERIFY(part.deliver({testing::frame(QStringLiteral("camera_layout_change"),
                                         QJsonObject {{QStringLiteral("overlay_on_screen"), true}}, {},
                                         testing::bia.userId)}));
    QTRY_VERIFY(model.overlayOnScreen());
    const QJsonArray points {QJsonObject {{QStringLiteral("x"), 0.25}, {QStringLiteral("y"), 0.5}}};
    fakes::LogCapture logs;
    // The stranger's frame and Bia's are delivered in one batch, in that order.
    QVERIFY(
        part.deliver({testing::frame(QStringLiteral("screen_annotation"),
                                     QJsonObject {{QStringLiteral("user_name"), QStringLiteral("Intrusa")},
                                                  {QStringLiteral("points"), points}},
                                     {}, QStringLiteral("mallory@vesk.test")),
                      testing::frame(QStringLiteral("screen_annotation"),
                                     QJsonObject {{QStringLiteral("user_name"), testing::bia.name},
                                                  {QStringLiteral("points"), points}},
                                     {}, testing::bia.userId)}));
    QVERIFY(logs.contains(QStringLiteral("screen_annotation from mallory@vesk.test ignored")));
    // Bia's stroke came after the stranger's: by the time it is drawn, the stranger's would have been.
    QTRY_COMPARE(model.strokes().size(), 1);
    QCOMPARE(model.strokes().first().userName, testing::bia.name);
    QCOMPARE(model.strokes().first().points, (QList<LaserPoint> {{0.25, 0.5}}));

    // In a direct call, hang-up clears the call peer and sends one call_end frame, after the
    // flush, addressed to Bia.
    model.hangup();
    QTRY_VERIFY(!part.state.current().activeDirectCallPeerId);
    QVERIFY(part.flush());
    QCOMPARE(part.sent(QStringLiteral("call_end")).size(), 1);
    QCOMPARE(part.sent(QStringLiteral("call_end")).first().value(QLatin1String("target_id")).toString(),
             testing::bia.userId);

    // In a huddle the window's hang-up leaves the room, which is the chat controller's to do.
    ChatState inHuddle;
    inHuddle.activeHuddleChannelId = room;
    part.state.set(inHuddle);
    // sync after the state change turns the same window into a huddle window.
    driver.sync();
    QTRY_COMPARE(model.peerName(), QStringLiteral("Aguardando alguém entrar..."));
    model.hangup();
    // The hang-up calls the leaveHuddle hook once and nothing else.
    QTRY_COMPARE(part.hookCalls, QStringList {QStringLiteral("leaveHuddle")});
}

// Rows cross call type with camera trouble: no camera at all (0 cameras, free) or one camera held
// elsewhere (1 camera, busy). Each has the reason text the own card must show and a screenshot
// name.
void TestCallWindows::ownCameraThatCannotStart_data()
{
    using Access = plugins::SyntheticCameraBackend::Access;
    QTest::addColumn<bool>("videoCall");
    QTest::addColumn<int>("cameras");
    QTest::addColumn<Access>("access");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("screenshot");
    const QString none = QStringLiteral("Nenhuma câmera encontrada");
    const QString busy = QStringLiteral("Não foi possível abrir a câmera");
    QTest::newRow("no camera, camera button in a huddle through the media server")
        << false << 0 << Access::free << none << QStringLiteral("call_window_no_camera_huddle");
    QTest::newRow("no camera, video call")
        << true << 0 << Access::free << none << QStringLiteral("call_window_no_camera_call");
    QTest::newRow("camera held by another program, huddle")
        << false << 1 << Access::busy << busy << QStringLiteral("call_window_busy_camera_huddle");
    QTest::newRow("camera held by another program, video call")
        << true << 1 << Access::busy << busy << QStringLiteral("call_window_busy_camera_call");
}

// No camera attached, or one that is listed but does not open: the camera stays off everywhere (the
// button, the engine, the room), and the own card keeps saying why.
void TestCallWindows::ownCameraThatCannotStart()
{
    using Access = plugins::SyntheticCameraBackend::Access;
    QFETCH(bool, videoCall);
    QFETCH(int, cameras);
    QFETCH(Access, access);
    QFETCH(QString, reason);
    QFETCH(QString, screenshot);
    // This row's backend is installed before any window or client is built.
    plugins::WindowsMediaCameraPlugin::setBackendFactory(
        [cameras, access] { return std::make_unique<plugins::SyntheticCameraBackend>(cameras, access); });
    // Puts the default backend back when the function returns, including an early return from a
    // failed QVERIFY.
    const auto restore = qScopeGuard([] {
        plugins::WindowsMediaCameraPlugin::setBackendFactory(
            [] { return std::make_unique<plugins::SyntheticCameraBackend>(); });
    });
    _main = new MainWindow(1000);
    MainWindow second(1001);
    // Registers the camera plugin on the main window's engine, which Ana's call then uses as its
    // camera engine.
    plugins::WindowsMediaCameraPlugin::registerWith(PluginRegistrar(_main->engine, QStringLiteral("camera")));
    TwoClientsWithEngines two;
    QVERIFY(two.listening);
    fakes::DemoService &service = two.service;
    testing::DemoClient &ana = two.ana;
    testing::DemoClient &bruno = two.bruno;
    Engine *anaEngine = &_main->engine;
    ana.call.setCameraEngine([anaEngine] { return anaEngine; });
    QVERIFY(two.signIn());

    if (videoCall) {
        QVERIFY(ana.cubit.initiateDirectCall(two.brunoMember()));
        // A video call asks for the camera as soon as it connects, so no button press is needed.
        ana.call.requestCameraOnConnect();
        QTRY_VERIFY(bruno.state().incomingCallPeerId);
        bruno.cubit.acceptDirectCall();
        QTRY_COMPARE(ana.call.state().session.status, CallStatus::connected);
    } else {
        service.chat().setSendsHuddleUpdates(false);
        ana.cubit.toggleHuddle(room);
        // Three people with use_sfu true put the huddle on the media server. The sfu_join frame
        // shows the room was joined before the camera button is pressed.
        service.chat().sendToAll(huddleUpdateFrame({demoAna, demoBruno, demoCarla}, true));
        QTRY_COMPARE(service.chat().receivedOfType(QStringLiteral("sfu_join")).size(), 1);
    }
    const auto windowId = ana.cubit.callControlWindowDriver()->callControlWindow().windowId();
    _created << windowId << bruno.cubit.callControlWindowDriver()->callControlWindow().windowId();
    QVERIFY(windowId);
    QWidget *window = windowOf(*windowId);
    QTRY_VERIFY(window->isVisible());
    CallControlBar *bar = window->findChild<CallControlBar *>();
    QVERIFY(bar);
    if (!videoCall)
        QTest::mouseClick(bar->cameraButton(), Qt::LeftButton);

    // True once a visible card in the window shows the row's reason as its camera failure.
    const auto ownCardSaysWhy = [window, &reason] {
        const QList<CallPersonCard *> cards = window->findChildren<CallPersonCard *>();
        return std::any_of(cards.cbegin(), cards.cend(), [&reason](const CallPersonCard *card) {
            return card->isVisible() && card->cameraFailure() == reason;
        });
    };
    QTRY_VERIFY(ownCardSaysWhy());
    QCOMPARE(ana.call.state().session.cameraFailure, std::optional<QString>(reason));
    QVERIFY(!ana.call.state().session.isCameraOn);
    // The button still offers to turn the camera on.
    QCOMPARE(bar->cameraButton()->toolTip(), QStringLiteral("Ligar câmera"));
    // Nothing told the other side: the engine's camera never started, and the room heard nothing.
    QVERIFY(testsupport::flushThrough(ana.client, service.chat(), QStringLiteral("probe")));
    QVERIFY(service.chat().receivedOfType(QStringLiteral("sfu_camera_state")).isEmpty());
    QVERIFY(ana.engineRequests(QStringLiteral("camera.start")).isEmpty());
    QVERIFY(!testsupport::ScreenArtifacts::saveScreenshot(window, screenshot).isEmpty());
    // The reason stays while the call goes on, and goes with the call.
    if (videoCall)
        ana.cubit.endDirectCall();
    else
        ana.cubit.leaveHuddle();
    // Ending the call clears the camera failure.
    QTRY_VERIFY(!ana.call.state().session.cameraFailure);
}

// Seeded photos are stored under an address with no host ("/uploads/avatar-bruno.png"): the call
// window draws it on Bruno's card as the sidebar does, not the grey person.
void TestCallWindows::relativePhotoAddressIsDrawn()
{
    _main = new MainWindow(1000);
    MainWindow second(1001);
    TwoClientsWithEngines two(fakes::DemoService::Data::demo);
    QVERIFY(two.listening);
    testing::DemoClient &ana = two.ana;
    testing::DemoClient &bruno = two.bruno;
    QVERIFY(two.signIn());
    // The company's member list carries the seeded photos.
    ana.cubit.selectWorkspace(QLatin1String(fakes::DemoSeed::kCompanyId));
    // Looks Bruno up by email in Ana's current member list on every call, because the list changes
    // as the workspace loads.
    const auto brunoInAna = [&ana] {
        const QList<WorkspaceMemberEntity> &members = ana.state().members;
        return std::find_if(members.cbegin(), members.cend(),
                            [](const WorkspaceMemberEntity &m) { return m.email == demoBruno; });
    };
    const QString photo = QStringLiteral("/uploads/avatar-bruno.png");
    // Waits until Bruno's member entry carries the relative photo address before calling him with
    // it.
    QTRY_VERIFY(brunoInAna() != ana.state().members.cend() && brunoInAna()->avatarUrl == photo);
    QVERIFY(ana.cubit.initiateDirectCall(*brunoInAna()));
    QTRY_VERIFY(bruno.state().incomingCallPeerId);
    bruno.cubit.acceptDirectCall();
    QTRY_COMPARE(ana.call.state().session.status, CallStatus::connected);
    const auto windowId = ana.cubit.callControlWindowDriver()->callControlWindow().windowId();
    _created << windowId << bruno.cubit.callControlWindowDriver()->callControlWindow().windowId();
    QVERIFY(windowId);
    QWidget *window = windowOf(*windowId);
    QTRY_VERIFY(window->isVisible());

    // The portrait is orange (hue 25); the person icon and the page are grey and dark blue.
    const auto portraitShare = [window] {
        const QList<CallPersonCard *> cards = window->findChildren<CallPersonCard *>();
        double best = 0;
        for (CallPersonCard *card : cards) {
            if (!card->isVisible() || card->width() < 8)
                continue;
            const QImage image = card->grab().toImage();
            qsizetype orange = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    const QColor colour = image.pixelColor(x, y);
                    orange += colour.hsvSaturation() > 40 && qAbs(colour.hsvHue() - 25) <= 8;
                }
            }
            best = std::max(best, double(orange) / double(image.width() * image.height()));
        }
        return best;
    };
    // More than 30 % orange means the photo was drawn. On failure, the message shows the share
    // measured.
    QTRY_VERIFY2(portraitShare() > 0.3, qPrintable(QString::number(portraitShare())));
    QVERIFY(
        !testsupport::ScreenArtifacts::saveScreenshot(window, QStringLiteral("call_window_relative_photo"))
             .isEmpty());
    ana.cubit.endDirectCall();
}

// Creates the application and runs each private slot, with its data rows, between initTestCase and
// cleanup.
QTEST_MAIN(TestCallWindows)
#include "tst_call_windows.moc"
