#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>

namespace vesk::fakes {

// `frames` (all of the first one's size) as a GIF file that loops for ever, each shown `frameDelayMs`
// (0: a still). Qt reads GIF but writes none. Colours are taken to 256 (3 bits of red and green, 2 of
// blue), so pure red, green, blue, black and white stay exact; the codes are written uncompressed, so a
// picture of noise weighs what its pixels do.
QByteArray gifOf(const QList<QImage> &frames, int frameDelayMs = 0);

} // namespace vesk::fakes
