// The cost of a call: the signed-in main window's CPU and wake-ups a second over a minute idle, a minute
// in a voice huddle of two and a minute in a direct call, on the local fakes and the fake engine, with a
// microphone of a private audio server. The other person (Bruno) and nothing else runs in a child
// process, so the figures are those of this process: the client, and the local chat service it talks to.
// Before a phase counts, the call is connected and the microphone's audio reaches the engine throughout
// it. Goals: at most 1.33 % of a core for the huddle and the call (what they cost before the microphone
// had a thread of its own), and the microphone's thread wakes no more than once a piece of audio, with
// a little slack; idle, the main thread wakes at most 5 times a second (a blinking cursor and the
// connection's keep-alive fit, an animation or a polling timer does not). What it costs is named: the
// busiest threads, and the timers and sockets that woke the main thread.
//
//   bench_call_cost [seconds per phase]   (default 60)

#include "../bench_verdict.h"
#include "fakes/demo_seed.h"
#include "fakes/private_pulse_audio.h"
#include "fakes/task_wait.h"
#include "features/call/data/audio_recorder.h"
#include "features/call/presentation/call_cubit.h"
#include "features/chat/presentation/cubit/chat_cubit.h"
#include "runtime/multi_window.h"
#include "support/call_windows/call_window_rig.h"
#include "support/demo_client.h"
#include "support/main_window_harness.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonObject>
#include <QMetaEnum>
#include <QProcess>
#include <QSocketNotifier>
#include <QTest>
#include <QTextStream>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <map>
#include <unistd.h>

using namespace vesk;
using fakes::DemoSeed;

namespace {

// Runs the event loop for `ms`, sleeping until something is due: QTest::qWait would wake the main thread
// every 10 ms to look for events, which is what a phase counts.
void sleepInEventLoop(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

constexpr double kGoalPercent = 1.33;
// A piece of audio is due, or the device has some, once a piece's time.
constexpr double kGoalCaptureWakeUps = 1.2 * 1000 / AudioRecorder::kPieceMs;
constexpr double kGoalIdleMainWakeUps = 5;
// A phase whose engine got less than this share of its time in microphone audio (16-bit mono at
// 48 kHz) did not carry the call's audio throughout.
constexpr double kLeastAudioShare = 0.8;
constexpr double kAudioBytesPerSecond = 96000;

// CPU time and context switches of this process, per thread.
struct ThreadUse
{
    QString name;
    double cpuSeconds = 0;
    qint64 wakeUps = 0;
};

std::map<QString, ThreadUse> threadUse()
{
    std::map<QString, ThreadUse> threads;
    const double ticks = double(sysconf(_SC_CLK_TCK));
    for (const QString &tid :
         QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString base = QStringLiteral("/proc/self/task/") + tid;
        QFile stat(base + QStringLiteral("/stat"));
        QFile status(base + QStringLiteral("/status"));
        if (!stat.open(QIODevice::ReadOnly) || !status.open(QIODevice::ReadOnly))
            continue;
        ThreadUse use;
        const QByteArray line = stat.readAll();
        // The name may hold blanks: the fields after it follow the last parenthesis.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 12)
            use.cpuSeconds = (fields[11].toDouble() + fields[12].toDouble()) / ticks;
        for (const QByteArray &entry : status.readAll().split('\n')) {
            if (entry.startsWith("Name:"))
                use.name = QString::fromUtf8(entry.mid(5).trimmed());
            else if (entry.startsWith("voluntary_ctxt_switches:"))
                use.wakeUps = entry.mid(24).trimmed().toLongLong();
        }
        threads[tid] = use;
    }
    return threads;
}

// What woke the main thread: the events it handled, by kind and by the class of what they went to.
class WakeCounter : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        QObject *owner = watched->parent() ? watched->parent() : watched;
        const char *kind = QMetaEnum::fromType<QEvent::Type>().valueToKey(event->type());
        ++counts[QString::fromLatin1(kind ? kind : "event") + QStringLiteral(" to ")
                 + QString::fromLatin1(watched->metaObject()->className()) + QStringLiteral(" of ")
                 + QString::fromLatin1(owner->metaObject()->className())];
        return false;
    }
    std::map<QString, qint64> counts;
};

struct Phase
{
    QString name;
    double cpuPercent = 0;
    double wakeUpsPerSecond = 0;
    double mainWakeUpsPerSecond = 0;
    // -1 when no microphone thread ran.
    double captureWakeUpsPerSecond = -1;
    QStringList costs;
};

class CallCost
{
public:
    explicit CallCost(int seconds)
        : _seconds(seconds)
    { }

    bool start(QString *why)
    {
        testing::installCallWindowRig();
        if (!harness.start()) {
            *why = QStringLiteral("the signed-in window did not start");
            return false;
        }
        MultiWindowPlugin::registerWith(
            PluginRegistrar(harness.engine(), QStringLiteral("MultiWindowPlugin")));
        _peer.setProgram(QCoreApplication::applicationFilePath());
        _peer.setArguments({QStringLiteral("--peer"), harness.service.chat().baseUrl().toString(),
                            harness.service.account().baseUrl().toString()});
        _peer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        _peer.start();
        // Bruno's client says when it is signed in.
        if (!QTest::qWaitFor([&] { return _peer.canReadLine() && _peer.readLine().startsWith("ready"); },
                             30000)) {
            *why = QStringLiteral("Bruno's client did not sign in");
            return false;
        }
        _bruno.email = QStringLiteral("bruno@vesk.local");
        _bruno.id = _bruno.email;
        _bruno.name = QStringLiteral("Bruno");
        _bruno.isOnline = true;
        return true;
    }

    // The microphone audio pushed to the engine so far, in bytes; -1 when the engine did not answer.
    qint64 pushed()
    {
        const auto result = fakes::waitTask(
            harness.scope().callBridge().sendCommand(QStringLiteral("fake.received")), 10000);
        return result && result->ok() ? result->value().value(QStringLiteral("pushed_pcm_bytes")).toInteger()
                                      : -1;
    }

    void tellPeer(const QByteArray &command)
    {
        _peer.write(command + '\n');
        _peer.waitForBytesWritten();
    }

    bool connected() const
    {
        return harness.scope().callCubit().state().session.status == CallStatus::connected;
    }

    // Runs the client for the phase's time, as it is, and counts what it used.
    Phase measure(const QString &name, bool callRuns, QString *why)
    {
        const qint64 pushedBefore = callRuns ? pushed() : 0;
        WakeCounter wakes;
        qApp->installEventFilter(&wakes);
        const auto before = threadUse();
        QElapsedTimer clock;
        clock.start();
        sleepInEventLoop(_seconds * 1000);
        const double elapsed = double(clock.nsecsElapsed()) / 1e9;
        const auto after = threadUse();
        qApp->removeEventFilter(&wakes);
        Phase phase;
        phase.name = name;
        if (callRuns) {
            const double audioSeconds = double(pushed() - pushedBefore) / kAudioBytesPerSecond;
            if (!connected() || audioSeconds < kLeastAudioShare * elapsed) {
                *why = QStringLiteral("%1: the call's audio did not flow (%2 s of audio in %3 s, %4)")
                           .arg(name)
                           .arg(audioSeconds, 0, 'f', 1)
                           .arg(elapsed, 0, 'f', 1)
                           .arg(connected() ? QStringLiteral("connected") : QStringLiteral("not connected"));
                return phase;
            }
        }
        double cpu = 0;
        qint64 wakeUps = 0;
        QList<QPair<double, QString>> busiest;
        for (const auto &[tid, use] : after) {
            const auto was = before.find(tid);
            const double threadCpu = use.cpuSeconds - (was != before.end() ? was->second.cpuSeconds : 0);
            const qint64 threadWakes = use.wakeUps - (was != before.end() ? was->second.wakeUps : 0);
            cpu += threadCpu;
            wakeUps += threadWakes;
            if (tid == QString::number(getpid()))
                phase.mainWakeUpsPerSecond = double(threadWakes) / elapsed;
            if (use.name == QLatin1String(AudioRecorder::kCaptureThreadName))
                phase.captureWakeUpsPerSecond
                    = std::max(phase.captureWakeUpsPerSecond, double(threadWakes) / elapsed);
            if (threadWakes > 0 || threadCpu > 0)
                busiest.append({threadCpu,
                                QStringLiteral("thread %1: %2 % of a core, %3 wake-ups/s")
                                    .arg(use.name)
                                    .arg(100 * threadCpu / elapsed, 0, 'f', 2)
                                    .arg(double(threadWakes) / elapsed, 0, 'f', 0)});
        }
        std::sort(busiest.begin(), busiest.end(),
                  [](const auto &a, const auto &b) { return a.first > b.first; });
        for (qsizetype i = 0; i < std::min<qsizetype>(4, busiest.size()); ++i)
            phase.costs << busiest[i].second;
        QList<QPair<qint64, QString>> woke;
        for (const auto &[what, count] : wakes.counts)
            woke.append({count, what});
        std::sort(woke.begin(), woke.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
        for (qsizetype i = 0; i < std::min<qsizetype>(5, woke.size()); ++i)
            phase.costs << QStringLiteral("main thread, %1: %2/s")
                               .arg(woke[i].second)
                               .arg(double(woke[i].first) / elapsed, 0, 'f', 1);
        phase.cpuPercent = 100 * cpu / elapsed;
        phase.wakeUpsPerSecond = double(wakeUps) / elapsed;
        return phase;
    }

    bool huddleOfTwo()
    {
        chat().toggleHuddle(DemoSeed::voiceRoomId());
        tellPeer("huddle " + DemoSeed::voiceRoomId().toUtf8());
        return QTest::qWaitFor(
            [&] { return chat().state().activeHuddleParticipantIds.size() == 2 && connected(); }, 30000);
    }

    bool huddleEnded()
    {
        chat().leaveHuddle();
        tellPeer("leave");
        return QTest::qWaitFor([&] { return !chat().state().activeHuddleChannelId && !connected(); }, 30000);
    }

    bool directCall()
    {
        // The huddle's call may still be winding down: the first try may find the client busy.
        return QTest::qWaitFor([&] { return chat().initiateDirectCall(_bruno); }, 10000)
            && QTest::qWaitFor([&] { return chat().state().activeDirectCallPeerId && connected(); }, 30000);
    }

    bool callEnded()
    {
        chat().endDirectCall();
        return QTest::qWaitFor([&] { return !chat().state().activeDirectCallPeerId; }, 10000);
    }

    ~CallCost()
    {
        _peer.closeWriteChannel();
        if (!_peer.waitForFinished(5000))
            _peer.kill();
    }

    MainWindowHarness harness;

private:
    ChatCubit &chat() const { return harness.chat(); }

    int _seconds;
    QProcess _peer;
    WorkspaceMemberEntity _bruno;
};

// Bruno, in his own process: signs in, answers every call, and joins or leaves a huddle as told on
// standard input ("huddle <room>", "leave").
int runPeer(const QString &chatUrl, const QString &accountUrl)
{
    testing::DemoClient bruno {QUrl(chatUrl), QUrl(accountUrl)};
    if (!bruno.signIn(QStringLiteral("bruno@vesk.local")))
        return 1;
    QObject::connect(&bruno.cubit, &ChatCubit::changed, &bruno.cubit, [&bruno] {
        if (bruno.state().incomingCallPeerId && !bruno.state().activeDirectCallPeerId)
            bruno.cubit.acceptDirectCall();
    });
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QTextStream in(stdin);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        const QString line = in.readLine();
        if (line.isNull())
            QCoreApplication::quit();
        else if (line.startsWith(QLatin1String("huddle ")))
            bruno.cubit.toggleHuddle(line.mid(7));
        else if (line == QLatin1String("leave"))
            bruno.cubit.leaveHuddle();
    });
    std::printf("ready\n");
    std::fflush(stdout);
    return QCoreApplication::exec();
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 4 && QByteArray(argv[1]) == "--peer") {
        QApplication app(argc, argv);
        return runPeer(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    // The audio server first: Qt reads the devices once.
    fakes::PrivatePulseAudio pulse;
    QString why;
    if (!pulse.start(&why))
        return notMeasured("bench_call_cost", qPrintable(QStringLiteral("no private audio server: ") + why));
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? QByteArray(argv[1]).toInt() : 60;
    if (seconds < 1)
        return notMeasured("bench_call_cost", "the seconds per phase must be 1 or more");
    CallCost cost(seconds);
    if (!cost.start(&why))
        return notMeasured("bench_call_cost", qPrintable(why));
    // Settled after the sign-in before the idle minute.
    sleepInEventLoop(2000);
    QList<Phase> phases;
    phases << cost.measure(QStringLiteral("idle"), false, &why);
    if (!cost.directCall())
        return notMeasured("bench_call_cost", "the direct call did not connect");
    phases << cost.measure(QStringLiteral("direct call"), true, &why);
    if (!why.isEmpty())
        return notMeasured("bench_call_cost", qPrintable(why));
    if (!cost.callEnded())
        return notMeasured("bench_call_cost", "the direct call did not end");
    if (!cost.huddleOfTwo())
        return notMeasured("bench_call_cost", "the huddle of two did not connect");
    phases << cost.measure(QStringLiteral("voice huddle of two"), true, &why);
    if (!why.isEmpty())
        return notMeasured("bench_call_cost", qPrintable(why));
    if (!cost.huddleEnded())
        return notMeasured("bench_call_cost", "the huddle did not end");

    std::printf("bench_call_cost: the signed-in window and the local service, %d s a phase\n", seconds);
    for (const Phase &phase : std::as_const(phases)) {
        const bool judged = phase.name != QLatin1String("idle");
        std::printf("%s: %.2f %% of a core (%+.2f over idle), %.0f wake-ups/s (%+.0f over idle)%s%s\n",
                    qPrintable(phase.name), phase.cpuPercent, phase.cpuPercent - phases.first().cpuPercent,
                    phase.wakeUpsPerSecond, phase.wakeUpsPerSecond - phases.first().wakeUpsPerSecond,
                    judged ? " (goal at most 1.33 %)" : "",
                    judged ? verdict(phase.cpuPercent <= kGoalPercent) : "");
        if (judged)
            std::printf("    microphone thread: %.1f wake-ups/s (goal <= %.0f)%s\n",
                        phase.captureWakeUpsPerSecond, kGoalCaptureWakeUps,
                        verdict(phase.captureWakeUpsPerSecond >= 0
                                && phase.captureWakeUpsPerSecond <= kGoalCaptureWakeUps));
        if (!judged)
            std::printf("    main thread: %.1f wake-ups/s (goal <= %.0f)%s\n", phase.mainWakeUpsPerSecond,
                        kGoalIdleMainWakeUps, verdict(phase.mainWakeUpsPerSecond <= kGoalIdleMainWakeUps));
        for (const QString &line : phase.costs)
            std::printf("    %s\n", qPrintable(line));
    }
    return benchStatus();
}
