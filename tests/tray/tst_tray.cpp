// Guards the tray and the desktop notifications: one "show" per left press, the host raising, closing
// and naming the audio output, and an incoming call's notification withdrawn when the ring ends.
#include "core/services/audio_output_channel.h"
#include "core/services/desktop_notifier.h"
#include "core/services/tray_service.h"
#include "engine_host_window.h"
#include "fakes/log_capture.h"
#include "fakes/private_pulse_audio.h"
#include "features/chat/presentation/cubit/call_alerts.h"
#include "runtime/engine.h"
#include "runtime/method_channel.h"
#include "window_control/window_control_plugin.h"

#include <QAction>
#include <QAudioDevice>
#include <QDBusConnection>
#include <QMediaDevices>
#include <QMenu>
#include <QProcess>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>

using namespace vesk;

namespace {

// Ignores its engine and arguments and returns 0; it is the entry hostAnswers hands to the host
// window, whose constructor takes one.
int emptyEntry(Engine *, int, const char *const *)
{
    return 0;
}

// VESK_TEST_SOURCE_DIR is a string literal from the build, joined to the relative path at compile
// time; onlyLeftPressesShow and failuresAreLogged load this PNG as the tray icon.
const QString icon = QStringLiteral(VESK_TEST_SOURCE_DIR "/../../data/assets/images/tray_icon.png");

// A notification service on a private bus, recording what it is asked.
class FakeNotifications : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    // One Notify call as recorded: the replaces id, the icon name and the hints are not kept.
    struct Shown
    {
        QString app;
        QString summary;
        QString body;
        QStringList actions;
        int timeout = 0;
    };
    // In call order; the entry at index i was answered with id i + 101.
    QList<Shown> shown;
    // Ids from CloseNotification in arrival order, kept even when no Notify ever returned them.
    QList<uint> closed;

public Q_SLOTS:
    // Exported as a D-Bus method through ExportAllSlots on the interface named in Q_CLASSINFO,
    // with the argument order of the freedesktop Notify call; the unnamed replaces id, icon and
    // hints are accepted and dropped.
    uint Notify(const QString &app, uint, const QString &, const QString &summary, const QString &body,
                const QStringList &actions, const QVariantMap &, int timeout)
    {
        shown.append({app, summary, body, actions, timeout});
        // The id is the new count plus 100: the first notification gets 101 and the second 102,
        // the ids notificationsAndWithdrawal expects to see closed.
        return uint(shown.size() + 100);
    }
    void CloseNotification(uint id) { closed.append(id); }
};

// A session bus of the test's own, so no desktop's notifications are touched.
class PrivateBus
{
public:
    // Both named connections are dropped before the daemon is killed, so neither outlives the bus
    // it points to; a daemon that never started is left alone, and the wait for its end is bounded
    // at 3 s.
    ~PrivateBus()
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("tst_tray_client"));
        QDBusConnection::disconnectFromBus(QStringLiteral("tst_tray_service"));
        if (_daemon.state() != QProcess::NotRunning) {
            _daemon.kill();
            _daemon.waitForFinished(3000);
        }
    }
    // Runs dbus-daemon in the foreground, so the QProcess owns it, with its address printed on
    // stdout. It fails with a message when the daemon cannot start or prints nothing within 5 s,
    // and fails with the message untouched when the first line is blank.
    bool start(QString *error)
    {
        _daemon.start(
            QStringLiteral("dbus-daemon"),
            {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
        if (!_daemon.waitForStarted(5000) || !_daemon.waitForReadyRead(5000)) {
            *error = QStringLiteral("dbus-daemon cannot run here: ") + _daemon.errorString();
            return false;
        }
        // Only the first line is read: the address, with its line end trimmed.
        _address = QString::fromUtf8(_daemon.readLine()).trimmed();
        return !_address.isEmpty();
    }
    // Each name is its own client connection to the private bus; Qt hands back the open connection
    // when a name is already in use, so the service and the client use different names.
    QDBusConnection connect(const QString &name) const
    {
        return QDBusConnection::connectToBus(_address, name);
    }

private:
    // Owned here and killed in the destructor.
    QProcess _daemon;
    // Empty until start has read it.
    QString _address;
};

} // namespace

class TestTray : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void onlyLeftPressesShow();
    void failuresAreLogged();
    void hostAnswers();
    void audioOutputName();
    void notificationsAndWithdrawal();
    void fallbackWithoutAService();

private:
    // The private PulseAudio server; _pulseRuns tells audioOutputName whether a device must exist.
    fakes::PrivatePulseAudio _pulse;
    bool _pulseRuns = false;
    PrivateBus _bus;
    // Empty while the private bus is usable; otherwise the reason, and both notification tests
    // skip.
    QString _busError;
};

void TestTray::initTestCase()
{
    // The server's error text is not used: without the server audioOutputName only checks less.
    QString ignored;
    // Before anything reads the audio devices.
    _pulseRuns = _pulse.start(&ignored);
    // start can fail with no message when the address line is blank; the fallback text keeps
    // _busError non-empty so the skips still fire.
    if (!_bus.start(&_busError))
        _busError = _busError.isEmpty() ? QStringLiteral("no bus address") : _busError;
}

void TestTray::onlyLeftPressesShow()
{
    Engine engine(0, {});
    // The same channel name on the platform side: what TrayService sends on the app messenger
    // arrives here, is recorded by method name and answered with success.
    MethodChannel host(QString::fromLatin1(TrayService::kChannel), engine.platformMessenger());
    QStringList calls;
    host.setMethodCallHandler([&calls](const MethodCall &call, const MethodChannel::ResultCallback &reply) {
        calls << call.method;
        reply(MethodResult::success());
    });
    TrayService tray(engine.appMessenger());
    tray.init(icon);
    QVERIFY(tray.trayIcon());
    QCOMPARE(tray.trayIcon()->toolTip(), QStringLiteral("Corvanek Vesk"));
    QVERIFY(tray.menu());
    const QList<QAction *> actions = tray.menu()->actions();
    // Open, a separator, then quit, in that order.
    QCOMPARE(actions.size(), 3);
    QCOMPARE(actions[0]->text(), QStringLiteral("Abrir Corvanek Vesk"));
    QVERIFY(actions[1]->isSeparator());
    QCOMPARE(actions[2]->text(), QStringLiteral("Sair"));

    // Two Triggers among five reasons: only a left press asks for "show", so exactly two show
    // calls are expected and Context, DoubleClick and MiddleClick send nothing.
    for (auto reason : {QSystemTrayIcon::Trigger, QSystemTrayIcon::Context, QSystemTrayIcon::DoubleClick,
                        QSystemTrayIcon::MiddleClick, QSystemTrayIcon::Trigger})
        Q_EMIT tray.trayIcon()->activated(reason);
    // "Sair" goes last: once it arrived, every earlier call has.
    actions[2]->trigger();
    // Calls reach the handler through the event loop, so the loop is spun until quit arrives,
    // bounded at 5 s.
    QVERIFY(QTest::qWaitFor([&] { return calls.contains(QStringLiteral("quit")); }, 5000));
    // An exact list: a show sent for any of the other three reasons would add an entry and fail.
    QCOMPARE(calls, (QStringList {QStringLiteral("show"), QStringLiteral("show"), QStringLiteral("quit")}));
}

void TestTray::failuresAreLogged()
{
    fakes::LogCapture log;
    Engine engine(0, {});
    TrayService tray(engine.appMessenger());
    // An unreadable icon is logged with its path, and no menu is built.
    tray.init(QStringLiteral("/nonexistent/tray_icon.png"));
    QVERIFY(log.contains(
        QStringLiteral("TrayService.init error: cannot read the icon /nonexistent/tray_icon.png")));
    QVERIFY(!tray.menu());
    // Nobody answers the window channel here: each call is one log line, nothing else.
    tray.show();
    tray.quit();
    QVERIFY(QTest::qWaitFor([&] { return log.contains(QStringLiteral("TrayService._quit error: ")); }, 5000));
    // Counted only after quit's line, which is sent later; one show call must give exactly one log
    // line.
    QCOMPARE(log.count(QStringLiteral("TrayService._show error: ")), 1);
    // Only on a machine without a tray: a readable icon still builds the menu, and the missing
    // tray is logged instead.
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        log.clear();
        tray.init(icon);
        QVERIFY(log.contains(QStringLiteral("TrayService.init error: no system tray is available")));
        QVERIFY(tray.menu());
    }
}

void TestTray::hostAnswers()
{
    host::EngineHostWindow window(emptyEntry, {});
    // The window must be visible before the tray talks to it; the tray then uses this window's
    // engine.
    QVERIFY(window.create(QStringLiteral("Corvanek Vesk"), QPoint(10, 10), QSize(640, 480)));
    QVERIFY(QTest::qWaitFor([&] { return window.isVisible(); }, 5000));
    TrayService tray(window.engine()->appMessenger());
    fakes::LogCapture log;

    // Minimised first, so show has something to undo: it must come back unminimised and visible.
    window.showMinimized();
    QVERIFY(QTest::qWaitFor([&] { return window.isMinimized(); }, 5000));
    tray.show();
    QVERIFY(QTest::qWaitFor([&] { return !window.isMinimized() && window.isVisible(); }, 5000));

    // quit hides the window; neither call may leave a TrayService._ error line.
    tray.quit();
    QVERIFY(QTest::qWaitFor([&] { return !window.isVisible(); }, 5000));
    QVERIFY(!log.contains(QStringLiteral("TrayService._")));
}

void TestTray::audioOutputName()
{
    Engine engine(0, {});
    // The window control plugin registered on this engine is what answers the output name query.
    plugins::WindowControlPlugin::registerWith(
        PluginRegistrar(engine, QStringLiteral("WindowControlPlugin")));
    AudioOutputChannel channel(engine.appMessenger());
    // The outer optional is set once the callback ran; the inner one holds the name or nothing.
    std::optional<std::optional<QString>> answer;
    channel.getDefaultOutputDeviceName([&answer](std::optional<QString> name) { answer = name; });
    QVERIFY(QTest::qWaitFor([&] { return answer.has_value(); }, 5000));
    // The private server's null speaker when it runs, else whatever this machine has, or nothing.
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    // Both sides read the same default device: no device means no name, otherwise its description.
    if (device.isNull())
        QVERIFY(!answer->has_value());
    else
        QCOMPARE(*answer, std::optional<QString>(device.description()));
    // With the private server running a device must exist, so the no-device branch cannot pass on
    // its own.
    if (_pulseRuns)
        QVERIFY(!device.isNull());

    // Without a host the query yields nothing.
    Engine bare(0, {});
    // An engine with no plugin: the callback still arrives, with no name, instead of never.
    AudioOutputChannel unanswered(bare.appMessenger());
    answer.reset();
    unanswered.getDefaultOutputDeviceName([&answer](std::optional<QString> name) { answer = name; });
    QVERIFY(QTest::qWaitFor([&] { return answer.has_value(); }, 5000));
    QVERIFY(!answer->has_value());
}

void TestTray::notificationsAndWithdrawal()
{
    if (!_busError.isEmpty())
        QSKIP(qPrintable(QStringLiteral("no private D-Bus: ") + _busError));
    // The fake is exported at the standard path and takes the standard name on its own connection;
    // the notifier uses another one, so every call really crosses the bus.
    QDBusConnection serviceBus = _bus.connect(QStringLiteral("tst_tray_service"));
    FakeNotifications service;
    QVERIFY(serviceBus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &service,
                                      QDBusConnection::ExportAllSlots));
    QVERIFY(serviceBus.registerService(QStringLiteral("org.freedesktop.Notifications")));

    DesktopNotifier notifier(_bus.connect(QStringLiteral("tst_tray_client")));
    // The second argument names the route taken: "service" here, "log" in fallbackWithoutAService.
    QSignalSpy delivered(&notifier, &DesktopNotifier::delivered);
    // Only the notifier is given; the other two collaborators are null.
    CallAlerts alerts(nullptr, &notifier, nullptr);
    // A name that looks like markup stays in the summary, where services show plain text.
    alerts.startRinging(QStringLiteral("<b>Bia</b>"));
    QVERIFY(delivered.wait(5000));
    QCOMPARE(delivered.first().at(1).toString(), QStringLiteral("service"));
    QCOMPARE(service.shown.size(), 1);
    QCOMPARE(service.shown[0].app, QStringLiteral("Corvanek Vesk"));
    QCOMPARE(service.shown[0].summary, QStringLiteral("Chamada de <b>Bia</b>"));
    QCOMPARE(service.shown[0].body, QStringLiteral("Toque para atender no Vesk"));
    QVERIFY(service.shown[0].actions.isEmpty());
    alerts.stop();
    // stop withdraws by the id the service returned: 101 for this first notification.
    QVERIFY(QTest::qWaitFor([&] { return service.closed == QList<uint> {101}; }, 5000));

    // Withdrawn before the service even answered: closed as soon as its id comes.
    alerts.startRinging(QStringLiteral("Carla"));
    // Started and stopped with no event loop run between them, so the Notify reply with id 102 has
    // not arrived yet; the close must still follow once it does.
    alerts.stop();
    QVERIFY(QTest::qWaitFor([&] { return service.closed == QList<uint> {101, 102}; }, 5000));
}

void TestTray::fallbackWithoutAService()
{
    if (!_busError.isEmpty())
        QSKIP(qPrintable(QStringLiteral("no private D-Bus: ") + _busError));
    // Dropping the service connection takes its name off the bus, so the notifier finds no
    // service.
    QDBusConnection::disconnectFromBus(QStringLiteral("tst_tray_service"));
    fakes::LogCapture log;
    DesktopNotifier notifier(_bus.connect(QStringLiteral("tst_tray_client")));
    QSignalSpy delivered(&notifier, &DesktopNotifier::delivered);
    notifier.notify(QStringLiteral("k"), QStringLiteral("Chamada de Bia"),
                    QStringLiteral("Toque para atender no Vesk"));
    QVERIFY(delivered.wait(5000));
    // No tray shows balloons offscreen either: a log line.
    QCOMPARE(delivered.first().at(1).toString(), QStringLiteral("log"));
    QVERIFY(log.contains(QStringLiteral("Notification not shown (")));
}

QTEST_MAIN(TestTray)
#include "tst_tray.moc"
