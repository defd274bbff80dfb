#pragma once

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QTransform>

class QString;

// The avatar crop's pure geometry: the picture is laid out in a 360 px box, the box is panned and
// zoomed by one transformation, and the 360 px square is rendered to 512 x 512.
namespace vesk::avatar_crop {

inline constexpr qreal kSide = 360;
inline constexpr int kOutputSide = 512;
inline constexpr qreal kMinScale = 1;
inline constexpr qreal kMaxScale = 4;
inline constexpr qreal kStartScale = 1.3;
// Pictures larger than this on a side are read scaled down to it.
inline constexpr int kMaxPictureSide = 4096;

// The picture's place in the box: at its own aspect ratio, scaled down to fit, never enlarged, centred.
QRectF fittedRect(const QSizeF &picture);
// The scale a picture starts at: 1.3, or more where the picture would leave a band in the square at
// 1.3 (a wide or tall picture, a small one), so the photo saved untouched is all picture; at most 4.
qreal startScale(const QSizeF &picture);
// Scale `scale` about the square's centre.
QTransform centredAt(qreal scale);
// `transform` with its scale held within 1 to 4 and its pan keeping the box over the whole square.
QTransform bounded(const QTransform &transform);
// `transform` zoomed by `factor` keeping the point under `pointer` (square coordinates) in place.
QTransform zoomedAbout(const QTransform &transform, const QPointF &pointer, qreal factor);
// `transform` moved by `delta`, within the bound.
QTransform panned(const QTransform &transform, const QPointF &delta);
// The square as the user framed it, 512 x 512; what the box does not cover stays transparent.
QImage renderCrop(const QImage &picture, const QTransform &transform);
// The picture at `path` upright (as its EXIF orientation says), at most 4096 px on a side; null when
// it cannot be decoded.
QImage readPicture(const QString &path);

} // namespace vesk::avatar_crop
