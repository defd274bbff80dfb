// The app module as the host runs it: the real libapp.so is loaded and its exported entry point run
// for the main window and for secondary windows made by the multi-window plug-in.

#include "core/cubit.h"
#include "core/preferences_store.h"
#include "corvanek_zorp_app.h"
#include "features/family/data/family_local_data_source.h"
#include "features/family/data/family_repository_impl.h"
#include "runtime/engine.h"
#include "runtime/multi_window.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QLocale>
#include <QProcess>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

using namespace vesk;

namespace {

// Keeps only the nine Unix owner, group and other bits, so a comparison is not affected by Qt's
// extra flags for the current user.
constexpr auto kModeMask = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
    | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
    | QFileDevice::WriteOther | QFileDevice::ExeOther;

// Returns the placeholder text "<missing>" when the file cannot be opened, so an absent log fails
// any content comparison and the failure message says so instead of showing an empty string.
QString readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QStringLiteral("<missing>");
}

// A holder that notes, when it is closed, whether the screens were already gone.
class ProbeCubit : public Cubit<int>
{
public:
    // The QPointer turns null by itself once the home widget is deleted; the bool is held by
    // reference, so the caller's variable must outlive this holder.
    ProbeCubit(QPointer<QWidget> home, bool &homeGoneAtClose)
        : Cubit(0)
        , _home(std::move(home))
        , _homeGoneAtClose(homeGoneAtClose)
    { }
    void close() override
    {
        // Sampled before the base class closes, so the flag shows whether the screens were already
        // destroyed when the root began closing its holders.
        _homeGoneAtClose = _home.isNull();
        Cubit::close();
    }

private:
    QPointer<QWidget> _home;
    bool &_homeGoneAtClose;
};

// Every message that reaches recordingHandler, in order of arrival;
// hookIsInstalledOnceAndForwardsAbsentText clears it and counts what a single log call produces.
QList<std::pair<QtMsgType, QString>> forwarded;
// The handler that was installed before recordingHandler; recordingHandler forwards to it, and
// cleanupTestCase puts it back.
QtMessageHandler testHandler = nullptr;

// Records first, then passes the message on to the earlier handler, so QTest's own handling, such
// as ignoreMessage, still sees each message.
void recordingHandler(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    forwarded.append({type, text});
    if (testHandler)
        testHandler(type, context, text);
}

} // namespace

// Qt Test runs the private slots in declaration order; the tray, hook and secondary-window slots
// rely on the main window and _mainEngine created by mainWindowStartsAFreshLogAndShowsTheRoot.
class TestApp : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void mainWindowStartsAFreshLogAndShowsTheRoot();
    void trayIsSetUpOnceTheWindowIsDrawn();
    void qtOwnTextsArePortuguese();
    void secondaryKindsAppendAndCloseTheirWindow_data();
    void secondaryKindsAppendAndCloseTheirWindow();
    void otherArgumentsStartAnotherMainApplication_data();
    void otherArgumentsStartAnotherMainApplication();
    void hookIsInstalledOnceAndForwardsAbsentText();
    void programStartsOffscreenAndWritesTheLog();
    void rootRemovesScreensBeforeClosingHolders();

private:
    // Resolves under the XDG_DATA_HOME that initTestCase points at _home/data, which is where the
    // module writes its log.
    QString logsDir() const { return _home.filePath(QStringLiteral("data/Corvanek/Vesk/logs")); }
    QString currentLog() const { return logsDir() + QStringLiteral("/call_engine.log"); }
    QString previousLog() const { return logsDir() + QStringLiteral("/call_engine.previous.log"); }

    QTemporaryDir _home;
    // Given without a file suffix; QLibrary adds the platform's suffix when it loads.
    QLibrary _module {QStringLiteral(VESK_BIN_DIR "/data/libapp")};
    // Resolved once in initTestCase; the multi-window plug-in gets the same pointer, so main and
    // secondary windows run one entry.
    AppEntryFunction _entry = nullptr;
    std::unique_ptr<QWidget> _mainWindow;
    // Set when the main window is built; the view's child widgets and the tray object are looked
    // up through it.
    Engine *_mainEngine = nullptr;
};

void TestApp::initTestCase()
{
    QVERIFY(_home.isValid());
    qputenv("XDG_DATA_HOME", QFile::encodeName(_home.filePath(QStringLiteral("data"))));
    // The previous run left a log behind.
    QVERIFY(QDir().mkpath(logsDir()));
    // Seeds a log from an earlier run, so the first entry call has something to rotate into the
    // previous log.
    QFile old(currentLog());
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("2026-01-01T00:00:00.000 old run\n");
    old.close();

    // Stands before the app module's hook, as Qt's default handler would.
    testHandler = qInstallMessageHandler(recordingHandler);
    // Loads only after recordingHandler is in place, so the module's hook finds recordingHandler
    // as the handler to pass messages on to.
    QVERIFY2(_module.load(), qPrintable(_module.errorString()));
    _entry = reinterpret_cast<AppEntryFunction>(_module.resolve(kAppEntrySymbol));
    QVERIFY(_entry);
    // Gives the plug-in the entry point, so createWindow can run the same app code for each
    // secondary window it makes.
    MultiWindowPlugin::instance().setAppEntry(_entry, {});
}

void TestApp::cleanupTestCase()
{
    // The main window, and with it the engine's view, is destroyed while recordingHandler is still
    // installed; the earlier handler is put back only afterwards.
    _mainWindow.reset();
    qInstallMessageHandler(testHandler);
}

void TestApp::mainWindowStartsAFreshLogAndShowsTheRoot()
{
    // Built like the host's main window: the engine's view inside a titled top-level window.
    _mainWindow = std::make_unique<QWidget>();
    _mainWindow->setWindowTitle(QStringLiteral("host title"));
    // Window id 0 marks the main window; the log lines checked below carry "window 0".
    _mainEngine = new Engine(0, QString(), _mainWindow.get());
    auto *layout = new QVBoxLayout(_mainWindow.get());
    layout->addWidget(_mainEngine->view());
    // Registered before the entry runs, as in the host, so the app code can reach the multi_window
    // channel during start-up.
    MultiWindowPlugin::registerWith(PluginRegistrar(*_mainEngine, QStringLiteral("multi_window")));

    // No command-line arguments are passed; 0 means the entry started the app.
    QCOMPARE(_entry(_mainEngine, 0, nullptr), 0);

    // Rotation moves the earlier log byte for byte into the previous log.
    QCOMPARE(readText(previousLog()), QStringLiteral("2026-01-01T00:00:00.000 old run\n"));
    const QString log = readText(currentLog());
    QVERIFY2(!log.contains(QStringLiteral("old run")), qPrintable(log));
    QVERIFY2(log.contains(QStringLiteral(" [DEBUG] >>> [AppEntry] window 0: starting Corvanek Vesk 0.")),
             qPrintable(log));
    // The log is readable and writable by its owner only (mode 600), and the folder below is 700.
    QCOMPARE(QFile::permissions(currentLog()) & kModeMask, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QCOMPARE(QFile::permissions(logsDir()) & kModeMask,
             QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // The entry replaces the title the host set.
    QCOMPARE(_mainWindow->windowTitle(), QStringLiteral("Corvanek Vesk"));
    QWidget *home = _mainEngine->view()->findChild<QWidget *>(QStringLiteral("home"));
    QVERIFY(home);
    // The home page is the sign-in gate, which starts with the splash.
    QWidget *gate = home->findChild<QWidget *>(QStringLiteral("authGate"));
    QVERIFY(gate);
    QVERIFY(gate->findChild<QWidget *>(QStringLiteral("splash")));
    // Both the view and the process default locale are switched to Brazilian Portuguese.
    QCOMPARE(_mainEngine->view()->locale(), QLocale(QLocale::Portuguese, QLocale::Brazil));
    QCOMPARE(QLocale().name(), QStringLiteral("pt_BR"));
    // Dark: the page is darker than its text.
    const QPalette palette = home->palette();
    // Lightness is measured on Qt's 0 to 255 scale; a window below 60 and text above 200 means a
    // dark theme.
    QVERIFY(palette.color(QPalette::Window).lightness() < 60);
    QVERIFY(palette.color(QPalette::WindowText).lightness() > 200);
    // The preferences store sits in the same private application-data folder.
    QCOMPARE(QCoreApplication::organizationName(), QStringLiteral("Corvanek"));
    QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Vesk"));
}

void TestApp::trayIsSetUpOnceTheWindowIsDrawn()
{
    // The module's own copy of the class: found by its name, not cast to the test's copy.
    QObject *tray = nullptr;
    for (QObject *child : _mainEngine->children()) {
        if (QByteArray(child->metaObject()->className()) == "vesk::TrayService")
            tray = child;
    }
    QVERIFY(tray);
    // Reading the tray's icon wakes Qt's image plug-ins: the window's first frame does not wait for it.
    QVERIFY(!tray->findChild<QSystemTrayIcon *>());
    // Asking for a frame is what lets the tray build its icon; QTRY polls for up to 20 seconds
    // while the event loop runs.
    _mainEngine->scheduleFrame();
    QTRY_VERIFY_WITH_TIMEOUT(tray->findChild<QSystemTrayIcon *>(), 20000);
}

void TestApp::qtOwnTextsArePortuguese()
{
    // Fails when qtbase_pt_BR.qm (Debian's qt6-translations-l10n) is missing or not loaded.
    QDialogButtonBox box(QDialogButtonBox::Cancel | QDialogButtonBox::Yes | QDialogButtonBox::Close);
    // These texts come from Qt's own translation catalogue; "&Sim" keeps the ampersand that marks
    // the keyboard shortcut.
    QCOMPARE(box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Cancelar"));
    QCOMPARE(box.button(QDialogButtonBox::Yes)->text(), QStringLiteral("&Sim"));
    QCOMPARE(box.button(QDialogButtonBox::Close)->text(), QStringLiteral("Fechar"));
}

void TestApp::secondaryKindsAppendAndCloseTheirWindow_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("logged");
    // Every row names a secondary kind whose other fields cannot be used; the window is refused,
    // and the reason is logged.
    QTest::newRow("call control without a snapshot")
        << QStringLiteral(R"({"kind":"call_control","mainWindowId":"1"})")
        << QStringLiteral("call-control launch argument unusable");
    // The main window id is only accepted as text; the number 1 makes the argument unusable even
    // when a snapshot is present.
    QTest::newRow("call control with a numeric window id")
        << QStringLiteral(R"({"kind":"call_control","mainWindowId":1,"initialState":{}})")
        << QStringLiteral("call-control launch argument unusable");
    QTest::newRow("remote screen without a port") << QStringLiteral(R"({"kind":"remote_screen"})")
                                                  << QStringLiteral("remote-screen launch argument unusable");
    QTest::newRow("remote screen with a fractional port")
        << QStringLiteral(R"({"kind":"remote_screen","port":40123.5})")
        << QStringLiteral("remote-screen launch argument unusable");
    // 70000 is above 65535, the largest TCP port.
    QTest::newRow("remote screen with a port out of range")
        << QStringLiteral(R"({"kind":"remote_screen","port":70000})")
        << QStringLiteral("remote-screen launch argument unusable");
    QTest::newRow("remote screen with a text port")
        << QStringLiteral(R"({"kind":"remote_screen","port":"40123"})")
        << QStringLiteral("remote-screen launch argument unusable");
}

void TestApp::secondaryKindsAppendAndCloseTheirWindow()
{
    QFETCH(QString, argument);
    QFETCH(QString, logged);
    // Both logs are captured first, so the test can prove that a secondary window only appends and
    // never rotates.
    const QString before = readText(currentLog());
    const QString previousBefore = readText(previousLog());
    const QList<qint64> windowsBefore = MultiWindowPlugin::instance().windowIds();

    // -1 means no window was kept.
    QCOMPARE(MultiWindowPlugin::instance().createWindow(argument), qint64(-1));

    const QString after = readText(currentLog());
    QVERIFY2(after.startsWith(before), "the secondary window emptied the log");
    QVERIFY2(after.mid(before.size()).contains(logged), qPrintable(after));
    // A secondary kind does not restart the app, so no start-up line is added.
    QVERIFY(!after.mid(before.size()).contains(QStringLiteral("starting Corvanek Vesk")));
    QCOMPARE(readText(previousLog()), previousBefore);
    // The window list is unchanged, so the refused window was also closed.
    QCOMPARE(MultiWindowPlugin::instance().windowIds(), windowsBefore);
}

void TestApp::otherArgumentsStartAnotherMainApplication_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("logged");
    // Plain text and JSON arrays are not objects; like an unknown or absent kind, they fall back
    // to a full main application.
    QTest::newRow("not json") << QStringLiteral("call_control") << QStringLiteral("not a JSON object");
    QTest::newRow("json list") << QStringLiteral(R"(["call_control"])")
                               << QStringLiteral("not a JSON object");
    QTest::newRow("unknown kind") << QStringLiteral(R"({"kind":"settings"})")
                                  << QStringLiteral("none of the secondary");
    QTest::newRow("no kind") << QStringLiteral(R"({"mainWindowId":"0"})")
                             << QStringLiteral("none of the secondary");
    QTest::newRow("kind not a text") << QStringLiteral(R"({"kind":7})")
                                     << QStringLiteral("none of the secondary");
}

void TestApp::otherArgumentsStartAnotherMainApplication()
{
    QFETCH(QString, argument);
    QFETCH(QString, logged);
    const QString before = readText(currentLog());
    const qint64 id = MultiWindowPlugin::instance().createWindow(argument);
    // The main window took id 0, so a new window has a positive id.
    QVERIFY(id > 0);
    Engine *engine = MultiWindowPlugin::instance().engine(id);
    QVERIFY(engine);
    QVERIFY(engine->view()->findChild<QWidget *>(QStringLiteral("home")));

    const QString after = readText(currentLog());
    QVERIFY2(after.startsWith(before), "another main application emptied the log");
    const QString added = after.mid(before.size());
    QVERIFY2(added.contains(logged), qPrintable(added));
    // The start-up line carries the new window's id, which shows the entry ran for this window and
    // not for window 0.
    QVERIFY2(added.contains(QStringLiteral("window %1: starting Corvanek Vesk").arg(id)), qPrintable(added));
    // Closing it keeps the window list stable for the rows that follow.
    QVERIFY(MultiWindowPlugin::instance().close(id));
}

void TestApp::hookIsInstalledOnceAndForwardsAbsentText()
{
    // Several windows have run the entry by now; a line must still reach the log exactly once.
    forwarded.clear();
    const QString before = readText(currentLog());
    qInfo("marker line %d", 1);
    // A debug message whose text is a null QString; the checks below show it reaches the handlers
    // but adds no line to the log.
    qt_message_output(QtDebugMsg, QMessageLogContext(), QString());

    const QString added = readText(currentLog()).mid(before.size());
    QCOMPARE(added.count(QStringLiteral("[DEBUG] marker line 1\n")), 1);
    // One newline in the new text means the null message wrote nothing.
    QCOMPARE(added.count(QLatin1Char('\n')), 1);
    // Two entries, one per call, show that each message reached recordingHandler exactly once,
    // even though several windows ran the entry.
    QCOMPARE(forwarded.size(), 2);
    QCOMPARE(forwarded.at(0).second, QStringLiteral("marker line 1"));
    // The null text is passed on as null, not turned into an empty string.
    QVERIFY(forwarded.at(1).second.isNull());
}

void TestApp::programStartsOffscreenAndWritesTheLog()
{
    // A separate temporary home, so the child process starts with no log from an earlier run.
    QTemporaryDir home;
    QProcess program;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VESK_STARTUP_PROBE"), QStringLiteral("1"));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("share")));
    // The offscreen platform lets the program draw its first frame without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(VESK_BIN_DIR "/corvanek_vesk"));
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QVERIFY(program.readAllStandardOutput().contains("first-frame"));

    const QString log = readText(home.filePath(QStringLiteral("share/Corvanek/Vesk/logs/call_engine.log")));
    QVERIFY2(log.contains(QStringLiteral("[DEBUG] >>> [AppEntry] window 0: starting Corvanek Vesk")),
             qPrintable(log));
    // With a fresh home there was nothing to rotate, so no previous log exists.
    QVERIFY(
        !QFile::exists(home.filePath(QStringLiteral("share/Corvanek/Vesk/logs/call_engine.previous.log"))));
}

void TestApp::rootRemovesScreensBeforeClosingHolders()
{
    // The view sits in its window and outlives the engine, as in the host's main window.
    QWidget window;
    // The engine has no parent; the layout takes the view into the window, so the view remains
    // after the engine is deleted.
    auto *engine = new Engine(99, QString());
    (new QVBoxLayout(&window))->addWidget(engine->view());
    auto preferences = PreferencesStore::inMemory();
    auto familyStore = std::make_unique<FamilyLocalDataSource>(*preferences);
    auto familyRepository = std::make_unique<FamilyRepositoryImpl>(*familyStore);
    // The family store and repository hold references to objects that are then moved into the
    // root; moving a unique_ptr does not move the object it points to, so those references remain
    // valid.
    auto *root = new CorvanekZorpApp(*engine, std::move(preferences), std::move(familyStore),
                                     std::move(familyRepository));
    bool homeGoneAtClose = false;
    QPointer<QWidget> home = root->home();
    QVERIFY(home);
    // The holder registered here notes at close time whether the home screen was already
    // destroyed.
    root->scope().provide<ProbeCubit>([&] { return std::make_unique<ProbeCubit>(home, homeGoneAtClose); });
    QPointer<CorvanekZorpApp> alive(root);
    // The root is never deleted directly; deleting its engine must bring it down, which the
    // QPointer below confirms.
    delete engine;
    QVERIFY(!alive);
    // True only if the screens were removed before this holder was closed.
    QVERIFY(homeGoneAtClose);
    QVERIFY(!home);
}

QTEST_MAIN(TestApp)
#include "tst_app.moc"
