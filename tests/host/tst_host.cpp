// Guards the host: windows with wrong defaults, the main window shown before its first frame, no app module.
#include "engine_host_window.h"
#include "project_paths.h"
#include "runtime/engine.h"
#include "runtime/method_channel.h"
#include "runtime/multi_window.h"
#include "sub_window_sizing.h"
#include "wide_to_utf8.h"

#include <QGuiApplication>
#include <QLibrary>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <limits>

using namespace vesk;
using namespace vesk::host;

namespace {

// App entry that ignores its engine and arguments and returns 0 at once, so windows and engines
// can be created without loading the app module.
int emptyEntry(Engine *, int, const char *const *)
{
    return 0;
}

// Sends `method` on the SubWindowSizing channel from the engine's app messenger, as the app side
// would, and returns the reply; if none comes within 2 s it returns an error result, so a caller's
// isSuccess() check fails instead of hanging.
MethodResult announce(Engine &engine, const QString &method, const QVariant &arguments)
{
    MethodChannel channel(SubWindowSizing::kChannelName, engine.appMessenger());
    std::optional<MethodResult> result;
    // The reply callback writes into the local optional; qWaitFor keeps the event loop running so
    // the reply can be delivered on this thread while the function waits.
    channel.invokeMethod(method, arguments, [&](const MethodResult &r) { result = r; });
    if (!QTest::qWaitFor([&] { return result.has_value(); }, 2000))
        return MethodResult::error(QStringLiteral("test"), QStringLiteral("no answer"));
    return *result;
}

// Top-left corner that centres `size` on the primary screen; for a 1920x1080 screen at the origin
// and 960x600, that is (480, 240), with odd differences rounded down by integer division.
QPoint centredOnPrimary(QSize size)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    return screen.topLeft()
        + QPoint((screen.width() - size.width()) / 2, (screen.height() - size.height()) / 2);
}

} // namespace

// Qt Test case for the host: each private slot is run as one test in declaration order after
// initTestCase, and each `_data` slot supplies the rows its namesake runs once per.
class TestHost : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void wideToUtf8Table_data();
    void wideToUtf8Table();
    void entryArgumentsSkipProgramPath();
    void secondaryWindowGetsRemoteScreenDefaults();
    void callControlAnnouncements();
    void otherKindsKeepDefaults();
    void mainWindowShownAfterFirstFrame();
    void hostWithoutAppModuleExitsOne();
    void hostStartsWithRealAppModule();
    void mainWindowKeepsTheSmallestSizeItsScreensNeed();

private:
    // Opens a secondary window through the plugin and returns its engine, or whatever the plugin
    // returns for an id it does not know.
    Engine *createSecondary();
};

// Must run before any window is created: every engine the plugin creates then uses emptyEntry, and
// each new engine is handed to SubWindowSizing so the announcement tests have a channel to talk
// to.
void TestHost::initTestCase()
{
    // The offscreen screen comes from tests/offscreen_screen.json; placements are computed from it.
    QVERIFY(QGuiApplication::primaryScreen()->geometry().width() >= 1280);
    // The plugin is a process-wide instance, so the entry and callback set here hold for every
    // later test.
    auto &windows = MultiWindowPlugin::instance();
    windows.setAppEntry(emptyEntry, {});
    windows.setWindowCreatedCallback(
        [](Engine &engine) { SubWindowSizing::instance().onSubWindowCreated(engine); });
}

void TestHost::wideToUtf8Table_data()
{
    // Rows give a UTF-16 input and the exact UTF-8 bytes expected; an empty expectation marks
    // input that must be rejected whole.
    QTest::addColumn<std::u16string>("input");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("ascii") << std::u16string(u"abc") << QByteArray("abc");
    QTest::newRow("empty") << std::u16string() << QByteArray();
    // Each accented letter takes two UTF-8 bytes, so four UTF-16 units become six bytes.
    QTest::newRow("accents") << std::u16string(u"ação") << QByteArray("a\xc3\xa7\xc3\xa3o");
    // A code point above U+FFFF is a surrogate pair in UTF-16 and four bytes in UTF-8.
    QTest::newRow("pair") << std::u16string(u"\U0001F415") << QByteArray("\xf0\x9f\x90\x95");
    // A high surrogate followed by an ordinary unit rejects the whole string, not just the bad
    // unit: the result is empty, not "ab".
    QTest::newRow("lone high") << std::u16string(u"a\xD83D"
                                                 u"b")
                               << QByteArray();
    // A low surrogate with no high surrogate before it is rejected the same way.
    QTest::newRow("lone low") << std::u16string(u"\xDC15") << QByteArray();
    // A high surrogate at the end has nothing to pair with.
    QTest::newRow("high at end") << std::u16string(u"ab\xD83D") << QByteArray();
    // 40000 units in, 32767 bytes out: conversion stops at that many units.
    QTest::newRow("over limit") << std::u16string(40000, u'x') << QByteArray(32767, 'x');
    // A pair split by the limit leaves an unpaired surrogate.
    QTest::newRow("pair cut by limit") << (std::u16string(32766, u'x') + u"\U0001F415") << QByteArray();
}

void TestHost::wideToUtf8Table()
{
    QFETCH(std::u16string, input);
    QFETCH(QByteArray, expected);
    // c_str() passes a pointer to the terminated text, so the empty row hands over a pointer to
    // just the terminator, which must not be treated like the null pointer checked next.
    QCOMPARE(QByteArray::fromStdString(wideToUtf8(input.c_str())), expected);
    // Checked on every row: a null pointer gives an empty string.
    QCOMPARE(wideToUtf8(nullptr), std::string());
}

void TestHost::entryArgumentsSkipProgramPath()
{
    // The first element is the program path and is dropped; the lone surrogate becomes an empty
    // string rather than being dropped, so later arguments keep their positions.
    const auto args = collectEntryArguments({QStringLiteral("/opt/vesk/corvanek_vesk"), QStringLiteral("a"),
                                             QStringLiteral("b"), QString(QChar(0xD800))});
    QCOMPARE(args, (std::vector<std::string> {"a", "b", ""}));
    // The app module is looked for under data/ beneath the given directory.
    QCOMPARE(resolveProjectPaths(QStringLiteral("/opt/vesk")).appModule,
             QStringLiteral("/opt/vesk/data/libapp.so"));
}

Engine *TestHost::createSecondary()
{
    // The creation arguments name the call_control kind; the window's size still comes from
    // announcements, as the next tests show.
    const qint64 id
        = MultiWindowPlugin::instance().createWindow(QStringLiteral(R"({"kind":"call_control"})"));
    return MultiWindowPlugin::instance().engine(id);
}

// Before any announcement a secondary window has the shared-screen defaults, even though it was
// created as call_control.
void TestHost::secondaryWindowGetsRemoteScreenDefaults()
{
    Engine *engine = createSecondary();
    QVERIFY(engine);
    QWidget *window = engine->topLevelWindow();
    QCOMPARE(window->windowTitle(), QStringLiteral("Tela compartilhada - Vesk"));
    QCOMPARE(window->size(), QSize(960, 600));
    QCOMPARE(window->pos(), centredOnPrimary(QSize(960, 600)));
    // Creation leaves the window hidden.
    QVERIFY(!window->isVisible());
    // Closed so the next test starts without it.
    window->close();
}

void TestHost::callControlAnnouncements()
{
    Engine *engine = createSecondary();
    QWidget *window = engine->topLevelWindow();
    // Saved to prove later re-sizes keep the top-left corner where it is.
    const QPoint centred = window->pos();
    const QString kind = QStringLiteral("kind");

    // Fractional sizes are truncated, not rounded: 500.9 x 300.2 becomes 500 x 300, and the
    // call_control kind has no title.
    QVERIFY(announce(*engine, QStringLiteral("announceKind"),
                     QVariantMap {{kind, QStringLiteral("call_control")},
                                  {QStringLiteral("width"), 500.9},
                                  {QStringLiteral("height"), 300.2}})
                .isSuccess());
    QCOMPARE(window->windowTitle(), QString());
    QCOMPARE(window->size(), QSize(500, 300));
    QCOMPARE(window->pos(), centred);

    // Integers, a lone dimension, NaN and infinity keep the announced size.
    const QVariantList keep {
        QVariantMap {{kind, QStringLiteral("call_control")},
                     {QStringLiteral("width"), 700},
                     {QStringLiteral("height"), 400}},
        QVariantMap {{kind, QStringLiteral("call_control")}, {QStringLiteral("width"), 800.0}},
        QVariantMap {{QStringLiteral("width"), std::numeric_limits<double>::quiet_NaN()},
                     {QStringLiteral("height"), 400.0}},
        QVariantMap {{QStringLiteral("width"), std::numeric_limits<double>::infinity()},
                     {QStringLiteral("height"), 400.0}},
        QStringLiteral("not a map")};
    // Each of these is answered with success yet leaves the size set by the first announcement.
    for (const QVariant &args : keep) {
        QVERIFY(announce(*engine, QStringLiteral("announceKind"), args).isSuccess());
        QCOMPARE(window->size(), QSize(500, 300));
    }

    // Another method changes nothing.
    QVERIFY(announce(*engine, QStringLiteral("resize"), QVariantMap {{kind, QStringLiteral("remote_screen")}})
                .isNotImplemented());
    // An unknown method answers not-implemented and the size stays.
    QCOMPARE(window->size(), QSize(500, 300));

    // Another kind re-titles and re-sizes without moving the corner.
    QVERIFY(announce(*engine, QStringLiteral("announceKind"),
                     QVariantMap {{kind, QStringLiteral("presenter_overlay")}})
                .isSuccess());
    // Title and 960x600 come back, but the position stays at the corner saved earlier, so the
    // larger window is no longer centred.
    QCOMPARE(window->windowTitle(), QStringLiteral("Tela compartilhada - Vesk"));
    QCOMPARE(window->size(), QSize(960, 600));
    QCOMPARE(window->pos(), centred);
    window->close();

    // A new window announcing call_control with no dimensions gets that kind's own default size.
    Engine *fresh = createSecondary();
    QVERIFY(
        announce(*fresh, QStringLiteral("announceKind"), QVariantMap {{kind, QStringLiteral("call_control")}})
            .isSuccess());
    QCOMPARE(fresh->topLevelWindow()->size(), QSize(420, 260));
    fresh->topLevelWindow()->close();
}

// Dimensions and a display id sent with presenter_overlay are ignored: the window keeps the
// shared-screen title and size.
void TestHost::otherKindsKeepDefaults()
{
    Engine *engine = createSecondary();
    QVERIFY(announce(*engine, QStringLiteral("announceKind"),
                     QVariantMap {{QStringLiteral("kind"), QStringLiteral("presenter_overlay")},
                                  {QStringLiteral("displayId"), 2},
                                  {QStringLiteral("width"), 300.0},
                                  {QStringLiteral("height"), 200.0}})
                .isSuccess());
    QCOMPARE(engine->topLevelWindow()->windowTitle(), QStringLiteral("Tela compartilhada - Vesk"));
    QCOMPARE(engine->topLevelWindow()->size(), QSize(960, 600));
    engine->topLevelWindow()->close();
}

void TestHost::mainWindowShownAfterFirstFrame()
{
    // Built directly rather than through the plugin, with the entry that does nothing.
    EngineHostWindow window(emptyEntry, {});
    QVERIFY(window.create(QStringLiteral("Corvanek Vesk"), QPoint(10, 10), QSize(1280, 720)));
    // create() succeeds but leaves the window hidden; it is shown only once the engine has
    // produced its first frame, which may take up to 20 s here.
    QVERIFY(!window.isVisible());
    QVERIFY(QTest::qWaitFor([&] { return window.isVisible(); }, 20000));
    QCOMPARE(window.size(), QSize(1280, 720));
    QCOMPARE(window.windowTitle(), QStringLiteral("Corvanek Vesk"));
    // The main window's engine has id 0 and is registered with the plugin under that id.
    QCOMPARE(window.engine()->windowId(), 0);
    QVERIFY(MultiWindowPlugin::instance().engine(0));
}

void TestHost::hostWithoutAppModuleExitsOne()
{
    // A temporary directory holding only the host binary and its runtime library, with no
    // data/libapp.so beside them.
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("corvanek_vesk"));
    QVERIFY(QFile::copy(QStringLiteral(VESK_BIN_DIR "/corvanek_vesk"), program));
    // The owner execute bit is added so the copied binary can be started.
    QVERIFY(QFile::setPermissions(program, QFile::permissions(program) | QFile::ExeOwner));
    QVERIFY(QFile::copy(QStringLiteral(VESK_BIN_DIR "/libvesk_runtime.so"),
                        dir.filePath(QStringLiteral("libvesk_runtime.so"))));
    QProcess host;
    host.start(program, {});
    QVERIFY(host.waitForFinished(20000));
    // Without the module the host exits with code 1 and says why on standard error.
    QCOMPARE(host.exitCode(), 1);
    QVERIFY(host.readAllStandardError().contains("cannot load the app module"));
}

void TestHost::hostStartsWithRealAppModule()
{
    QTemporaryDir home;
    QProcess host;
    auto env = QProcessEnvironment::systemEnvironment();
    // The probe variable makes the host print "first-frame" on standard output and exit 0 once it
    // gets there.
    env.insert(QStringLiteral("VESK_STARTUP_PROBE"), QStringLiteral("1"));
    // HOME points at an empty temporary directory, so the host starts from no saved state.
    env.insert(QStringLiteral("HOME"), home.path());
    host.setProcessEnvironment(env);
    host.start(QStringLiteral(VESK_BIN_DIR "/corvanek_vesk"), {QStringLiteral("a"), QStringLiteral("b")});
    QVERIFY(host.waitForFinished(30000));
    QCOMPARE(host.exitCode(), 0);
    QVERIFY(host.readAllStandardOutput().contains("first-frame"));
}

void TestHost::mainWindowKeepsTheSmallestSizeItsScreensNeed()
{
    // QLibrary adds the platform's suffix to the path; the error string is printed if loading
    // fails.
    QLibrary module(QStringLiteral(VESK_BIN_DIR "/data/libapp"));
    QVERIFY2(module.load(), qPrintable(module.errorString()));
    // The real app's entry point, found by its exported symbol; null if the module lacks it.
    const auto entry = reinterpret_cast<AppEntryFunction>(module.resolve(kAppEntrySymbol));
    QVERIFY(entry);
    EngineHostWindow window(entry, {});
    QVERIFY(window.create(QStringLiteral("Corvanek Vesk"), QPoint(10, 10), QSize(1280, 720)));
    QVERIFY(QTest::qWaitFor([&] { return window.isVisible(); }, 5000));
    // Declared to the window manager, which then shrinks the window no further: the narrow layout
    // from 360 px wide, and room for its screens' controls below one another.
    const QSize smallest(360, 600);
    // QTRY_COMPARE polls until the app's layout has declared its minimum to the native window.
    QTRY_COMPARE(window.windowHandle()->minimumSize(), smallest);
    // A request below the minimum ends at the minimum, not at 100x100.
    window.resize(100, 100);
    QTRY_COMPARE(window.size(), smallest);
    window.close();
}

// Supplies main(), which creates the application object before running the slots.
QTEST_MAIN(TestHost)
#include "tst_host.moc"
