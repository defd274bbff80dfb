#include "picture_scaling.h"

#include <QBuffer>
#include <QImageReader>

namespace vesk::picture_scaling {

namespace {

// The middle `size` of `scaled`, which covers it.
QImage middleOf(const QImage &scaled, QSize size)
{
    return scaled.copy((scaled.width() - size.width()) / 2, (scaled.height() - size.height()) / 2,
                       size.width(), size.height());
}

// `bytes` read as a picture, decoded straight at the size `scale` picks for its own size (a camera photo
// is never held whole), and its own size; nothing when they are no picture.
template<typename Scale> Reduced readAt(const QByteArray &bytes, Scale scale)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize original = reader.size();
    if (!original.isValid() || original.isEmpty())
        return {};
    const QSize scaled = scale(original);
    if (scaled != original)
        reader.setScaledSize(scaled);
    return {reader.read(), original};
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
    if (read.picture.isNull() || fit == Fit::within)
        return read.picture;
    return middleOf(read.picture, size);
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
    if (fit == Fit::within)
        return picture;
    return middleOf(picture, size);
}

} // namespace vesk::picture_scaling
