#pragma once

#include <QImage>
#include <QSize>

class QByteArray;
class QString;

namespace vesk::picture_scaling {

// How a picture takes a size: `cover` scales it to cover the size and crops it to fill it (avatars),
// `within` scales it down to lie within the size keeping its shape (message pictures).
enum class Fit {
    cover,
    within,
};

// The picture's size, its shape kept, before a cover is cropped: what a picture of `original` size
// is scaled to for `size` and `fit`.
QSize scaledSize(QSize original, QSize size, Fit fit);

// Every picture is read upright, as its EXIF orientation says, and sized by its upright sides.

// The picture's own upright size; invalid when `bytes` are no picture.
QSize uprightSize(const QByteArray &bytes);
// `bytes` decoded whole; null when they are no picture.
QImage decodeWhole(const QByteArray &bytes);
// The picture file at `path` decoded within `box`, never enlarged; null when it is no picture.
QImage readWithin(const QString &path, QSize box);

// `bytes` decoded at `size` as `fit` says; null when they are no picture.
QImage decode(const QByteArray &bytes, QSize size, Fit fit);

// `bytes` decoded within `box`, never enlarged, and the picture's own size; a null picture when they
// are no picture.
struct Reduced
{
    QImage picture;
    QSize original;
};
Reduced decodeReduced(const QByteArray &bytes, QSize box);

// A picture of `original` size, already reduced to `reduced`, scaled on to `size` as `fit` says.
QImage rescale(const QImage &reduced, QSize original, QSize size, Fit fit);

// `reduced` encoded compactly: a JPEG at quality 90, a PNG when it has transparency; empty when it
// cannot be encoded.
QByteArray encodeCompact(const QImage &reduced);
// `bytes` of a picture of `original` size, kept reduced, decoded at `size` as `fit` says for the
// original; null when they are no picture.
QImage decodeReducedAt(const QByteArray &bytes, QSize original, QSize size, Fit fit);

} // namespace vesk::picture_scaling
