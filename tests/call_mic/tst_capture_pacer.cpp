// Guards the pace at which captured audio is passed on, over a simulated clock: a microphone whose
// clock runs fast or slow, one that hands over seconds at once, and one far too fast.
#include "features/call/data/capture_pacer.h"

#include <QTest>
#include <algorithm>

using namespace vesk;

namespace {

constexpr int kRate = 48000;
constexpr qint64 kBytesPerSecond = kRate * 2;
constexpr qint64 kTickNs = 20'000'000;

qint64 msOf(qint64 bytes)
{
    return bytes * 1000 / kBytesPerSecond;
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
                pacer.add(QByteArray(source - handedOver, '\x01'));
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
};

QTEST_GUILESS_MAIN(CapturePacerTest)
#include "tst_capture_pacer.moc"
