/*
 * Draws moving test pictures. The constructor paints a gradient, a title and a caption once into
 * `_background`. Each call to frame copies that image, adds a bar that sweeps across and the given
 * time, and encodes the result as JPEG at quality 75. Because `_frames` is kept between calls, the
 * bar moves from frame to frame, so two frames in the same second still differ. noise is a
 * separate static path: it makes seeded random-pixel pictures and caches the encoded bytes for the
 * rest of the run.
 */
#include "synthetic_picture.h"

#include "encoded_picture.h"

#include <QDateTime>
#include <QFont>
#include <QHash>
#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>

namespace vesk::fakes {

namespace {

// One bar crossing takes 90 frames, and the 91st frame starts the bar again at the left edge.
constexpr int kSweepFrames = 90;

QFont pictureFont(int pixelSize, int weight)
{
    // A pixel size rather than a point size keeps the text the same height within the fixed 1280 ×
    // 720 picture, whatever the resolution of the machine's screen.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Weight(weight));
    return font;
}

} // namespace

SyntheticPicture::SyntheticPicture(Kind kind, const QString &name, const QString &caption)
    : _background(kWidth, kHeight, QImage::Format_RGB32)
{
    // What never changes is drawn once; a frame only adds the sweep and the clock.
    QPainter painter(&_background);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient ground(0, 0, kWidth, kHeight);
    // Only the starting colour depends on the kind, so screen and camera pictures can be told
    // apart while sharing the same dark lower-right corner.
    if (kind == Kind::screen) {
        ground.setColorAt(0, QColor(0x1E, 0x3A, 0x8A));
        ground.setColorAt(1, QColor(0x0F, 0x17, 0x2A));
    } else {
        ground.setColorAt(0, QColor(0x13, 0x4E, 0x4A));
        ground.setColorAt(1, QColor(0x0F, 0x17, 0x2A));
    }
    painter.fillRect(_background.rect(), ground);
    painter.setPen(QColor(0xF8, 0xFA, 0xFC));
    painter.setFont(pictureFont(72, 700));
    const QString title = kind == Kind::screen ? QStringLiteral("Tela de %1").arg(name)
                                               : QStringLiteral("Câmera de %1").arg(name);
    painter.drawText(QRect(0, 150, kWidth, 100), Qt::AlignCenter, title);
    painter.setPen(QColor(0xCB, 0xD5, 0xE1));
    painter.setFont(pictureFont(36, 400));
    painter.drawText(QRect(0, 260, kWidth, 60), Qt::AlignCenter, caption);
}

QByteArray SyntheticPicture::frame(const QDateTime &now)
{
    QImage image = _background.copy();
    QPainter painter(&image);
    // Post-increment gives step 0 to the first frame, and the modulo keeps step between 0 and 89
    // however many frames have been made.
    const int step = int(_frames++ % kSweepFrames);
    const int barWidth = 160;
    // Spreads the steps over the 1120 pixels the bar can travel. Step 0 gives x 0 and step 89
    // gives 1120, so the bar ends flush with the right edge. Step 45 gives 1120 × 45 / 89 = 566.
    const int x = (kWidth - barWidth) * step / (kSweepFrames - 1);
    painter.fillRect(QRect(x, 560, barWidth, 24), QColor(0x22, 0xD3, 0xEE));
    painter.setPen(QColor(0xF8, 0xFA, 0xFC));
    painter.setFont(pictureFont(96, 700));
    painter.drawText(QRect(0, 360, kWidth, 140), Qt::AlignCenter, now.toString(QStringLiteral("HH:mm:ss")));
    // Ends the painting before the image is handed to the encoder.
    painter.end();
    return encodedPicture(image, "JPEG", 75);
}

QByteArray SyntheticPicture::noise(QSize size, const char *format)
{
    // Encoding megapixels of noise takes seconds on a busy machine: each picture is made once a run.
    static QHash<QString, QByteArray> made;
    // The format is part of the key, so the same size asked for as PNG and as JPEG is cached as
    // two separate entries.
    const QString key
        = QStringLiteral("%1x%2 %3").arg(size.width()).arg(size.height()).arg(QLatin1String(format));
    if (const auto found = made.constFind(key); found != made.cend())
        return *found;
    QImage image(size, QImage::Format_RGB32);
    // The seed depends only on the size, so the same size always gives the same pixels. For
    // example, 100 × 50 seeds 100 × 7919 + 50 = 791950.
    QRandomGenerator random(quint32(size.width()) * 7919u + quint32(size.height()));
    for (int y = 0; y < image.height(); ++y) {
        // An RGB32 line holds one 32-bit value per pixel, so one fillRange call fills the whole
        // line with random bits.
        auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
        random.fillRange(line, image.width());
        // Forces the top byte to 0xFF, as the RGB32 format expects of every pixel, and leaves the
        // random colour bits in place.
        for (int x = 0; x < image.width(); ++x)
            line[x] |= 0xFF000000u;
    }
    // A PNG is stored without compression, which noise would not repay and which took seconds to try.
    const int quality = qstrcmp(format, "JPEG") == 0 ? 95 : qstrcmp(format, "PNG") == 0 ? 100 : -1;
    // Storing into `made` serves later calls from the cache. Any format other than JPEG or PNG
    // gets quality -1.
    return made[key] = encodedPicture(image, format, quality);
}

} // namespace vesk::fakes
