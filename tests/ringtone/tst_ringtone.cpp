// Guards the ring against a real audio server: a speaker removed and added back, between rings or while
// one plays, never holds the window's thread, the hang-up still stops the ring and the next ring is
// heard or its failure logged; a program whose ring the server holds still ends at once, with status 0.
#include "core/services/ringtone_player.h"
#include "fakes/log_capture.h"
#include "fakes/private_pulse_audio.h"
#include "fakes/window_pulse.h"

#include <QProcess>
#include <QTest>
#include <atomic>
#include <functional>
#include <thread>

using namespace vesk;
using vesk::fakes::LogCapture;
using vesk::fakes::WindowPulse;

namespace {

const QString kSound = QStringLiteral(VESK_TEST_SOURCE_DIR "/../../data/assets/sounds/ringtone.wav");

// What happens to the ring and the speaker, in order.
enum class Step { ring, hangUp, unplug, plugBack };
using Steps = QList<Step>;

} // namespace

Q_DECLARE_METATYPE(Steps)

class TestRingtone : public QObject
{
    Q_OBJECT

private:
    // Runs `pactl` work on a thread of its own while the window's thread goes on: a window held by the
    // audio server would never get to it otherwise, and the test's own waits are not the window's.
    bool aside(const std::function<bool()> &work)
    {
        std::atomic<int> result {-1};
        std::thread worker([&] { result = work() ? 1 : 0; });
        const bool done = QTest::qWaitFor([&] { return result != -1; }, 15000);
        worker.join();
        return done && result == 1;
    }
    // The ring reaches the speaker, or says why it cannot.
    bool heardOrSaid(const LogCapture &log)
    {
        return QTest::qWaitFor(
            [&] {
                if (log.contains(QStringLiteral("Ringtone failed"))
                    || log.contains(QStringLiteral("No audio output")))
                    return true;
                std::optional<int> streams;
                return aside([&] {
                           streams = _pulse.playbackStreams();
                           return true;
                       })
                    && streams.value_or(0) > 0;
            },
            15000);
    }

    fakes::PrivatePulseAudio _pulse;
    QString _skipReason;

private Q_SLOTS:
    void initTestCase()
    {
        if (!_pulse.start(&_skipReason))
            QSKIP(qPrintable(_skipReason));
    }

    void speakerComingAndGoingNeverHoldsTheWindow_data()
    {
        QTest::addColumn<Steps>("steps");
        QTest::newRow("removed and added back between two rings") << Steps {
            Step::ring, Step::hangUp, Step::unplug, Step::plugBack, Step::ring, Step::hangUp, Step::ring};
        QTest::newRow("removed and added back while it rings")
            << Steps {Step::ring, Step::unplug, Step::plugBack, Step::hangUp, Step::ring};
        QTest::newRow("removed while it rings, back after the hang-up")
            << Steps {Step::ring, Step::unplug, Step::hangUp, Step::plugBack, Step::ring};
    }
    void speakerComingAndGoingNeverHoldsTheWindow()
    {
        QFETCH(Steps, steps);
        RingtonePlayer ring(kSound);
        LogCapture log;
        WindowPulse window;
        for (Step step : std::as_const(steps)) {
            switch (step) {
            case Step::ring:
                log.clear();
                ring.play();
                QVERIFY(ring.isPlaying());
                QVERIFY(heardOrSaid(log));
                // Long enough for the sound to be under way on the device.
                QTest::qWait(1000);
                break;
            case Step::hangUp:
                ring.stop();
                QVERIFY(!ring.isPlaying());
                QTest::qWait(300);
                break;
            case Step::unplug:
                QVERIFY(aside([this] { return _pulse.removeSpeaker(); }));
                QTest::qWait(300);
                break;
            case Step::plugBack:
                QVERIFY(aside([this] { return _pulse.addSpeaker(); }));
                QTest::qWait(300);
                break;
            }
        }
        ring.stop();
        QVERIFY(!ring.isPlaying());
        QTest::qWait(500);
        QVERIFY2(window.longestWaitMs() < 1000, qPrintable(QString::number(window.longestWaitMs())));
    }

    // The server stops answering while the ring plays, and the program is told to quit: the ring's
    // player stays held until the server thaws, long after the program must have ended.
    void programEndsWhileTheServerHoldsItsRing()
    {
        QProcess program;
        program.start(QStringLiteral(RINGING_PROGRAM), {kSound});
        QVERIFY(program.waitForStarted());
        QVERIFY(QTest::qWaitFor([&] { return program.canReadLine(); }, 10000));
        QCOMPARE(program.readLine().trimmed(), QByteArray("ringing"));
        QVERIFY(QTest::qWaitFor([&] { return _pulse.playbackStreams().value_or(0) > 0; }, 10000));
        QVERIFY(_pulse.freezeFor(20000));
        program.write("quit\n");
        const bool ended = program.waitForFinished(10000);
        if (!ended) {
            program.kill();
            program.waitForFinished();
        }
        QVERIFY2(ended, "the program was still running 10 s after it was told to quit");
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QVERIFY2(program.exitCode() == 0, qPrintable(program.readAllStandardError()));
        // The server thaws before the next test.
        QVERIFY(QTest::qWaitFor([&] { return _pulse.playbackStreams().has_value(); }, 30000));
    }
};

QTEST_MAIN(TestRingtone)
#include "tst_ringtone.moc"
