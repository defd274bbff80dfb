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

} // namespace

QSize scaledSize(QSize original, QSize size, Fit fit)
{
    if (fit == Fit::cover)
        return original.scaled(size, Qt::KeepAspectRatioByExpanding);
    const bool larger = original.width() > size.width() || original.height() > size.height();
    return larger ? original.scaled(size, Qt::KeepAspectRatio) : original;
}

QImage decode(const QByteArray &bytes, QSize size, Fit fit)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize original = reader.size();
    if (!original.isValid() || original.isEmpty())
        return {};
    const QSize scaled = scaledSize(original, size, fit);
    // Decoded straight at its size: a camera photo is never held whole.
    if (scaled != original)
        reader.setScaledSize(scaled);
    const QImage picture = reader.read();
    if (picture.isNull() || fit == Fit::within)
        return picture;
    return middleOf(picture, size);
}

Reduced decodeReduced(const QByteArray &bytes, QSize box)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize original = reader.size();
    if (!original.isValid() || original.isEmpty())
        return {};
    const QSize scaled = scaledSize(original, box, Fit::within);
    if (scaled != original)
        reader.setScaledSize(scaled);
    return {reader.read(), original};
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
