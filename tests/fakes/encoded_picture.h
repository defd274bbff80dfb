#pragma once

#include <QByteArray>
#include <QImage>

namespace vesk::fakes {

// `image` as the bytes of a file of `format` ("PNG", "JPEG", "GIF"...), at `quality` (-1: the format's
// default; GIF has none).
QByteArray encodedPicture(const QImage &image, const char *format = "PNG", int quality = -1);

// A 6 000 × 6 000 PNG of gradients that compresses well: light to send, seconds to decode.
QByteArray largePng();

} // namespace vesk::fakes
