/*
 * Pure geometry for the avatar crop. A picture is placed by fittedRect in a kSide box, and one
 * transformation holding only a uniform scale and a translation pans and zooms that box over the
 * square. bounded enforces the invariants, and zoomedAbout and panned both end in it. renderCrop
 * draws through the same fittedRect and transformation, scaled to the output size, so the saved
 * image matches what the canvas showed.
 */
#include "avatar_crop_geometry.h"

#include <QImageReader>
#include <QPainter>
#include <algorithm>

namespace vesk::avatar_crop {

QRectF fittedRect(const QSizeF &picture)
{
    if (picture.isEmpty())
        return {};
    // For example, a 720 x 360 picture gives min(1, 0.5, 1) = 0.5, so it is placed as 360 x 180 at
    // (0, 90).
    const qreal scale = std::min({1.0, kSide / picture.width(), kSide / picture.height()});
    const QSizeF size = picture * scale;
    return {(kSide - size.width()) / 2, (kSide - size.height()) / 2, size.width(), size.height()};
}

qreal startScale(const QSizeF &picture)
{
    const QRectF fitted = fittedRect(picture);
    if (fitted.isEmpty())
        return kStartScale;
    // Continuing the example, the short side of 180 needs 360 / 180 = 2 to cover the square. A
    // fitted 360 x 360 square needs only 1, and the clamp raises that to 1.3.
    const qreal cover = kSide / std::min(fitted.width(), fitted.height());
    return std::clamp(cover, kStartScale, kMaxScale);
}

QTransform centredAt(qreal scale)
{
    // At scale 2 the offset is (360 - 720) / 2 = -180, which puts the doubled box's centre on the
    // square's centre.
    const qreal offset = (kSide - kSide * scale) / 2;
    QTransform transform;
    transform.translate(offset, offset);
    transform.scale(scale, scale);
    return transform;
}

QTransform bounded(const QTransform &transform)
{
    const qreal scale = std::clamp(transform.m11(), kMinScale, kMaxScale);
    // At scale 2, lowest is -360, so dx stays within [-360, 0] and the 720 px box always spans 0
    // to 360. At scale 1 both pan values are forced to 0.
    const qreal lowest = kSide - kSide * scale;
    const qreal dx = std::clamp(transform.dx(), lowest, 0.0);
    const qreal dy = std::clamp(transform.dy(), lowest, 0.0);
    return QTransform(scale, 0, 0, scale, dx, dy);
}

QTransform zoomedAbout(const QTransform &transform, const QPointF &pointer, qreal factor)
{
    const qreal scale = transform.m11();
    const qreal next = std::clamp(scale * factor, kMinScale, kMaxScale);
    // ratio is 1 when the clamp stops the zoom, which leaves the pan unchanged.
    const qreal ratio = next / scale;
    // A box point under the pointer sits at dx + scale·p. Scaling its distance from the pointer by
    // ratio keeps it in place. For example, pointer 180, dx 0 and ratio 2 give 180 - 180·2 = -180.
    const qreal dx = pointer.x() - (pointer.x() - transform.dx()) * ratio;
    const qreal dy = pointer.y() - (pointer.y() - transform.dy()) * ratio;
    return bounded(QTransform(next, 0, 0, next, dx, dy));
}

QTransform panned(const QTransform &transform, const QPointF &delta)
{
    // bounded rebuilds the matrix from m11 alone, so the two scales stay equal.
    return bounded(QTransform(transform.m11(), 0, 0, transform.m22(), transform.dx() + delta.x(),
                              transform.dy() + delta.y()));
}

QImage renderCrop(const QImage &picture, const QTransform &transform)
{
    QImage out(kOutputSide, kOutputSide, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    // Maps the 360 square onto the 512 output, by a factor of about 1.42.
    painter.scale(kOutputSide / kSide, kOutputSide / kSide);
    painter.setClipRect(QRectF(0, 0, kSide, kSide));
    // Combined with the painter's scaling, the user's transformation works in square coordinates
    // here just as on the canvas.
    painter.setTransform(transform, true);
    painter.drawImage(fittedRect(picture.size()), picture);
    // The painter has to finish before the image is returned.
    painter.end();
    return out;
}

QImage readPicture(const QString &path)
{
    QImageReader reader(path);
    // Rotates or flips the image as its EXIF orientation says.
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    // size() is invalid when the header gives no size; the picture is then read at full size.
    if (size.isValid() && (size.width() > kMaxPictureSide || size.height() > kMaxPictureSide))
        reader.setScaledSize(size.scaled(kMaxPictureSide, kMaxPictureSide, Qt::KeepAspectRatio));
    return reader.read();
}

} // namespace vesk::avatar_crop
