#include "camera_backend.h"

namespace vesk::plugins {

QImage CameraFrame::toImage() const
{
    if (width <= 0 || height <= 0 || bytesPerRow < width * 4
        || qint64(bytes.size()) < qint64(bytesPerRow) * (height - 1) + qint64(width) * 4)
        return {};
    // The image keeps its own reference to the bytes for as long as it lives.
    auto *held = new QByteArray(bytes);
    return QImage(
        reinterpret_cast<const uchar *>(held->constData()), width, height, bytesPerRow, QImage::Format_RGB32,
        [](void *data) { delete static_cast<QByteArray *>(data); }, held);
}

} // namespace vesk::plugins
