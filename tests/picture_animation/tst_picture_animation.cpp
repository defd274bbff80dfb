// Guards animated pictures: their frames are decoded beside the window, shown in order and at the size
// asked, looping; a pause decodes nothing more and plays on from where it stopped; a picture that breaks
// off mid-way stops on its last good frame with a line in the log.
#include "fakes/gif_writer.h"
#include "fakes/log_capture.h"
#include "features/chat/presentation/widgets/timeline/picture_animation.h"
#include "support/window_stretch.h"

#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

using namespace vesk;
using testsupport::StretchTicks;
using testsupport::WindowStretch;

namespace {

constexpr int kCells = 16;

// Frame `index` of a 1024 × 1024 picture: black with one white cell of a 16 × 16 grid, the index-th.
QImage numberedFrame(int index, int side = 1024)
{
    QImage frame(side, side, QImage::Format_RGB32);
    frame.fill(Qt::black);
    const int cell = side / kCells;
    const int at = index % (kCells * kCells);
    for (int y = 0; y < cell; ++y) {
        for (int x = 0; x < cell; ++x)
            frame.setPixel((at % kCells) * cell + x, (at / kCells) * cell + y, qRgb(255, 255, 255));
    }
    return frame;
}

// The index a frame shows at any size: its white cell; -1 when there is none.
int frameIndex(const QImage &frame)
{
    const int cell = frame.width() / kCells;
    for (int at = 0; at < kCells * kCells; ++at) {
        const QPoint middle((at % kCells) * cell + cell / 2, (at / kCells) * cell + cell / 2);
        if (qGray(frame.pixel(middle)) > 200)
            return at;
    }
    return -1;
}

QByteArray numberedGif(int frames, int delayMs, int side = 1024)
{
    QList<QImage> list;
    for (int i = 0; i < frames; ++i)
        list << numberedFrame(i, side);
    return fakes::gifOf(list, delayMs);
}

} // namespace

class PictureAnimationTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A 1024 × 1024 picture whose every frame is new: the window's timer keeps firing while it plays,
    // the decoding is spent beside it, and every frame comes in order at the size asked, round again
    // after the last.
    void framesDecodeBesideTheWindow()
    {
        const int frames = 24;
        PictureAnimation animation(numberedGif(frames, 20), QSize(512, 512));
        QList<int> shown;
        QList<QSize> sizes;
        connect(&animation, &PictureAnimation::frameChanged, this, [&] {
            shown << frameIndex(animation.frame());
            sizes << animation.frame().size();
        });
        WindowStretch stretch;
        const StretchTicks ticks(stretch);
        QVERIFY(animation.frame().isNull());
        animation.play();
        QTRY_VERIFY_WITH_TIMEOUT(shown.size() >= frames + 4, 120000);
        stretch.end();
        animation.pause();
        QVERIFY2(stretch.ticks >= 5 && stretch.windowAnswered(), qPrintable(stretch.figures()));
        for (int i = 0; i < shown.size(); ++i)
            QCOMPARE(shown[i], i % frames);
        QVERIFY(
            std::all_of(sizes.cbegin(), sizes.cend(), [](QSize size) { return size == QSize(512, 512); }));
    }

    // Paused, it decodes nothing more and shows the same frame; played again, it goes on with the next.
    void pausedDecodesNothingMore()
    {
        PictureAnimation animation(numberedGif(12, 30), QSize(256, 256));
        QList<int> shown;
        connect(&animation, &PictureAnimation::frameChanged, this,
                [&] { shown << frameIndex(animation.frame()); });
        animation.play();
        QTRY_VERIFY_WITH_TIMEOUT(shown.size() >= 3, 60000);
        animation.pause();
        QVERIFY(!animation.isPlaying());
        const int pausedAt = shown.last();
        QTRY_COMPARE_WITH_TIMEOUT(QThreadPool::globalInstance()->activeThreadCount(), 0, 60000);
        const QImage still = animation.frame();
        // Ten frames' time: a worker still at it would have decoded and shown another.
        QTest::qWait(300);
        QCOMPARE(QThreadPool::globalInstance()->activeThreadCount(), 0);
        QCOMPARE(shown.last(), pausedAt);
        QCOMPARE(animation.frame(), still);
        animation.play();
        QTRY_VERIFY_WITH_TIMEOUT(shown.last() != pausedAt, 60000);
        QCOMPARE(shown[shown.indexOf(pausedAt) + 1], (pausedAt + 1) % 12);
    }

    // Cut off after the fifth frame's headers, before any of its pixels: the four before it play, then it
    // stops on the fourth and says why.
    void brokenOffMidwayStopsWithALogLine()
    {
        const QByteArray whole = numberedGif(8, 20, 128);
        // Where the fifth frame starts: the end of a picture of four, less its trailer.
        const qsizetype fifth = numberedGif(4, 20, 128).size() - 1;
        // Its control block (8 bytes), its descriptor (10) and its code size (1).
        const QByteArray cut = whole.left(fifth + 19);
        QVERIFY(PictureAnimation::isPlayable(cut));
        fakes::LogCapture log;
        PictureAnimation animation(cut, QSize(128, 128));
        QList<int> shown;
        connect(&animation, &PictureAnimation::frameChanged, this,
                [&] { shown << frameIndex(animation.frame()); });
        animation.play();
        QTRY_VERIFY_WITH_TIMEOUT(log.contains(QStringLiteral("the animation stops")), 60000);
        QVERIFY(!animation.isPlaying());
        QTRY_COMPARE_WITH_TIMEOUT(QThreadPool::globalInstance()->activeThreadCount(), 0, 60000);
        QCoreApplication::processEvents();
        QCOMPARE(shown, (QList<int> {0, 1, 2, 3}));
        QCOMPARE(frameIndex(animation.frame()), 3);
        // Asked again, it stays stopped.
        animation.play();
        QVERIFY(!animation.isPlaying());
    }
};

QTEST_MAIN(PictureAnimationTest)
#include "tst_picture_animation.moc"
