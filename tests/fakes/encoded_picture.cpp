/*
 * Turns images into file bytes for fakes to serve: GIF goes to the project's own writer and every
 * other format through QImage::save. Also makes one very large PNG.
 */
#include "encoded_picture.h"

#include "gif_writer.h"

#include <QBuffer>

namespace vesk::fakes {

QByteArray encodedPicture(const QImage &image, const char *format, int quality)
{
    // GIF is matched ignoring case and written as a single frame; `quality` is not used for it.
    if (qstricmp(format, "GIF") == 0)
        return gifOf({image});
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return bytes;
}

QByteArray largePng()
{
    // Red and green repeat every 256 pixels and blue steps in 24-pixel diagonal bands;
    // uncompressed, the image holds about 144 MB.
    QImage large(6000, 6000, QImage::Format_RGB32);
    for (int y = 0; y < large.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(large.scanLine(y));
        for (int x = 0; x < large.width(); ++x)
            line[x] = qRgb(x % 256, y % 256, (x / 24 + y / 24) % 256);
    }
    return encodedPicture(large, "PNG");
}

} // namespace vesk::fakes
