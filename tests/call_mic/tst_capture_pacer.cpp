// Guards the pace at which captured audio is passed on, over a simulated clock: a microphone whose
// clock runs fast or slow, one that hands over seconds at once, one far too fast, and one that opens
// late, stops a while or delivers nothing, whose silence belongs where its audio was missing, even when
// it hands over at once what it held back.
#include "features/call/data/capture_pacer.h"

#include <QTest>
#include <algorithm>

using namespace vesk;

namespace {

constexpr int kRate = 48000;
constexpr qint64 kBytesPerSecond = kRate * 2;
constexpr qint64 kTickNs = 20'000'000;
// Where a recording is judged silent or not, and how near the edge of a missing span it may differ.
constexpr qint64 kStepMs = 10;
constexpr qint64 kEdgeMs = 80;

qint64 msOf(qint64 bytes)
{
    return bytes * 1000 / kBytesPerSecond;
}

// The time at `offset` in the recording.
qint64 msAt(qsizetype offset)
{
    return qint64(offset) * 1000 / kBytesPerSecond;
}

} // namespace

class CapturePacerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void followsItsMicrophone_data()
    {
        QTest::addColumn<double>("speed");
        QTest::addColumn<int>("burstMs");
        QTest::addColumn<bool>("ahead");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<int>("mostWaitingMs");
        // Fragments of 20 ms, handed over 20 ms after their capture.
        QTest::newRow("on time, 40 s") << 1.0 << 20 << false << 40 << 100;
        QTest::newRow("2 % fast, 40 s") << 1.02 << 20 << false << 40 << 250;
        QTest::newRow("2 % slow, 40 s") << 0.98 << 20 << false << 40 << 100;
        QTest::newRow("2 % fast, ten minutes") << 1.02 << 20 << false << 600 << 250;
        QTest::newRow("2 % slow, ten minutes") << 0.98 << 20 << false << 600 << 100;
        // Seconds at once, ahead of their time or after it: waiting is their nature, nothing is lost.
        QTest::newRow("2 s at once, ahead") << 1.0 << 2000 << true << 40 << 2100;
        QTest::newRow("2 s at once, after") << 1.0 << 2000 << false << 40 << 100;
        // 389 s of audio in 62 s: bounded by the window.
        QTest::newRow("six times too fast") << 6.3 << 20 << false << 62 << 5000;
    }

    void followsItsMicrophone()
    {
        QFETCH(double, speed);
        QFETCH(int, burstMs);
        QFETCH(bool, ahead);
        QFETCH(int, seconds);
        QFETCH(int, mostWaitingMs);
        CapturePacer pacer(kRate);
        const qint64 burstNs = qint64(burstMs) * 1'000'000;
        const qint64 endNs = qint64(seconds) * 1'000'000'000;
        qint64 handedOver = 0;
        qint64 delivered = 0;
        qint64 mostWaiting = 0;
        qint64 mostWaitingLastMinute = 0;
        // Each tick hands over the source's audio up to its last whole burst, then takes what is due.
        for (qint64 now = kTickNs; now <= endNs; now += kTickNs) {
            const qint64 bursts = now / burstNs + (ahead ? 1 : 0);
            const qint64 source = qint64(double(bursts * burstNs) * speed) / 1000 * kRate / 1'000'000 * 2;
            if (source > handedOver) {
                pacer.add(QByteArray(source - handedOver, '\x01'), now);
                handedOver = source;
            }
            delivered += pacer.take(now).size();
            mostWaiting = std::max<qint64>(mostWaiting, pacer.pendingBytes());
            if (now > endNs - 60'000'000'000)
                mostWaitingLastMinute = std::max<qint64>(mostWaitingLastMinute, pacer.pendingBytes());
        }
        const QString figures
            = QStringLiteral("%1 ms delivered in %2 ms, at most %3 ms waiting (%4 in the last "
                             "minute), %5 ms dropped, %6 ms of silence added")
                  .arg(msOf(delivered))
                  .arg(seconds * 1000)
                  .arg(msOf(mostWaiting))
                  .arg(msOf(mostWaitingLastMinute))
                  .arg(msOf(pacer.droppedBytes()))
                  .arg(msOf(pacer.filledBytes()));
        qInfo("%s", qPrintable(figures));
        // The recording holds its length, and no backlog grows.
        QVERIFY2(qAbs(msOf(delivered) - seconds * 1000) <= 200, qPrintable(figures));
        QVERIFY2(msOf(mostWaiting) <= mostWaitingMs, qPrintable(figures));
        QVERIFY2(msOf(mostWaitingLastMinute) <= mostWaitingMs, qPrintable(figures));
    }

    void putsSilenceWhereAudioWasMissing_data()
    {
        // When the microphone gives nothing: from the start to its opening, then spans of a start and
        // a length in ms.
        QTest::addColumn<int>("opensAfterMs");
        QTest::addColumn<QList<int>>("stops");
        QTest::addColumn<int>("heldMs");
        QTest::newRow("stops 2 s") << 0 << QList<int> {10'000, 2'000} << 30'000;
        QTest::newRow("stops 10 s") << 0 << QList<int> {10'000, 10'000} << 40'000;
        QTest::newRow("stops 2 s, then 10 s") << 0 << QList<int> {5'000, 2'000, 20'000, 10'000} << 40'000;
        QTest::newRow("stops 3 s until the stop") << 0 << QList<int> {7'000, 3'000} << 10'000;
        QTest::newRow("opens 1.5 s late, 3 s held") << 1'500 << QList<int> {} << 3'000;
        QTest::newRow("opens 1.8 s late, 20 s held") << 1'800 << QList<int> {} << 20'000;
        QTest::newRow("delivers nothing, 67 s held") << 67'000 << QList<int> {} << 67'000;
    }

    // A microphone handing over 20 ms fragments on time, that gives nothing before it opens and loses
    // what it should have captured while it stops. Speech is ones, the pacer's silence zeros: the
    // recording must be silent exactly where the microphone was, give or take a few fragments, and
    // hold the span from the start to the stop.
    void putsSilenceWhereAudioWasMissing()
    {
        QFETCH(int, opensAfterMs);
        QFETCH(QList<int>, stops);
        QFETCH(int, heldMs);
        QList<QPair<qint64, qint64>> missing {{0, opensAfterMs}};
        for (qsizetype i = 0; i + 1 < stops.size(); i += 2)
            missing.append({stops[i], stops[i] + stops[i + 1]});
        const auto missingAt = [&missing](qint64 ms) {
            return std::any_of(missing.cbegin(), missing.cend(),
                               [ms](const auto &span) { return ms >= span.first && ms < span.second; });
        };
        CapturePacer pacer(kRate);
        const qint64 endNs = qint64(heldMs) * 1'000'000;
        QByteArray recording;
        qint64 captured = 0;
        for (qint64 now = kTickNs; now <= endNs; now += kTickNs) {
            const qint64 source = (now / kTickNs) * kTickNs / 1000 * kRate / 1'000'000 * 2;
            if (!missingAt((now - 1) / 1'000'000))
                pacer.add(QByteArray(source - captured, '\x01'), now);
            captured = source;
            recording += pacer.take(now);
        }
        recording += pacer.take(endNs);
        recording += pacer.catchUp(endNs);

        // Each 10 ms of the recording: silent or speech, as the microphone was then.
        QStringList wrong;
        for (qint64 ms = 0; ms + kStepMs <= msAt(recording.size()); ms += kStepMs) {
            const QByteArray step
                = recording.mid(ms * kBytesPerSecond / 1000, kStepMs * kBytesPerSecond / 1000);
            const bool silent = !step.contains('\x01');
            const bool nearEdge = std::any_of(missing.cbegin(), missing.cend(), [ms](const auto &span) {
                return span.first < span.second
                    && (qAbs(ms - span.first) <= kEdgeMs || qAbs(ms - span.second) <= kEdgeMs);
            });
            if (!nearEdge && silent != missingAt(ms) && wrong.size() < 5)
                wrong << QStringLiteral("%1 at %2 ms")
                             .arg(silent ? QLatin1String("silence") : QLatin1String("speech"))
                             .arg(ms);
        }
        const QString figures = QStringLiteral("%1 ms recorded of %2 ms held, %3 ms of silence added")
                                    .arg(msAt(recording.size()))
                                    .arg(heldMs)
                                    .arg(msOf(pacer.filledBytes()));
        qInfo("%s", qPrintable(figures));
        QVERIFY2(wrong.isEmpty(),
                 qPrintable(figures + QStringLiteral(": ") + wrong.join(QStringLiteral(", "))));
        QVERIFY2(qAbs(msAt(recording.size()) - heldMs) <= 200, qPrintable(figures));
    }

    void placesABacklogByTheDevicesCount_data()
    {
        QTest::addColumn<int>("heldBackMs");
        QTest::addColumn<bool>("reopened");
        QTest::newRow("the stream resumes, nothing held back") << 0 << false;
        QTest::newRow("the stream resumes, handing over 0.5 s it held from before") << 500 << false;
        QTest::newRow("a stream reopened at the resume, the old one's 0.5 s handed over late") << 500 << true;
    }

    // The microphone speaks from 0 to 10 s and from 20 s to 30 s, in 20 ms fragments on time, except
    // its last `heldBackMs` before it stopped, which reach the pacer at once at the resume. Each block
    // says where the device's own count puts it; the recording must be silent from 10 s to 20 s only.
    void placesABacklogByTheDevicesCount()
    {
        QFETCH(int, heldBackMs);
        QFETCH(bool, reopened);
        constexpr qint64 kStopNs = 10'000'000'000;
        constexpr qint64 kResumeNs = 20'000'000'000;
        constexpr qint64 kEndNs = 30'000'000'000;
        const qint64 heldBackNs = qint64(heldBackMs) * 1'000'000;
        const auto bytesOf = [](qint64 ns) { return ns / 1000 * kRate / 1'000'000 * 2; };
        CapturePacer pacer(kRate);
        QByteArray recording;
        for (qint64 now = kTickNs; now <= kEndNs; now += kTickNs) {
            if (now <= kStopNs - heldBackNs) {
                pacer.add(QByteArray(bytesOf(kTickNs), '\x01'), now, now - kTickNs);
            } else if (now > kResumeNs) {
                if (now == kResumeNs + kTickNs && heldBackNs > 0)
                    pacer.add(QByteArray(bytesOf(heldBackNs), '\x01'), now, kStopNs - heldBackNs);
                // A resumed stream counts on from what it handed over; a reopened one from its opening.
                const qint64 deviceStart = reopened ? now - kTickNs : kStopNs + (now - kTickNs - kResumeNs);
                pacer.add(QByteArray(bytesOf(kTickNs), '\x01'), now, deviceStart);
            }
            recording += pacer.take(now);
        }
        recording += pacer.take(kEndNs) + pacer.catchUp(kEndNs);

        QStringList wrong;
        for (qint64 ms = 0; ms + kStepMs <= msAt(recording.size()); ms += kStepMs) {
            const bool silent = !recording.mid(ms * kBytesPerSecond / 1000, kStepMs * kBytesPerSecond / 1000)
                                     .contains('\x01');
            const bool missing = ms >= kStopNs / 1'000'000 && ms < kResumeNs / 1'000'000;
            const bool nearEdge
                = qAbs(ms - kStopNs / 1'000'000) <= kEdgeMs || qAbs(ms - kResumeNs / 1'000'000) <= kEdgeMs;
            if (!nearEdge && silent != missing && wrong.size() < 5)
                wrong << QStringLiteral("%1 at %2 ms")
                             .arg(silent ? QLatin1String("silence") : QLatin1String("speech"))
                             .arg(ms);
        }
        const QString figures = QStringLiteral("%1 ms recorded of %2 ms, %3 ms missing")
                                    .arg(msAt(recording.size()))
                                    .arg(kEndNs / 1'000'000)
                                    .arg(msOf(pacer.missingBytes()));
        qInfo("%s", qPrintable(figures));
        QVERIFY2(wrong.isEmpty(),
                 qPrintable(figures + QStringLiteral(": ") + wrong.join(QStringLiteral(", "))));
        QVERIFY2(qAbs(msAt(recording.size()) - kEndNs / 1'000'000) <= 200, qPrintable(figures));
    }
};

QTEST_GUILESS_MAIN(CapturePacerTest)
#include "tst_capture_pacer.moc"
