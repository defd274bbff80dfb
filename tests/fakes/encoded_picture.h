#pragma once

#include <QByteArray>
#include <QImage>

namespace vesk::fakes {

// `image` as the bytes of a file of `format` ("PNG", "JPEG"...), at `quality` (-1: the format's default).
QByteArray encodedPicture(const QImage &image, const char *format = "PNG", int quality = -1);

} // namespace vesk::fakes
