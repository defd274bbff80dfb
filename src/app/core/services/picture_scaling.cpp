#include "picture_scaling.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>

namespace vesk::picture_scaling {

namespace {

// A reduced picture's JPEG quality: its thumbnails and avatars show no loss, at a fifth to a tenth of
// its decoded size.
constexpr int kCompactQuality = 90;

// The middle `size` of `scaled`, which covers it.
QImage middleOf(const QImage &scaled, QSize size)
{
    return scaled.copy((scaled.width() - size.width()) / 2, (scaled.height() - size.height()) / 2,
                       size.width(), size.height());
}

// A phone stores a photo as its sensor saw it and says in its EXIF orientation how it stands: the reader
// turns it upright.
void turnUpright(QImageReader &reader)
{
    reader.setAutoTransform(true);
}

// The reader's picture turned a quarter: its sides swap once it is upright.
bool turnsAQuarter(const QImageReader &reader)
{
    return reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
}

// `bytes` read as a picture, decoded straight at the size `scale` picks for its own upright size (a
// camera photo is never held whole), and that size; nothing when they are no picture.
// What `use` makes of a reader of `bytes` that turns the picture upright.
template<typename Use> auto readUpright(const QByteArray &bytes, Use use)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    turnUpright(reader);
    return use(reader);
}

// The upright size of the reader's picture: the stored one, its sides swapped when it turns a quarter.
QSize uprightSizeOf(const QImageReader &reader)
{
    const QSize stored = reader.size();
    return turnsAQuarter(reader) ? stored.transposed() : stored;
}

// The upright reader's picture at the size `scale` gives for its upright size.
template<typename Scale> Reduced readScaled(QImageReader &reader, Scale scale)
{
    const QSize original = uprightSizeOf(reader);
    if (!original.isValid() || original.isEmpty())
        return {};
    // The reader scales the stored pixels before it turns them.
    const QSize scaled = scale(original);
    if (scaled != original)
        reader.setScaledSize(turnsAQuarter(reader) ? scaled.transposed() : scaled);
    return {reader.read(), original};
}

template<typename Scale> Reduced readAt(const QByteArray &bytes, Scale scale)
{
    return readUpright(bytes, [&scale](QImageReader &reader) { return readScaled(reader, scale); });
}

// `scaled`, the picture scaled for `size` as `fit` says, cropped to `size` when it covers it.
QImage fitted(const QImage &scaled, QSize size, Fit fit)
{
    if (scaled.isNull() || fit == Fit::within)
        return scaled;
    return middleOf(scaled, size);
}

} // namespace

QSize scaledSize(QSize original, QSize size, Fit fit)
{
    QSize scaled = original;
    if (fit == Fit::cover)
        scaled = original.scaled(size, Qt::KeepAspectRatioByExpanding);
    else if (original.width() > size.width() || original.height() > size.height())
        scaled = original.scaled(size, Qt::KeepAspectRatio);
    // A very thin picture keeps a line of pixels rather than rounding to nothing.
    return scaled.expandedTo(QSize(1, 1));
}

QImage decode(const QByteArray &bytes, QSize size, Fit fit)
{
    const Reduced read
        = readAt(bytes, [size, fit](QSize original) { return scaledSize(original, size, fit); });
    return fitted(read.picture, size, fit);
}

Reduced decodeReduced(const QByteArray &bytes, QSize box)
{
    return readAt(bytes, [box](QSize original) { return scaledSize(original, box, Fit::within); });
}

QImage rescale(const QImage &reduced, QSize original, QSize size, Fit fit)
{
    const QSize scaled = scaledSize(original, size, fit);
    const QImage picture = scaled == reduced.size()
        ? reduced
        : reduced.scaled(scaled, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return fitted(picture, size, fit);
}

QSize uprightSize(const QByteArray &bytes)
{
    return readUpright(bytes, [](const QImageReader &reader) { return uprightSizeOf(reader); });
}

QImage decodeWhole(const QByteArray &bytes)
{
    return readUpright(bytes, [](QImageReader &reader) { return reader.read(); });
}

QImage readWithin(const QString &path, QSize box)
{
    QImageReader reader(path);
    turnUpright(reader);
    return readScaled(reader, [box](QSize original) { return scaledSize(original, box, Fit::within); })
        .picture;
}

QByteArray encodeCompact(const QImage &reduced)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    const bool transparent = reduced.hasAlphaChannel();
    QImageWriter writer(&buffer, transparent ? "PNG" : "JPEG");
    if (!transparent)
        writer.setQuality(kCompactQuality);
    if (!writer.write(reduced))
        return {};
    bytes.squeeze();
    return bytes;
}

QImage decodeReducedAt(const QByteArray &bytes, QSize original, QSize size, Fit fit)
{
    const Reduced read = readAt(bytes, [&](QSize) { return scaledSize(original, size, fit); });
    return fitted(read.picture, size, fit);
}

} // namespace vesk::picture_scaling
