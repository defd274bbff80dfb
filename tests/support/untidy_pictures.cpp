/*
 * Builds test pictures: filled() makes solid ARGB images that are then encoded, noise comes from
 * SyntheticPicture, and addUntidyPictureRows turns them into rows for the calling test's data
 * function.
 */
#include "untidy_pictures.h"

#include "fakes/encoded_picture.h"
#include "fakes/gif_writer.h"
#include "fakes/synthetic_picture.h"

#include <QPainter>
#include <QTest>

namespace vesk::testsupport {

namespace {

QImage filled(QSize size, const QColor &colour)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

} // namespace

QByteArray heicPhoto()
{
    // The explicit 24 keeps the embedded zero bytes, where a C-string length would stop.
    QByteArray bytes("\x00\x00\x00\x18"
                     "ftypheic\x00\x00\x00\x00"
                     "mif1heic",
                     24);
    bytes.append(QByteArray(4096, '\x5A'));
    return bytes;
}

QList<QImage> movingFrames()
{
    return {filled({120, 90}, Qt::red), filled({120, 90}, Qt::green), filled({120, 90}, Qt::blue),
            filled({120, 90}, Qt::white)};
}

void addUntidyPictureRows()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QColor>("middle");
    // 4300 × 4300 = 18,490,000 pixels of noise at about 9 bits each makes the first row's GIF
    // about 20.8 MB.
    const QColor orange(255, 146, 0);
    // Past the 16 MiB a plain request takes; a GIF of noise weighs about 9 bits a pixel.
    QTest::newRow("20 MB GIF") << fakes::SyntheticPicture::noise({4300, 4300}, "GIF") << true << QColor();
    QTest::newRow("17 MB photo") << fakes::SyntheticPicture::noise({4600, 3450}, "JPEG") << true << QColor();
    QTest::newRow("HEIC") << heicPhoto() << false << QColor();
    // Shapes one to three pixels thin; the middle is checked within two pixels, as such a line may
    // land beside the exact centre.
    QTest::newRow("1 x 4000") << fakes::encodedPicture(filled({1, 4000}, orange)) << true << orange;
    QTest::newRow("3 x 4000") << fakes::encodedPicture(filled({3, 4000}, orange)) << true << orange;
    QTest::newRow("4000 x 1") << fakes::encodedPicture(filled({4000, 1}, orange)) << true << orange;
    QTest::newRow("2000 x 3") << fakes::encodedPicture(filled({2000, 3}, orange)) << true << orange;
    QImage glass = filled({300, 200}, Qt::transparent);
    // The square covers 100..200 across and 50..150 down on the 300 × 200 canvas, so the middle is
    // orange though the edges are clear.
    QPainter(&glass).fillRect(QRect(100, 50, 100, 100), orange);
    QTest::newRow("transparent PNG") << fakes::encodedPicture(glass) << true << orange;
    QTest::newRow("WebP") << fakes::encodedPicture(filled({300, 200}, orange), "WEBP", 90) << true << orange;
    // A JPEG's start, then nothing a decoder can use.
    QByteArray corrupt = fakes::encodedPicture(filled({300, 200}, orange), "JPEG").left(20);
    corrupt.append(QByteArray(6000, '\x13'));
    QTest::newRow("corrupt JPEG") << corrupt << false << QColor();
    // No middle colour, as the frames change it every kMovingFrameMs.
    QTest::newRow("animated GIF") << fakes::gifOf(movingFrames(), kMovingFrameMs) << true << QColor();
}

} // namespace vesk::testsupport
