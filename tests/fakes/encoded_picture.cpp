#include "encoded_picture.h"

#include "gif_writer.h"

#include <QBuffer>

namespace vesk::fakes {

QByteArray encodedPicture(const QImage &image, const char *format, int quality)
{
    if (qstricmp(format, "GIF") == 0)
        return gifOf({image});
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return bytes;
}

} // namespace vesk::fakes
