// Guards the window runtime: a message mis-encoded, a channel left hanging, a window for a failed entry.
#include "runtime/binary_messenger.h"
#include "runtime/engine.h"
#include "runtime/event_channel.h"
#include "runtime/method_channel.h"
#include "runtime/multi_window.h"
#include "runtime/standard_codec.h"
#include "runtime/texture_registry.h"

#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <limits>

using namespace vesk;

namespace {

// Waits for a method result delivered on a later turn of the event loop.
MethodResult await(const std::function<void(MethodChannel::ResultCallback)> &invoke,
                   bool *wasSynchronous = nullptr)
{
    // The callback may fire before invoke returns; checking result right after the call tells the
    // caller whether the reply came synchronously, which the channel tests require never happens.
    std::optional<MethodResult> result;
    invoke([&result](const MethodResult &r) { result = r; });
    if (wasSynchronous)
        *wasSynchronous = result.has_value();
    // Spins the event loop for up to 2 s so queued replies can arrive; on timeout an error result
    // with code "test" comes back, so callers checking for success fail instead of blocking.
    if (!QTest::qWaitFor([&] { return result.has_value(); }, 2000))
        return MethodResult::error(QStringLiteral("test"), QStringLiteral("no result"));
    return *result;
}

// App entry that reports success, so a window created with it is kept.
int testEntry(Engine *, int, const char *const *)
{
    return 0;
}

// Nonzero return is the case failingEntryCreatesNoWindow relies on to make
// WindowController::create yield nothing.
int failingEntry(Engine *, int, const char *const *)
{
    return 1;
}

} // namespace

class TestRuntime : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void codecRoundTrip_data();
    void codecRoundTrip();
    void codecRejects();
    void echoOverChannel_data();
    void echoOverChannel();
    void errorAndNotImplemented();
    void unhandledChannelFailsAtOnce();
    void droppedReplyStillAnswers();
    void eventStream();
    void windowCreatedHiddenWithArgument();
    void failingEntryCreatesNoWindow();
    void interWindowCallsAreQueuedJson();
    void callToUnknownWindowFails();
    void texturesByIdNeverReused();
};

// The second column is the type expected after decoding, not the input's type: for example the int
// 500 row expects LongLong, while 500.0 stays Double.
void TestRuntime::codecRoundTrip_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("typeId");
    QTest::newRow("null") << QVariant() << int(QMetaType::UnknownType);
    QTest::newRow("true") << QVariant(true) << int(QMetaType::Bool);
    QTest::newRow("false") << QVariant(false) << int(QMetaType::Bool);
    QTest::newRow("int64 max") << QVariant(std::numeric_limits<qint64>::max()) << int(QMetaType::LongLong);
    QTest::newRow("int64 negative") << QVariant(qint64(-5)) << int(QMetaType::LongLong);
    QTest::newRow("int widens") << QVariant(int(500)) << int(QMetaType::LongLong);
    QTest::newRow("double integral") << QVariant(500.0) << int(QMetaType::Double);
    QTest::newRow("double fraction") << QVariant(500.9) << int(QMetaType::Double);
    QTest::newRow("string") << QVariant(QStringLiteral("Olá 🐕")) << int(QMetaType::QString);
    QTest::newRow("empty string") << QVariant(QString()) << int(QMetaType::QString);
    QTest::newRow("bytes") << QVariant(QByteArray("\x00\x01\xff", 3)) << int(QMetaType::QByteArray);
    QTest::newRow("list") << QVariant(QVariantList {1, 2.5, QStringLiteral("x"), QVariant()})
                          << int(QMetaType::QVariantList);
    QTest::newRow("map") << QVariant(
        QVariantMap {{QStringLiteral("w"), 1.0}, {QStringLiteral("h"), qint64(2)}})
                         << int(QMetaType::QVariantMap);
}

// Encodes then decodes each row and checks the decoded type and, where one exists, the value.
void TestRuntime::codecRoundTrip()
{
    QFETCH(QVariant, value);
    QFETCH(int, typeId);
    const auto bytes = StandardCodec::encode(value);
    QVERIFY(bytes);
    const auto decoded = StandardCodec::decode(*bytes);
    QVERIFY(decoded);
    QCOMPARE(decoded->typeId(), typeId);
    // Map entries keep their own types, so the 1.0 width stays a double and the qint64 height
    // stays an integer inside the decoded map.
    if (typeId == QMetaType::QVariantMap) {
        const QVariantMap map = decoded->toMap();
        QCOMPARE(map.value(QStringLiteral("w")).typeId(), int(QMetaType::Double));
        QCOMPARE(map.value(QStringLiteral("h")).typeId(), int(QMetaType::LongLong));
    }
    // The null row has no value to compare; for integer rows the expected value is widened to
    // qint64 first, so the int 500 input is compared as qint64 500.
    if (typeId != QMetaType::UnknownType)
        QCOMPARE(*decoded, typeId == QMetaType::LongLong ? QVariant(value.toLongLong()) : value);
}

void TestRuntime::codecRejects()
{
    // Types the codec does not handle make encoding fail, and one such element inside a list fails
    // the whole list.
    QVERIFY(!StandardCodec::encode(QVariant(QPoint(1, 2))));
    QVERIFY(!StandardCodec::encode(QVariantList {QVariant(QRect())}));
    // Empty input and a lone byte the codec refuses must both give no value rather than a default.
    QVERIFY(!StandardCodec::decode(QByteArray()));
    QVERIFY(!StandardCodec::decode(QByteArray("\x63", 1)));
    // A list claiming more elements than bytes left, and trailing garbage after a value.
    QVERIFY(!StandardCodec::decode(QByteArray("\x07\xff\xff\xff\xff", 5)));
    QVERIFY(!StandardCodec::decode(*StandardCodec::encode(true) + 'x'));
}

// Reuses the codec rows so every type is also sent through a channel.
void TestRuntime::echoOverChannel_data()
{
    codecRoundTrip_data();
}

void TestRuntime::echoOverChannel()
{
    QFETCH(QVariant, value);
    QFETCH(int, typeId);
    Messenger messenger;
    MethodChannel platform(QStringLiteral("test/echo"), messenger.platformSide());
    platform.setMethodCallHandler([](const MethodCall &call, MethodChannel::ResultCallback reply) {
        reply(MethodResult::success(call.arguments));
    });
    MethodChannel app(QStringLiteral("test/echo"), messenger.appSide());
    // Starts true so the check below proves no reply arrived during invokeMethod itself.
    bool synchronous = true;
    const MethodResult result
        = await([&](auto cb) { app.invokeMethod(QStringLiteral("echo"), value, cb); }, &synchronous);
    QVERIFY(!synchronous);
    QVERIFY(result.isSuccess());
    // The echoed value crossed the channel's encoding, so the type seen is the decoded one, such
    // as LongLong for the int row.
    QCOMPARE(result.value.typeId(), typeId);
}

void TestRuntime::errorAndNotImplemented()
{
    Messenger messenger;
    MethodChannel platform(QStringLiteral("test/mixed"), messenger.platformSide());
    // One handler answers with an error for "fail" and with not-implemented for any other method
    // name.
    platform.setMethodCallHandler([](const MethodCall &call, MethodChannel::ResultCallback reply) {
        if (call.method == QLatin1String("fail"))
            reply(MethodResult::error(QStringLiteral("E1"), QStringLiteral("boom"), 7));
        else
            reply(MethodResult::notImplemented());
    });
    MethodChannel app(QStringLiteral("test/mixed"), messenger.appSide());
    const MethodResult failed = await([&](auto cb) { app.invokeMethod(QStringLiteral("fail"), {}, cb); });
    QVERIFY(failed.isError());
    QCOMPARE(failed.errorCode, QStringLiteral("E1"));
    QCOMPARE(failed.errorMessage, QStringLiteral("boom"));
    // The int 7 given as details comes back as qint64, as the codec widens integers.
    QCOMPARE(failed.errorDetails, QVariant(qint64(7)));
    QVERIFY(await([&](auto cb) { app.invokeMethod(QStringLiteral("other"), {}, cb); }).isNotImplemented());
}

void TestRuntime::unhandledChannelFailsAtOnce()
{
    Messenger messenger;
    // No handler is registered on this name, so the call must fail with channel-unavailable rather
    // than wait.
    MethodChannel app(QStringLiteral("corvanek_zorp/window_control"), messenger.appSide());
    const MethodResult result = await([&](auto cb) { app.invokeMethod(QStringLiteral("show"), {}, cb); });
    QVERIFY(result.isError());
    QCOMPARE(result.errorCode, QStringLiteral("channel-unavailable"));
    // The error message carries the channel name so the failing channel can be identified.
    QVERIFY(result.errorMessage.contains(QStringLiteral("corvanek_zorp/window_control")));

    // A handler removed with its channel no longer answers.
    {
        // The platform channel lives only in this block; its destruction must take its handler
        // with it.
        MethodChannel platform(QStringLiteral("test/gone"), messenger.platformSide());
        platform.setMethodCallHandler([](const MethodCall &, auto reply) { reply(MethodResult::success()); });
    }
    MethodChannel gone(QStringLiteral("test/gone"), messenger.appSide());
    QCOMPARE(await([&](auto cb) { gone.invokeMethod(QStringLiteral("x"), {}, cb); }).errorCode,
             QStringLiteral("channel-unavailable"));
}

void TestRuntime::droppedReplyStillAnswers()
{
    Messenger messenger;
    MethodChannel platform(QStringLiteral("test/drop"), messenger.platformSide());
    // The handler never calls reply, yet the caller still has to receive an error result.
    platform.setMethodCallHandler([](const MethodCall &, MethodChannel::ResultCallback) {});
    MethodChannel app(QStringLiteral("test/drop"), messenger.appSide());
    QVERIFY(await([&](auto cb) { app.invokeMethod(QStringLiteral("x"), {}, cb); }).isError());
}

void TestRuntime::eventStream()
{
    Messenger messenger;
    EventChannel producer(QStringLiteral("test/stream"), messenger.platformSide());
    std::shared_ptr<EventSink> sink;
    QVariant listenArguments;
    bool cancelled = false;
    // The listen handler keeps the sink so the test can push events later; the cancel handler only
    // records that it ran.
    producer.setStreamHandler({[&](const QVariant &args, std::shared_ptr<EventSink> s) {
                                   listenArguments = args;
                                   sink = std::move(s);
                                   return std::optional<MethodResult>();
                               },
                               [&](const QVariant &) { cancelled = true; }});
    EventChannel consumer(QStringLiteral("test/stream"), messenger.appSide());
    QVariantList events;
    bool done = false;
    consumer.listen(QStringLiteral("camera-1"),
                    {[&](const QVariant &e) { events.append(e); }, {}, [&] { done = true; }});
    // The listen request reaches the producer on a later event loop turn, so the sink is waited
    // for.
    QVERIFY(QTest::qWaitFor([&] { return bool(sink); }));
    QCOMPARE(listenArguments, QVariant(QStringLiteral("camera-1")));
    sink->success(1);
    sink->success(QByteArray("frame"));
    sink->endOfStream();
    sink->success(3); // after the end nothing more arrives
    QVERIFY(QTest::qWaitFor([&] { return done; }));
    // Only the events before endOfStream arrive, and the int 1 comes back as qint64.
    QCOMPARE(events, (QVariantList {qint64(1), QByteArray("frame")}));
    // Cancelling from the consumer side must reach the producer's cancel handler.
    consumer.cancel();
    QVERIFY(QTest::qWaitFor([&] { return cancelled; }));
}

void TestRuntime::windowCreatedHiddenWithArgument()
{
    // The plugin is one shared instance, so entry, callbacks and windows carry over between tests.
    auto &windows = MultiWindowPlugin::instance();
    windows.setAppEntry(testEntry, {});
    QString seenArgument;
    windows.setWindowCreatedCallback([&](Engine &engine) { seenArgument = engine.launchArgument(); });
    // Clears the callback on exit so later window creations do not write into this test's finished
    // local.
    const auto forget = qScopeGuard([&] { windows.setWindowCreatedCallback({}); });
    const auto controller = WindowController::create(QStringLiteral(R"({"kind":"remote_screen"})"));
    QVERIFY(controller);
    // The creation callback has already run by the time create returns, with the launch argument
    // passed through unchanged.
    QCOMPARE(seenArgument, QStringLiteral(R"({"kind":"remote_screen"})"));
    Engine *engine = windows.engine(controller->windowId());
    QVERIFY(engine);
    // A new window starts hidden until show is called.
    QVERIFY(!engine->topLevelWindow()->isVisible());
    QVERIFY(controller->show());
    QVERIFY(engine->topLevelWindow()->isVisible());
    QVERIFY(controller->hide());
    QVERIFY(!engine->topLevelWindow()->isVisible());
    QSignalSpy closed(&windows, &MultiWindowPlugin::windowClosed);
    QVERIFY(controller->close());
    // Delivers pending deferred deletions so the closed window is gone before the signal count and
    // lookup are checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(closed.size(), 1);
    QVERIFY(!windows.engine(controller->windowId()));
    // A controller whose window has closed reports failure from show.
    QVERIFY(!controller->show());
}

void TestRuntime::failingEntryCreatesNoWindow()
{
    auto &windows = MultiWindowPlugin::instance();
    windows.setAppEntry(failingEntry, {});
    // Compares counts rather than expecting zero, because windows from earlier tests may still be
    // registered.
    const int before = windows.windowIds().size();
    QVERIFY(!WindowController::create(QStringLiteral("{}")));
    QCOMPARE(windows.windowIds().size(), before);
}

void TestRuntime::interWindowCallsAreQueuedJson()
{
    auto &windows = MultiWindowPlugin::instance();
    windows.setAppEntry(testEntry, {});
    const auto a = WindowController::create(QStringLiteral("{}"));
    const auto b = WindowController::create(QStringLiteral("{}"));
    QVERIFY(a && b);
    qint64 from = -1;
    QVariant received;
    // The handler on window b receives the sender's id and answers with a map, so both directions
    // of the JSON exchange get checked.
    windows.setMethodHandler(b->windowId(), [&](qint64 sender, const MethodCall &call, auto reply) {
        from = sender;
        received = call.arguments;
        reply(MethodResult::success(
            QVariantMap {{QStringLiteral("ok"), true}, {QStringLiteral("ratio"), 0.8}}));
    });
    // Starts true so the check proves the reply was queued, not delivered inside invokeMethod.
    bool synchronous = true;
    const QVariantMap sent {
        {QStringLiteral("muted"), true},
        {QStringLiteral("width"), 500.0},
        {QStringLiteral("name"), QStringLiteral("Ana")},
        {QStringLiteral("strokes"), QVariantList {QVariantMap {{QStringLiteral("x"), 0.25}}}}};
    const MethodResult result = await(
        [&](auto cb) {
            windows.invokeMethod(a->windowId(), b->windowId(), QStringLiteral("updateState"), sent, cb);
        },
        &synchronous);
    QVERIFY(!synchronous);
    QVERIFY(result.isSuccess());
    QCOMPARE(from, a->windowId());
    // After the JSON text round-trip, 500.0 arrives as the number 500.
    const QVariantMap got = received.toMap();
    QCOMPARE(got.value(QStringLiteral("width")).toDouble(), 500.0);
    QCOMPARE(got.value(QStringLiteral("name")).toString(), QStringLiteral("Ana"));
    QCOMPARE(
        got.value(QStringLiteral("strokes")).toList().value(0).toMap().value(QStringLiteral("x")).toDouble(),
        0.25);
    // The reply also crosses as JSON; 0.8 is read back as a double.
    QCOMPARE(result.value.toMap().value(QStringLiteral("ratio")).toDouble(), 0.8);

    // A call to a window with no handler fails instead of waiting.
    QCOMPARE(await([&](auto cb) {
                 windows.invokeMethod(b->windowId(), a->windowId(), QStringLiteral("x"), {}, cb);
             }).errorCode,
             QStringLiteral("channel-unavailable"));
    // Closes both windows so they do not stay registered in the shared plugin for later tests.
    a->close();
    b->close();
}

void TestRuntime::callToUnknownWindowFails()
{
    // Sender 0 and target 9999 are used with no window created under that target id; the lookup
    // fails with unknown-window.
    const MethodResult result = await(
        [](auto cb) { MultiWindowPlugin::instance().invokeMethod(0, 9999, QStringLiteral("ping"), {}, cb); });
    QVERIFY(result.isError());
    QCOMPARE(result.errorCode, QStringLiteral("unknown-window"));
}

// Expands to main; the slot defined below still runs, since it is declared in the class.
QTEST_MAIN(TestRuntime)
void TestRuntime::texturesByIdNeverReused()
{
    // The registry tested belongs to this engine and lives as long as it does.
    Engine engine(77, QString());
    TextureRegistry &registry = engine.textures();
    QSignalSpy gone(&registry, &TextureRegistry::textureUnregistered);
    // Allocated on the heap so it can be deleted while still registered, to check the registry
    // notices its destruction.
    auto *first = new ExternalTexture;
    const qint64 firstId = registry.registerTexture(first);
    QSignalSpy frames(first, &ExternalTexture::frameAvailable);
    // One setFrame gives exactly one frameAvailable, and the 4 by 2 frame can be read back through
    // the registry by id.
    first->setFrame(QImage(4, 2, QImage::Format_RGB32));
    QCOMPARE(frames.size(), 1);
    QCOMPARE(registry.texture(firstId)->frame().size(), QSize(4, 2));
    // A texture that is destroyed leaves by itself; its id is not handed out again.
    delete first;
    // Destroying the texture alone removes it and emits textureUnregistered once.
    QCOMPARE(gone.size(), 1);
    QVERIFY(!registry.texture(firstId));
    ExternalTexture second;
    const qint64 secondId = registry.registerTexture(&second);
    // A fresh registration after a removal gets a new id, so a stale id never names another
    // texture.
    QVERIFY(secondId != firstId);
    // Explicit unregistering emits the same signal, bringing the count to 2.
    registry.unregisterTexture(secondId);
    QCOMPARE(gone.size(), 2);
    QVERIFY(!registry.texture(secondId));
}

#include "tst_runtime.moc"
