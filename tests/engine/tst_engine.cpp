// Guards the engine bridge: an engine found in an unsafe place, a request never failed, a late answer used.
#include "core/build_settings.h"
#include "engine/call_binary_locator.h"
#include "engine/call_bridge.h"
#include "engine/remote_screen_socket.h"
#include "fakes/fake_engine_environment.h"
#include "fakes/log_capture.h"
#include "fakes/task_wait.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace vesk;
using vesk::fakes::fakeEngineEnvironment;
using vesk::fakes::LogCapture;
using vesk::fakes::waitTask;
using vesk::fakes::waitVoidTask;

namespace {

// Folder every bridge from makeBridge is told to run its engine from; bootsFakeEngineOnce expects
// this exact path in the spawn log line.
const QString kBinDir = QStringLiteral(VESK_BIN_DIR);

// Creates `relative` under `root` with the given permissions (a folder when `directory`).
void makeFile(const QString &root, const QString &relative, QFile::Permissions permissions,
              bool directory = false)
{
    // For a file, only the parent folders are made here, because QFile::open does not create
    // missing folders; for a folder, the whole path is made and nothing more is written.
    const QString path = root + u'/' + relative;
    QDir().mkpath(directory ? path : QFileInfo(path).absolutePath());
    if (directory)
        return;
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The content only gives the file a body; the cases below depend on where the file is and what
    // mode it has.
    file.write("#!/bin/sh\n");
    file.close();
    // The mode is set last, after the write, so the file keeps exactly the permissions the case
    // asks for.
    QVERIFY(file.setPermissions(permissions));
}

// Owner may read, write and run; group and others may read and run but not write. The unsafe cases
// start from this and add one write bit.
const QFile::Permissions kExecutable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
    | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
// No execute bit for anyone. Codec libraries are made with this, and so is the engine that must be
// passed over as not executable.
const QFile::Permissions kLibrary
    = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;

// `breaks` is a comma-separated list of method=mode entries handed to the fake engine's
// environment, such as "screen.start=refuse". `timeoutMs` is the per-request deadline.
// eventsReachSignals passes 20 as `statsMs` to get frame statistics; every other test passes 0.
std::unique_ptr<CallBridge> makeBridge(const QString &breaks = {}, int timeoutMs = 5000, int statsMs = 0)
{
    CallBridge::Options options;
    options.executableDir = kBinDir;
    options.environment = fakeEngineEnvironment(breaks, statsMs);
    options.requestTimeoutMs = timeoutMs;
    return std::make_unique<CallBridge>(options);
}

// The ids the fake engine has answered so far, as it reports them.
QJsonArray answered(CallBridge &bridge)
{
    // A failed or unfinished query gives an empty array, so a caller's contains() check fails
    // instead of dereferencing an empty optional.
    const auto result = waitTask(bridge.sendCommand(QStringLiteral("fake.received")));
    return result && result->ok() ? result->value().value(QStringLiteral("answered")).toArray()
                                  : QJsonArray();
}

// The requests the fake engine received, as it reports them.
QJsonArray received(CallBridge &bridge)
{
    // The query is itself a request, so the list it returns ends with the "fake.received" call
    // that asked for it.
    const auto result = waitTask(bridge.sendCommand(QStringLiteral("fake.received")));
    return result && result->ok() ? result->value().value(QStringLiteral("requests")).toArray()
                                  : QJsonArray();
}

} // namespace

// Each slot makes its own bridges and temporary folders, so no state carries from one slot to the
// next.
class TestLocatorAndBridge : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void locatorFindsEngine_data();
    void locatorFindsEngine();
    void locatorNeverSearchesWorkingDirectory();
    void codecLibrary_data();
    void codecLibrary();

    void bootsFakeEngineOnce();
    void bootWithoutEngineFails();
    void requestsRoundTrip();
    void requestIdsAndWireForm();
    void engineFailures_data();
    void engineFailures();
    void deadlineAndLateResponse();
    void engineExitFailsPendingAtOnce_data();
    void engineExitFailsPendingAtOnce();
    void destroyedBridgeFailsPending();
    void garbageLinesAreSkipped();
    void eventsReachSignals();
    void remoteProbesFollowAnnouncements();
    void badPortAnnouncementsAreSkipped_data();
    void badPortAnnouncementsAreSkipped();
    void logIsRedacted();
    void audioForADeafEngineIsDropped();
    void linkedEnginesCarryStreams_data();
    void linkedEnginesCarryStreams();
};

// Each row plants executable files (`files`) and broken candidates (`unsafe`, written
// "path:kind"), then names the path the locator must return, relative to a temporary root; empty
// means nothing is found. Every search starts in a/b/bin.
void TestLocatorAndBridge::locatorFindsEngine_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("unsafe");
    QTest::addColumn<QString>("expected");
    const QString name = BuildSettings::callEngineFileName();
    // This is the fallback: an engine folder under "a", two levels above a/b/bin. Most rows plant
    // it next to one nearer candidate, so the expected result shows that the nearer candidate is
    // found first.
    const QString walk = QStringLiteral("a/corvanek_call_engine/bin/") + name;

    QTest::newRow("beside the program wins over a folder up the tree")
        << QStringList {QStringLiteral("a/b/bin/") + name, walk} << QStringList {}
        << QStringLiteral("a/b/bin/") + name;
    QTest::newRow("packaged assets") << QStringList {QStringLiteral("a/b/bin/data/assets/bin/") + name, walk}
                                     << QStringList {} << QStringLiteral("a/b/bin/data/assets/bin/") + name;
    QTest::newRow("engine folder two levels up") << QStringList {walk} << QStringList {} << walk;
    QTest::newRow("engine folder beside the program")
        << QStringList {QStringLiteral("a/b/bin/corvanek_call_engine/bin/") + name, walk} << QStringList {}
        << QStringLiteral("a/b/bin/corvanek_call_engine/bin/") + name;
    // The unsafe candidate sits in the first spot searched. Because the result is still `walk`,
    // the search must skip the bad file and keep looking, not stop at it.
    QTest::newRow("group-writable file is passed over")
        << QStringList {walk} << QStringList {QStringLiteral("a/b/bin/") + name + QStringLiteral(":gw")}
        << walk;
    QTest::newRow("file that is not executable is passed over")
        << QStringList {walk} << QStringList {QStringLiteral("a/b/bin/") + name + QStringLiteral(":noexec")}
        << walk;
    QTest::newRow("a folder with the engine's name is passed over")
        << QStringList {walk} << QStringList {QStringLiteral("a/b/bin/") + name + QStringLiteral(":dir")}
        << walk;
    // Here the file's own mode is fine; only its folder becomes writable by group and others.
    QTest::newRow("a folder others can write on the way is passed over")
        << QStringList {walk}
        << QStringList {QStringLiteral("a/b/bin/corvanek_call_engine/bin/") + name
                        + QStringLiteral(":openfolder")}
        << walk;
    // With no candidate at all, the locator returns a null string.
    QTest::newRow("nothing anywhere") << QStringList {} << QStringList {} << QString();
}

void TestLocatorAndBridge::locatorFindsEngine()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, unsafe);
    QFETCH(QString, expected);
    QTemporaryDir root;
    for (const QString &file : files)
        makeFile(root.path(), file, kExecutable);
    for (const QString &entry : unsafe) {
        // section() splits at the first colon: the path is before it and the kind is everything
        // after. A "dir" kind falls through to the last branch, which makes a folder with the
        // engine's name.
        const QString path = entry.section(u':', 0, 0);
        const QString kind = entry.section(u':', 1);
        if (kind == QStringLiteral("gw"))
            makeFile(root.path(), path, kExecutable | QFile::WriteGroup);
        else if (kind == QStringLiteral("noexec"))
            makeFile(root.path(), path, kLibrary);
        else if (kind == QStringLiteral("openfolder")) {
            makeFile(root.path(), path, kExecutable);
            // The folder gets the executable mode plus group and other write bits, so only the
            // folder on the way is open, not the file inside it.
            QFile::setPermissions(QFileInfo(root.filePath(path)).absolutePath(),
                                  kExecutable | QFile::WriteGroup | QFile::WriteOther);
        } else
            makeFile(root.path(), path, {}, true);
    }
    // The start folder is made even in rows that put nothing under it, such as "nothing anywhere",
    // so the search always starts from a real folder.
    QDir().mkpath(root.filePath(QStringLiteral("a/b/bin")));
    const QString found = CallBinaryLocator::findBinary(root.filePath(QStringLiteral("a/b/bin")));
    // Mapping an empty expected value through root.filePath would give the root folder, not a null
    // string, so that case is compared against QString() directly.
    QCOMPARE(found, expected.isEmpty() ? QString() : root.filePath(expected));
}

// The engine is planted at the top of the working folder, under bin and in an engine folder, while
// the program folder stays empty. Any hit could only come from the working folder.
void TestLocatorAndBridge::locatorNeverSearchesWorkingDirectory()
{
    QTemporaryDir program;
    QTemporaryDir work;
    const QString name = BuildSettings::callEngineFileName();
    makeFile(work.path(), QStringLiteral("bin/") + name, kExecutable);
    makeFile(work.path(), QStringLiteral("corvanek_call_engine/bin/") + name, kExecutable);
    makeFile(work.path(), name, kExecutable);
    const QString previous = QDir::currentPath();
    QDir::setCurrent(work.path());
    const QString found = CallBinaryLocator::findBinary(program.path());
    // The old working folder is restored before QCOMPARE. A failing QCOMPARE returns at once, and
    // later tests would otherwise run from the temporary folder.
    QDir::setCurrent(previous);
    QCOMPARE(found, QString());
}

// The search starts in root/bin. The rows check, in order: the library beside the program wins
// over the platform subfolder, then the platform subfolder alone, then an engine folder one level
// up, then none found.
void TestLocatorAndBridge::codecLibrary_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("expected");
    const QString lib = BuildSettings::codecLibraryFileName();
    const QString relative = QStringLiteral("openh264/linux_amd64/") + lib;
    QTest::newRow("beside the program")
        << QStringList {QStringLiteral("bin/") + lib, QStringLiteral("bin/") + relative}
        << QStringLiteral("bin/") + lib;
    QTest::newRow("platform folder") << QStringList {QStringLiteral("bin/") + relative}
                                     << QStringLiteral("bin/") + relative;
    QTest::newRow("engine folder up the tree")
        << QStringList {QStringLiteral("corvanek_call_engine/bin/") + relative}
        << QStringLiteral("corvanek_call_engine/bin/") + relative;
    QTest::newRow("none") << QStringList {} << QString();
}

void TestLocatorAndBridge::codecLibrary()
{
    QFETCH(QStringList, files);
    QFETCH(QString, expected);
    QTemporaryDir root;
    // bin exists even in the "none" row, so the search starts from a real folder.
    QDir().mkpath(root.filePath(QStringLiteral("bin")));
    // Libraries are made without execute bits, so the library search must accept files that cannot
    // be run.
    for (const QString &file : files)
        makeFile(root.path(), file, kLibrary);
    const QString found = CallBinaryLocator::findOpenH264Library(root.filePath(QStringLiteral("bin")));
    QCOMPARE(found, expected.isEmpty() ? QString() : root.filePath(expected));
    // A library that is found becomes the flag followed by its path; an empty path adds no
    // arguments at all.
    const QStringList arguments = CallBinaryLocator::engineArguments(found);
    QCOMPARE(arguments,
             expected.isEmpty() ? QStringList() : QStringList({QStringLiteral("--openh264-lib"), found}));
}

void TestLocatorAndBridge::bootsFakeEngineOnce()
{
    LogCapture log;
    auto bridge = makeBridge();
    QSignalSpy ready(bridge.get(), &CallBridge::onReady);
    // Two starts at once share one engine.
    QCoro::Task<bool> first = bridge->boot();
    QCoro::Task<bool> second = bridge->boot();
    // A request made while the engine is still starting waits for it rather than failing.
    QCoro::Task<Outcome<QList<DisplayInfo>>> early = bridge->listDisplays();
    QCOMPARE(waitTask(std::move(first)), std::optional<bool>(true));
    QCOMPARE(waitTask(std::move(second)), std::optional<bool>(true));
    const auto displays = waitTask(std::move(early));
    QVERIFY(displays && displays->ok());
    QVERIFY(bridge->isRunning());
    // onReady may have fired before the spy could see it, so an existing count of one is accepted
    // without waiting.
    QVERIFY(ready.count() == 1 || ready.wait(5000));
    // A boot once the engine is running still reports true. The counts below show it neither
    // spawns a second engine nor emits onReady again.
    QCOMPARE(waitTask(bridge->boot()), std::optional<bool>(true));
    QVERIFY(waitTask(bridge->listDisplays()).has_value());
    QCOMPARE(ready.count(), 1);
    // The spawn line names the executable folder and appears once across all three boots.
    QCOMPARE(log.count(QStringLiteral(">>> [CallBridge] Spawning engine at: ") + kBinDir), 1);
}

void TestLocatorAndBridge::bootWithoutEngineFails()
{
    LogCapture log;
    QTemporaryDir empty;
    CallBridge::Options options;
    options.executableDir = empty.path();
    // No environment is set and the folder is empty, so the locator has nothing to find.
    CallBridge bridge(options);
    QCOMPARE(waitTask(bridge.boot()), std::optional<bool>(false));
    QVERIFY(log.contains(QStringLiteral(">>> [CallBridge] corvanek_call_engine binary not found.")));
    const auto result = waitTask(bridge.createOffer());
    QVERIFY(result && !result->ok());
    // Requests without an engine finish at once with this error instead of waiting for a deadline.
    QCOMPARE(result->error(), QStringLiteral("Engine process is not running"));
    // Hang-up never fails, not even without an engine.
    QVERIFY(waitVoidTask(bridge.hangup()));
}

void TestLocatorAndBridge::requestsRoundTrip()
{
    auto bridge = makeBridge();
    QVERIFY(*waitTask(bridge->boot()));

    const auto offer = waitTask(bridge->createOffer());
    QVERIFY(offer && offer->ok());
    // The fake answers with session descriptions; "v=0" is the first line of such a description.
    QVERIFY(offer->value().startsWith(QStringLiteral("v=0")));
    const auto answer = waitTask(bridge->createAnswer(offer->value()));
    QVERIFY(answer && answer->ok() && answer->value().contains(QStringLiteral("a=setup:active")));
    QVERIFY(waitTask(bridge->setRemoteAnswer(answer->value()))->ok());
    const auto sfu = waitTask(bridge->sfuJoin());
    QVERIFY(sfu && sfu->ok());
    QVERIFY(waitTask(bridge->sfuRenegotiate(sfu->value()))->ok());
    // One candidate carries both its line index and its media id, the other neither, so both the
    // present and the absent form reach the engine.
    QVERIFY(waitTask(bridge->addICECandidate(QStringLiteral("candidate:1"), 0, QStringLiteral("0")))->ok());
    QVERIFY(
        waitTask(bridge->addICECandidate(QStringLiteral("candidate:2"), std::nullopt, std::nullopt))->ok());

    const auto displays = waitTask(bridge->listDisplays());
    QVERIFY(displays && displays->ok());
    // The fake reports two displays; the second is compared field by field through DisplayInfo's
    // equality.
    QCOMPARE(displays->value().size(), 2);
    QCOMPARE(displays->value().at(1),
             (DisplayInfo {2, QStringLiteral("Monitor principal"), 2560, 1440, true}));
    const auto windows = waitTask(bridge->listWindows());
    QVERIFY(windows && windows->ok());
    QCOMPARE(windows->value().at(1), (WindowInfo {4102, QStringLiteral("Terminal"), QString(), 800, 600}));

    QVERIFY(waitTask(bridge->startScreenCapture(4101, QStringLiteral("window")))->ok());
    QVERIFY(waitTask(bridge->stopScreenCapture())->ok());
    const auto port = waitTask(bridge->startCameraCapture());
    QVERIFY(port && port->ok() && port->value() > 0);
    QVERIFY(waitTask(bridge->stopCameraCapture())->ok());
    QVERIFY(waitVoidTask(bridge->hangup()));

    // Methods are collected in the order the engine received them. This pins down both the wire
    // name of each bridge call and the fact that every call sent exactly one request.
    QStringList methods;
    for (const QJsonValue &request : received(*bridge))
        methods << request[QStringLiteral("method")].toString();
    QCOMPARE(methods,
             (QStringList {"call.create_offer", "call.create_answer", "call.set_answer", "call.sfu_join",
                           "call.sfu_renegotiate", "call.add_ice", "call.add_ice", "screen.list_displays",
                           "screen.list_windows", "screen.start", "screen.stop", "camera.start",
                           "camera.stop", "call.hangup", "fake.received"}));
}

void TestLocatorAndBridge::requestIdsAndWireForm()
{
    auto bridge = makeBridge();
    QVERIFY(*waitTask(bridge->boot()));
    QVERIFY(waitTask(bridge->createOffer())->ok());
    bridge->pushPcmChunk(QByteArray("\x01\x02\x03", 3));
    QVERIFY(waitTask(bridge->startScreenCapture(7, QStringLiteral("display")))->ok());
    QVERIFY(waitTask(
                bridge->addICECandidate(QStringLiteral("candidate:9"), std::nullopt, QStringLiteral("audio")))
                ->ok());

    // The PCM push does not show up among the listed requests, so index 1 is screen.start even
    // though the push used an id.
    const QJsonArray requests = received(*bridge);
    // Keys in the order the protocol writes them; the push between two requests takes the id between.
    QCOMPARE(requests.at(0)[QStringLiteral("line")].toString(),
             QStringLiteral(R"({"id":"1","type":"request","method":"call.create_offer","payload":)"
                            R"({"audio_enabled":true,"screen_enabled":true,"camera_enabled":true}})"));
    QCOMPARE(requests.at(1)[QStringLiteral("line")].toString(),
             QStringLiteral(R"({"id":"3","type":"request","method":"screen.start","payload":)"
                            R"({"target_kind":"display","display_id":7,"fps":15}})"));
    // A missing line index is written as JSON null. The media id keeps its given value.
    QCOMPARE(requests.at(2)[QStringLiteral("line")].toString(),
             QStringLiteral(R"({"id":"4","type":"request","method":"call.add_ice","payload":)"
                            R"({"candidate":"candidate:9","sdp_mid":"audio","sdp_mline_index":null}})"));
}

void TestLocatorAndBridge::audioForADeafEngineIsDropped()
{
    LogCapture log;
    auto bridge = makeBridge(QStringLiteral("audio.push_pcm=deaf"));
    QVERIFY(*waitTask(bridge->boot()));
    // Ten seconds of 100 ms chunks while the engine reads nothing: the client keeps about one second.
    const QByteArray chunk(9600, '\x11');
    for (int i = 0; i < 100; ++i) {
        bridge->pushPcmChunk(chunk);
        // Running the event loop after each push lets the bridge try its writes and find out that
        // the engine reads none of them.
        QCoreApplication::processEvents();
    }
    // The warning is logged exactly once, not once for each dropped chunk.
    QCOMPARE(log.count(QStringLiteral(
                 ">>> [CallBridge] Engine is not reading its input; microphone audio is dropped")),
             1);
}

// Each row breaks one method in the fake and expects the exact error text that the bridge call for
// that method returns.
void TestLocatorAndBridge::engineFailures_data()
{
    QTest::addColumn<QString>("breaks");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("error");
    QTest::newRow("engine refuses") << "screen.start=refuse"
                                    << "screen.start"
                                    << "refused: screen.start";
    QTest::newRow("payload not an object") << "screen.list_displays=malformed"
                                           << "screen.list_displays"
                                           << "Malformed response to screen.list_displays";
    QTest::newRow("offer without sdp") << "call.create_offer=empty"
                                       << "call.create_offer"
                                       << "Engine returned no SDP for call.create_offer";
    QTest::newRow("sfu offer without sdp") << "call.sfu_join=empty"
                                           << "call.sfu_join"
                                           << "Engine returned no SDP for call.sfu_join";
    QTest::newRow("camera without port") << "camera.start=empty"
                                         << "camera.start"
                                         << "camera.start answered without a port";
}

// The else branch covers the camera row; every row reads the error from the outcome of its own
// call.
void TestLocatorAndBridge::engineFailures()
{
    QFETCH(QString, breaks);
    QFETCH(QString, operation);
    QFETCH(QString, error);
    auto bridge = makeBridge(breaks);
    QVERIFY(*waitTask(bridge->boot()));
    QString actual;
    if (operation == QStringLiteral("screen.start"))
        actual = waitTask(bridge->startScreenCapture(1, QStringLiteral("display")))->error();
    else if (operation == QStringLiteral("screen.list_displays"))
        actual = waitTask(bridge->listDisplays())->error();
    else if (operation == QStringLiteral("call.create_offer"))
        actual = waitTask(bridge->createOffer())->error();
    else if (operation == QStringLiteral("call.sfu_join"))
        actual = waitTask(bridge->sfuJoin())->error();
    else
        actual = waitTask(bridge->startCameraCapture())->error();
    QCOMPARE(actual, error);
    // The engine is still usable afterwards.
    QVERIFY(waitTask(bridge->listWindows())->ok());
}

void TestLocatorAndBridge::deadlineAndLateResponse()
{
    LogCapture log;
    // The deadline is 150 ms. screen.stop never gets an answer; screen.start gets one only after
    // 400 ms, well past the deadline.
    auto bridge = makeBridge(QStringLiteral("screen.stop=silent,screen.start=slow:400"), 150);
    QVERIFY(*waitTask(bridge->boot()));
    const auto silent = waitTask(bridge->stopScreenCapture());
    // The error names the method and its request id; these are the first two requests after boot,
    // so the ids are 1 and 2.
    QCOMPARE(silent->error(), QStringLiteral("Request screen.stop (1) timed out"));
    const auto slow = waitTask(bridge->startScreenCapture(1, QStringLiteral("display")));
    QCOMPARE(slow->error(), QStringLiteral("Request screen.start (2) timed out"));
    // The late answer is ignored and not logged. The fake lists it as answered only after writing it, and
    // its reply comes after it on the same stream, so the bridge has read it by then.
    QVERIFY(
        QTest::qWaitFor([&] { return answered(*bridge).contains(QJsonValue(QStringLiteral("2"))); }, 5000));
    // After dropping a late answer, the bridge still matches the next answer to its own request.
    QVERIFY(waitTask(bridge->listDisplays())->ok());
    QVERIFY(!log.contains(QStringLiteral("\"id\":\"2\"")));
}

void TestLocatorAndBridge::engineExitFailsPendingAtOnce_data()
{
    QTest::addColumn<QString>("breaks");
    QTest::addColumn<int>("code");
    // exit:3 makes the fake quit with code 3 while create_offer is pending; a crash is reported as
    // code -1.
    QTest::newRow("exit code") << "call.create_offer=exit:3" << 3;
    QTest::newRow("crash") << "call.create_offer=crash" << -1;
}

void TestLocatorAndBridge::engineExitFailsPendingAtOnce()
{
    QFETCH(QString, breaks);
    QFETCH(int, code);
    // A long deadline: the failure must come from the exit, not the time-out.
    auto bridge = makeBridge(breaks, 60000);
    QVERIFY(*waitTask(bridge->boot()));
    // Listening before asking: the stream can be reported before the answer is read.
    QSignalSpy screenActive(bridge.get(), &CallBridge::onRemoteScreenActiveChanged);
    // A remote screen stream is turned on first, so the exit can be seen switching it off again.
    QVERIFY(waitTask(bridge->sendCommand(QStringLiteral("fake.remote_screen"),
                                         OrderedJsonObject().add(QStringLiteral("active"), true)))
                ->ok());
    QTRY_COMPARE(screenActive.size(), 1);
    QSignalSpy exited(bridge.get(), &CallBridge::onEngineExited);

    // The wait is capped at 5 s, far below the 60 s deadline, so only an answer brought on by the
    // exit gives a value here.
    const auto offer = waitTask(bridge->createOffer(), 5000);
    QVERIFY(offer.has_value());
    QCOMPARE(offer->error(), QStringLiteral("Engine process exited with code ") + QString::number(code));
    QCOMPARE(exited.count(), 1);
    QCOMPARE(exited.at(0).at(0).toInt(), code);
    // Once the engine exits, the remote screen is announced as inactive.
    QCOMPARE(screenActive.last().at(0).toBool(), false);
    QVERIFY(!bridge->isRunning());
    // With the engine gone, new requests fail at once until the next boot.
    QCOMPARE(waitTask(bridge->listDisplays())->error(), QStringLiteral("Engine process is not running"));
    // A later boot starts a fresh engine.
    QCOMPARE(waitTask(bridge->boot()), std::optional<bool>(true));
    QVERIFY(waitTask(bridge->listDisplays())->ok());
}

void TestLocatorAndBridge::destroyedBridgeFailsPending()
{
    // A long deadline: the failure must come from the bridge going away, not the time-out.
    auto bridge = makeBridge(QStringLiteral("screen.stop=silent"), 60000);
    QVERIFY(*waitTask(bridge->boot()));
    QCoro::Task<Outcome<Done>> stop = bridge->stopScreenCapture();
    // The pending task stays alive after the bridge is destroyed and still completes with an error
    // instead of hanging.
    bridge.reset();
    const auto stopped = waitTask(std::move(stop));
    QVERIFY(stopped.has_value());
    QCOMPARE(stopped->error(), QStringLiteral("Engine process is not running"));
}

void TestLocatorAndBridge::garbageLinesAreSkipped()
{
    LogCapture log;
    // For this method the fake writes unparseable lines around its real answer.
    auto bridge = makeBridge(QStringLiteral("screen.list_windows=garbage"));
    QVERIFY(*waitTask(bridge->boot()));
    QSignalSpy states(bridge.get(), &CallBridge::onStateChange);
    const auto windows = waitTask(bridge->listWindows());
    QVERIFY(windows && windows->ok());
    QCOMPARE(windows->value().size(), 2);
    // Garbage lines raise no signals at all; every one is logged and skipped.
    QCOMPARE(states.count(), 0);
    // At least two parse failures and a stdout error are logged, and the real answer with its two
    // windows is still read.
    QVERIFY(log.count(QStringLiteral(">>> [CallBridge] Failed to parse engine message: ")) >= 2);
    QVERIFY(log.contains(QStringLiteral(">>> [CallBridge] Engine stdout error: ")));
}

void TestLocatorAndBridge::eventsReachSignals()
{
    // 20 is the statsMs value; it makes the fake send frame statistics, which the spy checks at
    // the end.
    auto bridge = makeBridge({}, 5000, 20);
    QVERIFY(*waitTask(bridge->boot()));
    QSignalSpy states(bridge.get(), &CallBridge::onStateChange);
    QSignalSpy data(bridge.get(), &CallBridge::onDataMessage);
    QSignalSpy stats(bridge.get(), &CallBridge::onFrameStats);
    QSignalSpy video(bridge.get(), &CallBridge::onRemoteParticipantVideo);
    // Each call makes the fake emit the named event. The counts below are read without waiting,
    // which relies on each event arriving before the fake.emit answer.
    const auto emitEvent = [&bridge](const QString &name, const QJsonObject &payload) {
        OrderedJsonObject request;
        request.add(QStringLiteral("event"), name).add(QStringLiteral("payload"), payload);
        QVERIFY(waitTask(bridge->sendCommand(QStringLiteral("fake.emit"), request))->ok());
    };
    emitEvent(QStringLiteral("call.state_change"),
              {{QStringLiteral("ice_state"), QStringLiteral("checking")}});
    // Here the connection state is a number, not text.
    emitEvent(QStringLiteral("call.state_change"), {{QStringLiteral("connection_state"), 5}});
    emitEvent(QStringLiteral("datachannel.message"), {{QStringLiteral("payload"), QStringLiteral("oi")}});
    emitEvent(QStringLiteral("call.remote_participant_video"),
              {{QStringLiteral("participant_id"), QStringLiteral("ana")}, {QStringLiteral("port"), 1234}});
    emitEvent(QStringLiteral("call.something_new"), {});
    // Of the two state events, only one reaches onStateChange, and its connection state reads
    // "unknown".
    QCOMPARE(states.count(), 1);
    QCOMPARE(states.at(0).at(0).value<CallStateChange>().connectionState, QStringLiteral("unknown"));
    QCOMPARE(data.count(), 1);
    // A data message sent without a label arrives with the label "default".
    QCOMPARE(data.at(0).at(0).value<CallDataMessage>(),
             (CallDataMessage {QStringLiteral("default"), QStringLiteral("oi")}));
    // The unrecognised event adds nothing to the state, data or video counts.
    QCOMPARE(video.count(), 1);
    // Statistics may already have arrived; if not, the test waits up to 20 s for the first batch.
    QVERIFY(stats.count() > 0 || stats.wait(20000));
    QVERIFY(stats.last().at(0).toJsonObject().contains(QStringLiteral("audio")));
}

void TestLocatorAndBridge::remoteProbesFollowAnnouncements()
{
    auto bridge = makeBridge();
    QVERIFY(*waitTask(bridge->boot()));
    QSignalSpy active(bridge.get(), &CallBridge::onRemoteScreenActiveChanged);
    QSignalSpy ports(bridge.get(), &CallBridge::onRemoteScreenPortChanged);
    const auto remote = [&bridge](bool on) {
        return waitTask(bridge->sendCommand(QStringLiteral("fake.remote_screen"),
                                            OrderedJsonObject().add(QStringLiteral("active"), on)))
            ->ok();
    };
    // A stop with no probe held announces nothing.
    QVERIFY(remote(false));
    QVERIFY(remote(true));
    // The first announcement gives one active=true and a port above zero.
    QVERIFY(QTest::qWaitFor([&] { return active.count() == 1; }, 5000));
    QCOMPARE(active.at(0).at(0).toBool(), true);
    const auto firstPort = ports.at(0).at(0).value<std::optional<quint16>>();
    QVERIFY(firstPort && *firstPort > 0);
    // A new announcement replaces the probe: false and no port first, then the new port.
    QVERIFY(remote(true));
    // A repeated announcement raises two more active signals: false for the old stream, then true
    // for the new one.
    QVERIFY(QTest::qWaitFor([&] { return active.count() == 3; }, 5000));
    QCOMPARE(active.at(1).at(0).toBool(), false);
    QCOMPARE(ports.at(1).at(0).value<std::optional<quint16>>(), std::nullopt);
    QCOMPARE(active.at(2).at(0).toBool(), true);
    QVERIFY(remote(false));
    QVERIFY(QTest::qWaitFor([&] { return active.count() == 4; }, 5000));
    // The final stop gives a fourth signal, false.
    QCOMPARE(active.at(3).at(0).toBool(), false);
}

// None of these is a usable port: too large for any integer, above 65535, zero, negative,
// fractional, or text.
void TestLocatorAndBridge::badPortAnnouncementsAreSkipped_data()
{
    QTest::addColumn<QJsonValue>("port");
    QTest::newRow("beyond any integer") << QJsonValue(1e30);
    QTest::newRow("beyond ports") << QJsonValue(70000);
    QTest::newRow("zero") << QJsonValue(0);
    QTest::newRow("negative") << QJsonValue(-5);
    QTest::newRow("fraction") << QJsonValue(80.5);
    QTest::newRow("text") << QJsonValue(QStringLiteral("80"));
}

void TestLocatorAndBridge::badPortAnnouncementsAreSkipped()
{
    QFETCH(QJsonValue, port);
    LogCapture log;
    auto bridge = makeBridge();
    QVERIFY(*waitTask(bridge->boot()));
    QSignalSpy active(bridge.get(), &CallBridge::onRemoteScreenActiveChanged);
    OrderedJsonObject request;
    request.add(QStringLiteral("event"), QStringLiteral("call.remote_screen_available"))
        .add(QStringLiteral("payload"), QJsonObject {{QStringLiteral("port"), port}});
    QVERIFY(waitTask(bridge->sendCommand(QStringLiteral("fake.emit"), request))->ok());
    // A rejected announcement is logged and raises no active signal, and the engine keeps running.
    QVERIFY(log.contains(QStringLiteral("bad payload of call.remote_screen_available")));
    QCOMPARE(active.count(), 0);
    QVERIFY(bridge->isRunning());
}

void TestLocatorAndBridge::logIsRedacted()
{
    LogCapture log;
    auto bridge = makeBridge();
    QVERIFY(*waitTask(bridge->boot()));
    QVERIFY(waitTask(bridge->createOffer())->ok());
    bridge->pushPcmChunk(QByteArray(64, 'x'));
    QVERIFY(waitTask(bridge->listDisplays())->ok());
    // The engine's stderr line can arrive late, so the test waits up to 20 s for it before reading
    // the whole log.
    QVERIFY(QTest::qWaitFor([&] { return log.contains(QStringLiteral("[STDERR] negotiating")); }, 20000));

    const QString all = log.lines().join(u'\n');
    // A secret, a session description body and candidate text never appear anywhere in the log.
    QVERIFY(!all.contains(QStringLiteral("fakepassword")));
    QVERIFY(!all.contains(QStringLiteral("v=0")));
    QVERIFY(!all.contains(QStringLiteral("typ host")));
    // Responses are logged only as their type, id and method, and events only as their type and
    // name, with no payload.
    QVERIFY(log.contains(QStringLiteral(R"({"type":"response","id":"1","method":"call.create_offer"})")));
    QVERIFY(log.contains(QStringLiteral(R"({"type":"event","event":"call.ice_candidate"})")));
    // The push took id 2; its answer is not logged at all.
    QVERIFY(!log.contains(QStringLiteral(R"("id":"2")")));
    QVERIFY(log.contains(QStringLiteral(">>> [CallBridge:STDERR] fake engine: started")));
    // Stderr lines are kept in the log, but the ice-pwd value is replaced by a marker.
    QVERIFY(log.contains(QStringLiteral("[STDERR] negotiating a=ice-pwd:<redacted>")));
}

namespace {

// One remote stream as a bridge announces it: whether it is on, and the port it was last given.
struct AnnouncedStream
{
    // One flag chooses which pair of bridge signals to follow: screen or camera.
    AnnouncedStream(CallBridge &bridge, bool screen)
    {
        if (screen) {
            QObject::connect(&bridge, &CallBridge::onRemoteScreenActiveChanged, &context,
                             [this](bool on) { active.append(on); });
            QObject::connect(&bridge, &CallBridge::onRemoteScreenPortChanged, &context,
                             [this](std::optional<quint16> p) { port = p; });
        } else {
            QObject::connect(&bridge, &CallBridge::onRemoteCameraActiveChanged, &context,
                             [this](bool on) { active.append(on); });
            QObject::connect(&bridge, &CallBridge::onRemoteCameraPortChanged, &context,
                             [this](std::optional<quint16> p) { port = p; });
        }
    }
    // Every connection is made with this object as its context, so they are cut when the struct is
    // destroyed and the lambdas never touch a dead `this`.
    QObject context;
    // Every active announcement, in the order it arrived; it stays empty when the bridge announced
    // nothing for this kind.
    QList<bool> active;
    // Only the latest port is kept; it is empty before any port is given and after a port is
    // cleared.
    std::optional<quint16> port;
};

} // namespace

// There are eight rows, one for each stream kind with each way of ending it, named like "screen,
// stopped".
void TestLocatorAndBridge::linkedEnginesCarryStreams_data()
{
    QTest::addColumn<bool>("screen");
    QTest::addColumn<QString>("ending");
    for (const bool screen : {true, false}) {
        const char *kind = screen ? "screen" : "camera";
        for (const char *ending :
             {"stopped", "sender hangs up", "receiver hangs up", "sender's engine exits"})
            QTest::addRow("%s, %s", kind, ending) << screen << QString::fromLatin1(ending);
    }
}

// Two real fake engines are linked. The sending bridge's engine is told to exit with code 0 when
// asked for its windows.
void TestLocatorAndBridge::linkedEnginesCarryStreams()
{
    QFETCH(bool, screen);
    QFETCH(QString, ending);
    // Ana's engine leaves at once when asked for its windows: an engine that goes away mid-call.
    CallBridge::Options anaOptions;
    anaOptions.executableDir = kBinDir;
    anaOptions.environment = fakeEngineEnvironment(QStringLiteral("screen.list_windows=exit:0"))
        << QStringLiteral("VESK_FAKE_ENGINE_NAME=Ana");
    CallBridge ana(anaOptions);
    auto bruno = makeBridge();
    // Both engines must be running before the offer and answer exchange.
    QVERIFY(*waitTask(ana.boot()) && *waitTask(bruno->boot()));
    QSignalSpy anaStates(&ana, &CallBridge::onStateChange);
    QSignalSpy brunoStates(bruno.get(), &CallBridge::onStateChange);

    // Each side connects to the address the other's description names, and reports it connected.
    const auto offer = waitTask(ana.createOffer());
    QVERIFY(offer && offer->ok());
    const auto answer = waitTask(bruno->createAnswer(offer->value()));
    QVERIFY(answer && answer->ok());
    QVERIFY(waitTask(ana.setRemoteAnswer(answer->value()))->ok());
    // Each side reports exactly one state change once the link is up.
    QTRY_COMPARE(anaStates.size(), 1);
    QTRY_COMPARE(brunoStates.size(), 1);
    QCOMPARE(anaStates.first().first().value<CallStateChange>().connectionState, QStringLiteral("connected"));

    // The receiver is watched for the kind that is started and for the other kind, and the sender
    // for the started kind. This shows the announcement goes only to the receiver and only for
    // that kind.
    AnnouncedStream wanted(*bruno, screen);
    AnnouncedStream other(*bruno, !screen);
    AnnouncedStream back(ana, screen);
    if (screen)
        QVERIFY(waitTask(ana.startScreenCapture(2, QStringLiteral("display")))->ok());
    else
        QVERIFY(waitTask(ana.startCameraCapture())->ok());
    QTRY_COMPARE(wanted.active, QList<bool> {true});
    // The announced port is where the reader below connects.
    QVERIFY(wanted.port);

    // A reader gets moving 1280 x 720 pictures.
    RemoteScreenSocket reader;
    QSignalSpy frames(&reader, &RemoteScreenSocket::frameReceived);
    QSignalSpy ended(&reader, &RemoteScreenSocket::streamEnded);
    QVERIFY(*waitTask(reader.connectToPort(*wanted.port)));
    // At least three frames must arrive. The first must decode as a 1280 x 720 JPEG, and the first
    // and last must differ, so the picture is really changing.
    QTRY_VERIFY(frames.size() >= 3);
    const QImage picture = QImage::fromData(frames.first().first().toByteArray(), "JPEG");
    QCOMPARE(picture.size(), QSize(1280, 720));
    QVERIFY(frames.first().first() != frames.last().first());

    if (ending == QLatin1String("stopped")) {
        if (screen)
            QVERIFY(waitTask(ana.stopScreenCapture())->ok());
        else
            QVERIFY(waitTask(ana.stopCameraCapture())->ok());
    } else if (ending == QLatin1String("sender hangs up")) {
        waitVoidTask(ana.hangup());
    } else if (ending == QLatin1String("receiver hangs up")) {
        waitVoidTask(bruno->hangup());
    } else {
        (void)waitTask(ana.listWindows());
        QTRY_VERIFY(!ana.isRunning());
    }
    // However the stream ends, the receiver announces it inactive, clears its port, and the reader
    // sees the stream end exactly once.
    QTRY_COMPARE(wanted.active, (QList<bool> {true, false}));
    QVERIFY(!wanted.port);
    QTRY_COMPARE(ended.size(), 1);
    // Round trips to both engines: whatever they were to announce has arrived. Nothing else was.
    QVERIFY(!received(*bruno).isEmpty());
    // After an engine exit the sender has no engine to query, so its round trip is skipped.
    if (ana.isRunning())
        QVERIFY(!received(ana).isEmpty());
    // No stream of the other kind was announced to the receiver, and none was announced back to
    // the sender.
    QVERIFY(other.active.isEmpty());
    QVERIFY(back.active.isEmpty());
}

// argc and argv are passed on so command-line test selection applies; the return value is the
// number of failed tests.
int runLocatorAndBridgeTests(int argc, char **argv)
{
    TestLocatorAndBridge test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_engine.moc"
