// Guards the microphone stream: a double start, a lost stop, muted audio pushed, a silent device left
// silent, one capture shared by a call and a huddle recording, a microphone whose clock drifts, a
// suspended microphone that must hold neither the window nor a recording's time nor the engine's input,
// and a program that quits while the audio server holds its microphone's open.
#include "core/preferences_store.h"
#include "engine/call_bridge.h"
#include "fakes/fake_engine_environment.h"
#include "fakes/log_capture.h"
#include "fakes/private_pulse_audio.h"
#include "fakes/task_wait.h"
#include "fakes/window_pulse.h"
#include "features/call/data/audio_recorder.h"
#include "features/call/data/call_repository_impl.h"
#include "features/call/presentation/call_cubit.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <thread>
#include <unistd.h>

using namespace vesk;
using vesk::fakes::LogCapture;
using vesk::fakes::passTimersOf;
using vesk::fakes::waitTask;
using vesk::fakes::waitVoidTask;
using vesk::fakes::WindowPulse;

namespace {

// The main window's call stack on the fake engine, with a watchdog that looks every 100 ms and
// accepts 300 ms of silence.
struct MicStack
{
    MicStack()
        : bridge([] {
            CallBridge::Options options;
            options.executableDir = QStringLiteral(VESK_BIN_DIR);
            options.environment = vesk::fakes::fakeEngineEnvironment();
            return options;
        }())
        , repository(bridge)
        , preferences(PreferencesStore::inMemory())
        , cubit(repository, *preferences, CallCubit::MicTimings {100, 300})
        , chunks(&cubit, &CallCubit::onMicPcmChunk)
    { }

    bool waitChunks(int more)
    {
        const qsizetype target = chunks.count() + more;
        return QTest::qWaitFor([&] { return chunks.count() >= target; }, 5000);
    }

    // PCM pushes the engine has read; a round trip first, so every earlier push has arrived.
    qint64 pushedToEngine() { return fromEngine(QStringLiteral("pushed_pcm")); }
    // The most audio, in bytes, that one push so far carried.
    qint64 largestPushToEngine() { return fromEngine(QStringLiteral("largest_pcm_push")); }

    qint64 fromEngine(const QString &key)
    {
        const auto result = waitTask(bridge.sendCommand(QStringLiteral("fake.received")));
        return result && result->ok() ? result->value().value(key).toInteger() : -1;
    }

    // A second recorder on the microphone takes `count` chunks: the audio server kept delivering
    // meanwhile, so a stream of ours left open would have had its share by then.
    bool audioKeptFlowing(int count)
    {
        const std::optional<AudioInputDevice> microphone = device(QStringLiteral("vesk_mic_a"));
        AudioRecorder witness;
        QSignalSpy taken(&witness, &AudioRecorder::pcmChunk);
        QString error;
        if (!microphone || !witness.start(microphone->id, &error)) {
            qWarning("the witness recorder could not start: %s", qPrintable(error));
            return false;
        }
        const bool flowed = QTest::qWaitFor([&] { return taken.count() >= count; }, 5000);
        witness.stop();
        return flowed;
    }

    std::optional<AudioInputDevice> device(const QString &idPart)
    {
        for (const AudioInputDevice &candidate : cubit.listInputDevices()) {
            if (candidate.id.contains(idPart))
                return candidate;
        }
        return std::nullopt;
    }

    CallBridge bridge;
    CallRepositoryImpl repository;
    std::unique_ptr<PreferencesStore> preferences;
    CallCubit cubit;
    QSignalSpy chunks;
};

// Feeds a pipe microphone (16-bit mono, 48 kHz) at `pace` times real time, as a microphone whose clock
// runs that much fast or slow would deliver.
class PacedPipeWriter
{
public:
    PacedPipeWriter(const QString &path, double pace)
        : _pace(pace)
        // Without waiting: the server holds the pipe open for reading already.
        , _fd(::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC))
    {
        _clock.start();
        _timer.setInterval(10);
        QObject::connect(&_timer, &QTimer::timeout, [this] { topUp(); });
        _timer.start();
    }
    ~PacedPipeWriter()
    {
        if (_fd >= 0)
            ::close(_fd);
    }
    PacedPipeWriter(const PacedPipeWriter &) = delete;
    PacedPipeWriter &operator=(const PacedPipeWriter &) = delete;

    bool isOpen() const { return _fd >= 0; }
    // Writes what is due now; whether the pipe took all of it. What it leaves is written later, so a
    // late timer or a busy audio server only delays the audio: the microphone keeps its pace.
    bool topUp()
    {
        const qint64 due = dueBytes();
        if (_fd < 0 || due <= _written)
            return _fd >= 0;
        // A quiet constant level, one sample after another.
        const QByteArray samples = QByteArray::fromRawData("\x00\x04", 2).repeated((due - _written) / 2);
        const ssize_t written = ::write(_fd, samples.constData(), size_t(samples.size()));
        if (written > 0)
            _written += written;
        return written == samples.size();
    }

private:
    static constexpr double kRate = 48000;

    // Whole samples of two bytes.
    qint64 dueBytes() const { return 2 * qint64(double(_clock.nsecsElapsed()) / 1e9 * _pace * kRate); }

    double _pace;
    int _fd;
    QElapsedTimer _clock;
    QTimer _timer;
    qint64 _written = 0;
};

// A microphone speaking in real time through a pipe, at a constant level that is never silence, from a
// thread of its own, so a held window's thread never silences it. What the pipe cannot take is dropped,
// as a live microphone does not wait; the pipe holds one page (a few ms), so little waits in it.
class LiveMicrophone
{
public:
    explicit LiveMicrophone(const QString &path)
        : _fd(::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC))
    {
        if (_fd < 0)
            return;
        (void)::fcntl(_fd, F_SETPIPE_SZ, 4096);
        _thread = std::thread([this] { speak(); });
    }
    ~LiveMicrophone()
    {
        _done = true;
        if (_thread.joinable())
            _thread.join();
        if (_fd >= 0)
            ::close(_fd);
    }
    LiveMicrophone(const LiveMicrophone &) = delete;
    LiveMicrophone &operator=(const LiveMicrophone &) = delete;

    bool isOpen() const { return _fd >= 0; }

private:
    void speak()
    {
        const auto start = std::chrono::steady_clock::now();
        qint64 written = 0;
        const QByteArray level = QByteArray::fromRawData("\x00\x04", 2).repeated(4800);
        while (!_done) {
            const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(
                std::chrono::steady_clock::now() - start);
            const qint64 due = 2 * (elapsed.count() * 48 / 1000);
            while (written < due) {
                const qint64 size = std::min<qint64>(due - written, level.size());
                const ssize_t taken = ::write(_fd, level.constData(), size_t(size));
                // A full pipe: the microphone goes on without waiting.
                written += taken > 0 ? taken : due - written;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    int _fd;
    std::atomic<bool> _done {false};
    std::thread _thread;
};

// A microphone of the private audio server speaking live through a pipe, chosen on a call stack: the
// microphone a suspension silences.
struct LiveMicStack
{
    explicit LiveMicStack(vesk::fakes::PrivatePulseAudio &pulse)
        : source {pulse, pulse.addPipeMicrophone(kName, dir.filePath(QStringLiteral("microphone")))}
        , voice(dir.filePath(QStringLiteral("microphone")))
    { }

    // Whether the microphone is there, speaking, and chosen.
    bool ready()
    {
        return dir.isValid() && source.module && voice.isOpen()
            && QTest::qWaitFor([&] { return stack.device(kName).has_value(); }, 5000)
            && waitVoidTask(stack.cubit.switchMicDevice(*stack.device(kName)));
    }

    // Awake and gone once everything on it has ended.
    struct Source
    {
        ~Source()
        {
            pulse.suspendSource(kName, false);
            if (module)
                pulse.removeMicrophone(*module);
        }
        vesk::fakes::PrivatePulseAudio &pulse;
        std::optional<QString> module;
    };

    static inline const QString kName = QStringLiteral("vesk_live");
    QTemporaryDir dir;
    Source source;
    LiveMicrophone voice;
    MicStack stack;
};

// The longest run of silent samples in 16-bit mono `pcm` at 48 kHz: where it begins and ends, in ms.
std::pair<double, double> longestSilence(const QByteArray &pcm)
{
    qsizetype bestFrom = 0;
    qsizetype bestLength = 0;
    qsizetype from = 0;
    const qsizetype samples = pcm.size() / 2;
    for (qsizetype i = 0; i <= samples; ++i) {
        if (i < samples && pcm.at(2 * i) == 0 && pcm.at(2 * i + 1) == 0)
            continue;
        if (i - from > bestLength) {
            bestFrom = from;
            bestLength = i - from;
        }
        from = i + 1;
    }
    return {double(bestFrom) / 48.0, double(bestFrom + bestLength) / 48.0};
}

enum class Suspended { duringRecording, duringCall, beforeRecording };

} // namespace

class TestCallMic : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void streamsAndStops();
    void duplicateStartRunsOnce();
    void stopDuringStartWins();
    void mutedChunksAreNotPushed();
    void watchdogRestartsSilentMicrophone_data();
    void watchdogRestartsSilentMicrophone();
    void switchDevice();
    void switchDuringRestartKeepsStreaming_data();
    void switchDuringRestartKeepsStreaming();
    void preferredMicrophone();
    void callAndRecordingShareOneCapture_data();
    void callAndRecordingShareOneCapture();
    void recordingFollowsDriftingMicrophone_data();
    void recordingFollowsDriftingMicrophone();
    void recordingKeepsItsSpanThroughStalls();
    void suspendedMicrophoneNeverHoldsTheWindow_data();
    void suspendedMicrophoneNeverHoldsTheWindow();
    void stallInACallStaysRealTime();
    void quitsWhileAnOpenIsHeld_data();
    void quitsWhileAnOpenIsHeld();

private:
    bool stallUntil(const std::function<bool()> &done, int ms);

    vesk::fakes::PrivatePulseAudio _pulse;
    QString _skipReason;
};

void TestCallMic::initTestCase()
{
    if (!_pulse.start(&_skipReason))
        return;
    // The audio system is read once; it must already see our server.
    bool found = false;
    const QList<AudioInputDevice> devices = [] {
        auto preferences = PreferencesStore::inMemory();
        CallBridge bridge;
        CallRepositoryImpl repository(bridge);
        CallCubit cubit(repository, *preferences);
        return cubit.listInputDevices();
    }();
    for (const AudioInputDevice &device : devices)
        found = found || device.id.contains(QStringLiteral("vesk_mic_a"));
    if (!found)
        _skipReason = QStringLiteral("the private PulseAudio's microphones are not visible to Qt");
}

// Stalls the audio server for `ms` until `done`. A stall that falls on a watchdog restart already under
// way ends inside that restart's start, which waits for the server, so the watchdog never sees it: then
// the next stall does.
bool TestCallMic::stallUntil(const std::function<bool()> &done, int ms)
{
    for (int stall = 0; stall < 5 && !done(); ++stall) {
        if (!_pulse.freezeFor(ms))
            return false;
        (void)QTest::qWaitFor(done, ms + 3000);
    }
    return done();
}

void TestCallMic::init()
{
    if (!_skipReason.isEmpty())
        QSKIP(qPrintable(QStringLiteral("no virtual microphone: ") + _skipReason));
}

void TestCallMic::streamsAndStops()
{
    MicStack stack;
    stack.cubit.switchMicDevice(*stack.device(QStringLiteral("vesk_mic_a")));
    QVERIFY(waitVoidTask(stack.cubit.startMicStreaming()));
    QVERIFY(stack.waitChunks(3));
    // Whole pieces while it runs: each wakes the engine.
    for (const QList<QVariant> &chunk : stack.chunks)
        QCOMPARE(chunk.at(0).toByteArray().size() % AudioRecorder::kCallPieceBytes, 0);
    QVERIFY(waitVoidTask(stack.cubit.stopMicStreaming()));
    const qsizetype stoppedAt = stack.chunks.count();
    QVERIFY(stack.audioKeptFlowing(5));
    QCOMPARE(stack.chunks.count(), stoppedAt);
}

void TestCallMic::duplicateStartRunsOnce()
{
    LogCapture log;
    MicStack stack;
    QCoro::Task<void> first = stack.cubit.startMicStreaming();
    QVERIFY(waitVoidTask(stack.cubit.startMicStreaming(), 100));
    QVERIFY(waitVoidTask(std::move(first)));
    QCOMPARE(log.count(QStringLiteral("a restart is already in flight, skipping duplicate call")), 1);
    QCOMPARE(log.count(QStringLiteral("_startMicStreaming: stream started")), 1);
    QVERIFY(stack.waitChunks(2));
}

void TestCallMic::stopDuringStartWins()
{
    LogCapture log;
    MicStack stack;
    QCoro::Task<void> start = stack.cubit.startMicStreaming();
    QVERIFY(waitVoidTask(stack.cubit.stopMicStreaming()));
    QVERIFY(waitVoidTask(std::move(start)));
    // Past a watchdog tick after the silence it accepts, with the microphone delivering meanwhile.
    QVERIFY(stack.audioKeptFlowing(5));
    QVERIFY(passTimersOf(std::chrono::milliseconds(300)));
    QCOMPARE(stack.chunks.count(), 0);
    QVERIFY(!log.contains(QStringLiteral("_startMicStreaming: stream started")));
    // The watchdog is off too: nothing reopens the microphone after a hang-up.
    QVERIFY(!log.contains(QStringLiteral("mic watchdog")));
}

void TestCallMic::mutedChunksAreNotPushed()
{
    MicStack stack;
    QVERIFY(*waitTask(stack.bridge.boot()));
    stack.cubit.toggleMic();
    QVERIFY(stack.cubit.state().session.isMicMuted);
    QVERIFY(waitVoidTask(stack.cubit.startMicStreaming()));
    QVERIFY(stack.waitChunks(5));
    QCOMPARE(stack.pushedToEngine(), 0);
    stack.cubit.toggleMic();
    QVERIFY(stack.waitChunks(5));
    QVERIFY(stack.pushedToEngine() >= 5);
}

void TestCallMic::watchdogRestartsSilentMicrophone_data()
{
    QTest::addColumn<bool>("muted");
    QTest::newRow("live microphone is restarted") << false;
    QTest::newRow("muted microphone is left alone") << true;
}

void TestCallMic::watchdogRestartsSilentMicrophone()
{
    QFETCH(bool, muted);
    LogCapture log;
    MicStack stack;
    QVERIFY(waitVoidTask(stack.cubit.startMicStreaming()));
    QVERIFY(stack.waitChunks(2));
    if (muted)
        stack.cubit.toggleMic();
    const QString restart = QStringLiteral("mic watchdog: no chunk in 3s+ — forcing restart");
    const QString started = QStringLiteral("_startMicStreaming: stream started");
    // A first chunk slow to come on a loaded machine may have made the watchdog restart already.
    const int restartsBefore = log.count(restart);
    const int startsBefore = log.count(started);
    if (muted) {
        QVERIFY(_pulse.freezeFor(1200));
        // Past the watchdog ticks that would have seen the accepted silence run out.
        QVERIFY(passTimersOf(std::chrono::milliseconds(400)));
        QCOMPARE(log.count(restart), restartsBefore);
    } else {
        QVERIFY(stallUntil([&] { return log.count(restart) > restartsBefore; }, 1200));
        QVERIFY(QTest::qWaitFor([&] { return log.count(started) > startsBefore; }, 5000));
    }
    // After the stall the microphone delivers again.
    QVERIFY(stack.waitChunks(2));
}

void TestCallMic::switchDevice()
{
    LogCapture log;
    MicStack stack;
    const auto a = stack.device(QStringLiteral("vesk_mic_a"));
    const auto b = stack.device(QStringLiteral("vesk_mic_b"));
    QVERIFY(a && b);
    // Not streaming: the choice is only kept.
    QVERIFY(waitVoidTask(stack.cubit.switchMicDevice(*a)));
    QCOMPARE(log.count(QStringLiteral("_startMicStreaming: device=")), 0);
    QCOMPARE(stack.preferences->stringValue(QStringLiteral("preferred_microphone_id")), a->id);
    QVERIFY(waitVoidTask(stack.cubit.startMicStreaming()));
    QVERIFY(stack.waitChunks(2));
    // Streaming: capture moves to the new device at once.
    QVERIFY(waitVoidTask(stack.cubit.switchMicDevice(*b)));
    QCOMPARE(stack.cubit.selectedMicDevice(), b);
    QCOMPARE(stack.preferences->stringValue(QStringLiteral("preferred_microphone_id")), b->id);
    QVERIFY(log.contains(QStringLiteral("_startMicStreaming: device=") + b->label
                         + QStringLiteral(", starting stream")));
    QVERIFY(stack.waitChunks(2));
}

namespace {

enum class MicRestart { none, watchdog, unplug };

} // namespace

void TestCallMic::switchDuringRestartKeepsStreaming_data()
{
    QTest::addColumn<MicRestart>("restart");
    QTest::newRow("nothing under way") << MicRestart::none;
    QTest::newRow("during a watchdog restart") << MicRestart::watchdog;
    QTest::newRow("during a restart after an unplug") << MicRestart::unplug;
}

void TestCallMic::switchDuringRestartKeepsStreaming()
{
    QFETCH(MicRestart, restart);
    LogCapture log;
    MicStack stack;
    const auto target = stack.device(QStringLiteral("vesk_mic_b"));
    QVERIFY(target);
    const auto first = stack.device(QStringLiteral("vesk_mic_a"));
    QVERIFY(first);
    QVERIFY(waitVoidTask(stack.cubit.switchMicDevice(*first)));
    QVERIFY(waitVoidTask(stack.cubit.startMicStreaming()));
    QVERIFY(stack.waitChunks(2));

    // The switch comes in right behind the restart's start, while that start is still under way.
    std::optional<QCoro::Task<void>> switching;
    const auto switchNow = [&] { switching = stack.cubit.switchMicDevice(*target); };
    const auto switched = [&switching] { return switching.has_value(); };
    switch (restart) {
    case MicRestart::none:
        switchNow();
        break;
    case MicRestart::watchdog:
        log.whenLogged(QStringLiteral("mic watchdog: no chunk in 3s+"), switchNow);
        QVERIFY(stallUntil(switched, 600));
        break;
    case MicRestart::unplug:
        // The microphones go away: the watchdog's restarts fail until they are back; the switch comes
        // during a restart after that (a stall forces one should a restart have succeeded meanwhile).
        QVERIFY(_pulse.removeAllSources());
        QVERIFY(QTest::qWaitFor([&] { return log.contains(QStringLiteral("failed to start mic stream")); },
                                5000));
        QVERIFY(_pulse.restoreDevices());
        QVERIFY(
            QTest::qWaitFor([&] { return stack.device(QStringLiteral("vesk_mic_b")).has_value(); }, 5000));
        // Streaming again before the switch: one landing while the failed restarts leave nothing
        // subscribed only keeps the choice, and the start under way takes it without any stop.
        QVERIFY(stack.waitChunks(2));
        log.clear();
        log.whenLogged(QStringLiteral("mic watchdog: no chunk in 3s+"), switchNow);
        QVERIFY(stallUntil(switched, 600));
        break;
    }
    QVERIFY(switching);
    QVERIFY(waitVoidTask(std::move(*switching)));
    QCOMPARE(stack.cubit.selectedMicDevice(), target);
    QVERIFY(!stack.cubit.state().session.isMicMuted);
    QVERIFY(log.contains(QStringLiteral("_startMicStreaming: device=") + target->label
                         + QStringLiteral(", starting stream")));
    // Chunks flow from the new device, and keep flowing past the watchdog's silence limit.
    QVERIFY(stack.waitChunks(5));
    QVERIFY(passTimersOf(std::chrono::milliseconds(300)));
    QVERIFY(stack.waitChunks(5));
}

void TestCallMic::preferredMicrophone()
{
    MicStack stack;
    QCOMPARE(stack.cubit.loadPreferredMic(), std::nullopt);
    stack.preferences->setValue(QStringLiteral("preferred_microphone_id"),
                                stack.device(QStringLiteral("vesk_mic_b"))->id);
    QCOMPARE(stack.cubit.loadPreferredMic(), stack.device(QStringLiteral("vesk_mic_b")));
    stack.preferences->setValue(QStringLiteral("preferred_microphone_id"),
                                QStringLiteral("unplugged-headset"));
    QCOMPARE(stack.cubit.loadPreferredMic(), std::nullopt);
    // A device that is gone falls back to the system default.
    QVERIFY(waitVoidTask(stack.cubit.startMicStreaming()));
    QVERIFY(stack.waitChunks(2));
}

void TestCallMic::callAndRecordingShareOneCapture_data()
{
    QTest::addColumn<bool>("recordingFirst");
    QTest::addColumn<bool>("recordingEndsFirst");
    QTest::newRow("a call joins a recording, the call ends first") << true << false;
    QTest::newRow("a call joins a recording, the recording ends first") << true << true;
    QTest::newRow("a recording joins a call, the call ends first") << false << false;
    QTest::newRow("a recording joins a call, the recording ends first") << false << true;
}

void TestCallMic::callAndRecordingShareOneCapture()
{
    QFETCH(bool, recordingFirst);
    QFETCH(bool, recordingEndsFirst);
    LogCapture log;
    MicStack stack;
    QVERIFY(*waitTask(stack.bridge.boot()));
    const auto open = [&stack](bool recording) {
        if (recording)
            return waitTask(stack.cubit.holdMicForRecording()) == std::optional<bool>(true);
        return waitVoidTask(stack.cubit.startMicStreaming());
    };
    const auto close = [&stack](bool recording) {
        if (recording)
            return waitVoidTask(stack.cubit.releaseMicForRecording());
        return waitVoidTask(stack.cubit.stopMicStreaming());
    };

    QVERIFY(open(recordingFirst));
    QVERIFY(stack.waitChunks(3));
    // A recording alone only listens.
    if (recordingFirst)
        QCOMPARE(stack.pushedToEngine(), 0);
    QVERIFY(open(!recordingFirst));
    QVERIFY(stack.waitChunks(3));
    QVERIFY(stack.pushedToEngine() > 0);

    QVERIFY(close(recordingEndsFirst));
    // The other one keeps the capture; the call's chunks stop going to the engine when it ends.
    const qint64 pushed = stack.pushedToEngine();
    QVERIFY(stack.waitChunks(3));
    if (recordingEndsFirst)
        QVERIFY(stack.pushedToEngine() > pushed);
    else
        QCOMPARE(stack.pushedToEngine(), pushed);

    QVERIFY(close(!recordingEndsFirst));
    const qsizetype closedAt = stack.chunks.count();
    QVERIFY(stack.audioKeptFlowing(5));
    QCOMPARE(stack.chunks.count(), closedAt);
    // One stream served both: the second comer neither reopened nor restarted it. A busy machine may
    // make the watchdog restart a stream that was slow to deliver; those restarts are the watchdog's.
    const int restarts = log.count(QStringLiteral("mic watchdog: no chunk in 3s+ — forcing restart"))
        + log.count(QStringLiteral("mic stopped unexpectedly"))
        - log.count(QStringLiteral("a restart is already in flight, skipping duplicate call"));
    QCOMPARE(log.count(QStringLiteral("_startMicStreaming: stream started")), 1 + restarts);
}

void TestCallMic::recordingFollowsDriftingMicrophone_data()
{
    QTest::addColumn<double>("pace");
    QTest::newRow("a microphone 5 % fast") << 1.05;
    QTest::newRow("a microphone 5 % slow") << 0.95;
}

// Over 20 s a 5 % drift is a second: a fast microphone must not leave a backlog waiting in the recorder
// that grows over a call, a slow one must not leave the recording further and further behind its time.
// The middle of what each chunk finds over the first five seconds and over the last five is compared:
// a busy machine delays some audio, which moves a few chunks either way, while a drift that is not
// followed raises the last by 0.75 s.
void TestCallMic::recordingFollowsDriftingMicrophone()
{
    QFETCH(double, pace);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString pipe = dir.filePath(QStringLiteral("microphone"));
    const std::optional<QString> module = _pulse.addPipeMicrophone(QStringLiteral("vesk_drifting"), pipe);
    QVERIFY(module);
    const auto unload = qScopeGuard([&] { _pulse.removeMicrophone(*module); });
    AudioRecorder recorder;
    std::optional<AudioInputDevice> microphone;
    QVERIFY(QTest::qWaitFor(
        [&] {
            for (const AudioInputDevice &device : recorder.listInputDevices()) {
                if (device.id.contains(QStringLiteral("vesk_drifting")))
                    microphone = device;
            }
            return microphone.has_value();
        },
        5000));
    constexpr double kSeconds = 20;
    constexpr double kWindow = 5;
    const double bytesPerSecond = 2.0 * AudioRecorder::kCallSampleRate;
    // Audio waiting in the recorder (fast), or the recording's time not yet delivered (slow), as each
    // chunk left.
    QList<double> first;
    QList<double> last;
    QElapsedTimer recorded;
    qint64 delivered = 0;
    connect(&recorder, &AudioRecorder::pcmChunk, this, [&](const QByteArray &chunk) {
        delivered += chunk.size();
        const double at = double(recorded.nsecsElapsed()) / 1e9;
        const double lag = pace > 1 ? double(recorder.waitingBytes()) / bytesPerSecond
                                    : at - double(delivered) / bytesPerSecond;
        if (at < kWindow)
            first << lag;
        else if (at >= kSeconds - kWindow)
            last << lag;
    });
    QString error;
    QVERIFY2(recorder.start(microphone->id, &error), qPrintable(error));
    recorded.start();
    {
        PacedPipeWriter writer(pipe, pace);
        QVERIFY(writer.isOpen());
        QTest::qWait(int(kSeconds * 1000));
        // The microphone really ran at its pace: the pipe takes everything due.
        QVERIFY(QTest::qWaitFor([&] { return writer.topUp(); }, 10000));
    }
    recorder.stop();
    QVERIFY(!first.isEmpty() && !last.isEmpty());
    const auto middle = [](QList<double> lags) {
        std::sort(lags.begin(), lags.end());
        return lags.at(lags.size() / 2);
    };
    const QString seen = QStringLiteral("%1 s of audio %2 over the first %3 s, %4 s over the last")
                             .arg(middle(first))
                             .arg(pace > 1 ? QStringLiteral("waiting") : QStringLiteral("behind"))
                             .arg(kWindow)
                             .arg(middle(last));
    qInfo("%s", qPrintable(seen));
    QVERIFY2(middle(last) - middle(first) < 0.5, qPrintable(seen));
}

// The audio server stalls long enough for the watchdog to reopen the microphone: the restart goes on
// with the recording's span, whose missing time comes as silence, so the recording holds all the time
// it was held.
void TestCallMic::recordingKeepsItsSpanThroughStalls()
{
    LogCapture log;
    MicStack stack;
    QVERIFY(waitVoidTask(stack.cubit.startMicStreaming()));
    QVERIFY(stack.waitChunks(2));
    QElapsedTimer held;
    held.start();
    QCOMPARE(waitTask(stack.cubit.holdMicForRecording()), std::optional<bool>(true));
    const qsizetype from = stack.chunks.count();
    const QString restart = QStringLiteral("mic watchdog: no chunk in 3s+ — forcing restart");
    const int restartsBefore = log.count(restart);
    QVERIFY(stallUntil([&] { return log.count(restart) > restartsBefore; }, 1500));
    QVERIFY(stack.waitChunks(25));
    QVERIFY(waitVoidTask(stack.cubit.releaseMicForRecording()));
    const qint64 heldMs = held.elapsed();

    qint64 bytes = 0;
    for (qsizetype i = from; i < stack.chunks.count(); ++i)
        bytes += stack.chunks.at(i).at(0).toByteArray().size();
    const qint64 recordedMs = bytes * 1000 / (2 * AudioRecorder::kCallSampleRate);
    const QString figures = QStringLiteral("%1 ms recorded in %2 ms held, %3 watchdog restarts")
                                .arg(recordedMs)
                                .arg(heldMs)
                                .arg(log.count(restart) - restartsBefore);
    qInfo("%s", qPrintable(figures));
    QVERIFY2(qAbs(recordedMs - heldMs) <= 200, qPrintable(figures));
}

void TestCallMic::suspendedMicrophoneNeverHoldsTheWindow_data()
{
    QTest::addColumn<Suspended>("suspended");
    QTest::newRow("suspended 8 s during a recording") << Suspended::duringRecording;
    QTest::newRow("suspended 8 s during a call and its recording") << Suspended::duringCall;
    QTest::newRow("a recording started on a suspended microphone") << Suspended::beforeRecording;
}

// The audio server holds whoever opens a stream on a suspended source until it is resumed; the watchdog
// reopens a silent microphone. Neither may hold the window's thread, and the recording keeps the time
// it was held, with silence where the microphone gave nothing.
void TestCallMic::suspendedMicrophoneNeverHoldsTheWindow()
{
    QFETCH(Suspended, suspended);
    LogCapture log;
    LiveMicStack live(_pulse);
    QVERIFY(live.ready());
    MicStack &stack = live.stack;
    const QString &name = LiveMicStack::kName;
    if (suspended == Suspended::duringCall) {
        QVERIFY(*waitTask(stack.bridge.boot()));
        QVERIFY(waitVoidTask(stack.cubit.startMicStreaming()));
        QVERIFY(stack.waitChunks(3));
    }

    WindowPulse window;
    QElapsedTimer clock;
    clock.start();
    // The moment of a suspend or resume: the middle of the pactl call that made it, give or take
    // `spread`, half that call (long on a busy machine).
    const auto switchSource = [&](bool suspend, std::atomic<qint64> &spread) {
        const qint64 before = clock.elapsed();
        if (!_pulse.suspendSource(name, suspend))
            return qint64(-1);
        const qint64 after = clock.elapsed();
        spread = (after - before) / 2;
        return (before + after) / 2;
    };
    std::atomic<qint64> suspendSpread {0};
    std::atomic<qint64> resumeSpread {0};
    // Resumed 8 s after the suspend from a thread of its own: a window's thread held by the audio server
    // would never resume it.
    qint64 suspendedAt = 0;
    std::atomic<qint64> resumedAt {-2};
    std::thread resumer;
    const auto joinResumer = qScopeGuard([&] {
        if (resumer.joinable())
            resumer.join();
    });
    const auto suspendFor8s = [&] {
        suspendedAt = switchSource(true, suspendSpread);
        resumer = std::thread([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(suspendedAt + 8000 - clock.elapsed()));
            resumedAt = switchSource(false, resumeSpread);
        });
        return suspendedAt >= 0;
    };
    if (suspended == Suspended::beforeRecording)
        QVERIFY(suspendFor8s());
    const qint64 heldAt = clock.elapsed();
    QCOMPARE(waitTask(stack.cubit.holdMicForRecording()), std::optional<bool>(true));
    QByteArray recorded;
    QObject recording;
    connect(&stack.cubit, &CallCubit::onMicPcmChunk, &recording,
            [&recorded](const QByteArray &chunk) { recorded += chunk; });
    if (suspended != Suspended::beforeRecording) {
        QTest::qWait(2000);
        QVERIFY(suspendFor8s());
    }
    QVERIFY(QTest::qWaitFor([&] { return resumedAt != -2; }, 30000));
    QVERIFY(resumedAt >= 0);
    // The microphone speaks again, and the call's audio reaches the engine again.
    const qint64 pushed = suspended == Suspended::duringCall ? stack.pushedToEngine() : 0;
    QVERIFY(QTest::qWaitFor([&] { return recorded.size() > 2 * 48 * (resumedAt - heldAt + 1000); }, 10000));
    if (suspended == Suspended::duringCall)
        QVERIFY(QTest::qWaitFor([&] { return stack.pushedToEngine() > pushed; }, 5000));
    QVERIFY(waitVoidTask(stack.cubit.releaseMicForRecording()));
    const qint64 releasedAt = clock.elapsed();
    recording.disconnect();

    const double recordedMs = double(recorded.size()) / 96.0;
    const auto [silenceFrom, silenceTo] = longestSilence(recorded);
    const QString seen = QStringLiteral("the window's thread waited at most %1 ms; %2 ms recorded in %3 ms "
                                        "held; silence from %4 to %5 ms, suspended from %6 (±%7) to %8 "
                                        "(±%9) ms; %10 watchdog restarts")
                             .arg(window.longestWaitMs())
                             .arg(recordedMs)
                             .arg(releasedAt - heldAt)
                             .arg(silenceFrom)
                             .arg(silenceTo)
                             .arg(std::max<qint64>(0, suspendedAt - heldAt))
                             .arg(suspendSpread.load())
                             .arg(resumedAt - heldAt)
                             .arg(resumeSpread.load())
                             .arg(log.count(QStringLiteral("mic watchdog: no chunk in 3s+")));
    qInfo("%s", qPrintable(seen));
    QVERIFY2(window.longestWaitMs() < 1000, qPrintable(seen));
    QVERIFY2(qAbs(recordedMs - double(releasedAt - heldAt)) <= 300, qPrintable(seen));
    // Within 100 ms of the moment the audio server took the suspend or the resume.
    const qint64 suspendedIn = suspended == Suspended::beforeRecording ? 0 : suspendSpread.load();
    QVERIFY2(qAbs(silenceFrom - double(std::max<qint64>(0, suspendedAt - heldAt))) <= 100 + suspendedIn,
             qPrintable(seen));
    QVERIFY2(qAbs(silenceTo - double(resumedAt - heldAt)) <= 100 + resumeSpread.load(), qPrintable(seen));
    QVERIFY2(stack.cubit.micMissingMs() >= 7000, qPrintable(seen));
}

// A call's microphone sleeps 10 s; 4 s in, a recording joins the call's capture, and it stops 10 s after
// its press, the microphone back for its last 4 s. The recording holds its own 10 s, not the silence
// owed since the stall began; the engine never gets the stall's audio at once, and fresh audio reaches it
// right after the resume.
void TestCallMic::stallInACallStaysRealTime()
{
    LogCapture log;
    LiveMicStack live(_pulse);
    QVERIFY(live.ready());
    MicStack &stack = live.stack;
    const QString &name = LiveMicStack::kName;
    QVERIFY(*waitTask(stack.bridge.boot()));
    QVERIFY(waitVoidTask(stack.cubit.startMicStreaming()));
    QVERIFY(stack.waitChunks(10));
    const qint64 piece = stack.largestPushToEngine();
    QVERIFY(piece > 0);

    QElapsedTimer stall;
    QVERIFY(_pulse.suspendSource(name, true));
    stall.start();
    QTest::qWait(4000);
    QElapsedTimer held;
    held.start();
    QCOMPARE(waitTask(stack.cubit.holdMicForRecording()), std::optional<bool>(true));
    QByteArray recorded;
    QObject recording;
    connect(&stack.cubit, &CallCubit::onMicPcmChunk, &recording,
            [&recorded](const QByteArray &chunk) { recorded += chunk; });
    QTest::qWait(int(std::max<qint64>(0, 10000 - stall.elapsed())));
    QVERIFY(_pulse.suspendSource(name, false));
    const qint64 pushed = stack.pushedToEngine();
    QVERIFY(QTest::qWaitFor([&] { return stack.pushedToEngine() > pushed + 5; }, 5000));
    QTest::qWait(int(std::max<qint64>(0, 10000 - held.elapsed())));
    QVERIFY(waitVoidTask(stack.cubit.releaseMicForRecording()));
    const qint64 heldMs = held.elapsed();
    recording.disconnect();

    const double recordedMs = double(recorded.size()) / 96.0;
    const QString seen = QStringLiteral("%1 ms recorded in %2 ms held; the largest push to the engine %3 "
                                        "bytes, %4 before the stall")
                             .arg(recordedMs)
                             .arg(heldMs)
                             .arg(stack.largestPushToEngine())
                             .arg(piece);
    qInfo("%s", qPrintable(seen));
    QVERIFY2(qAbs(recordedMs - double(heldMs)) <= 300, qPrintable(seen));
    QVERIFY2(stack.largestPushToEngine() <= piece, qPrintable(seen));
    QVERIFY(!log.contains(QStringLiteral("Engine is not reading its input")));
}

void TestCallMic::quitsWhileAnOpenIsHeld_data()
{
    QTest::addColumn<bool>("suspended");
    QTest::newRow("the microphone asleep: its open is held") << true;
    QTest::newRow("the microphone awake: its stream is open") << false;
}

// The audio server's client library frees, at the process's exit, a lock that a capture thread held in
// an open still waits on: the program must end as any run does, with its status.
void TestCallMic::quitsWhileAnOpenIsHeld()
{
    QFETCH(bool, suspended);
    const QString name = QStringLiteral("vesk_mic_b");
    QVERIFY(_pulse.suspendSource(name, suspended));
    const auto resume = qScopeGuard([&] { _pulse.suspendSource(name, false); });
    QProcess program;
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(QStringLiteral(VESK_BIN_DIR "/quit_while_opening"), {name});
    QVERIFY(program.waitForFinished(60000));
    const QString output = QString::fromLocal8Bit(program.readAll());
    QVERIFY2(output.contains(QStringLiteral("quit")), qPrintable(output));
    QVERIFY2(program.exitStatus() == QProcess::NormalExit, qPrintable(output));
    QVERIFY2(program.exitCode() == 0, qPrintable(output));
}

QTEST_GUILESS_MAIN(TestCallMic)
#include "tst_call_mic.moc"
