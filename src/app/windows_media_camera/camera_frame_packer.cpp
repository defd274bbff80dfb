/*
 * Checks a frame's geometry against its byte count, then returns its rows tightly packed, or
 * letterboxes any other size onto a black 1280 × 720 RGB32 image.
 */
#include "camera_frame_packer.h"

#include <QImage>
#include <QPainter>

namespace vesk {

namespace {

bool isReadable(const PlatformCameraFrame &frame)
{
    if (frame.width <= 0 || frame.height <= 0 || frame.bytesPerRow < frame.width * 4)
        return false;
    // The last row needs only width × 4 bytes, not a whole stride: 2 × 2 pixels with a stride of
    // 12 need 12 + 8 = 20 bytes.
    const qint64 needed = qint64(frame.bytesPerRow) * (frame.height - 1) + qint64(frame.width) * 4;
    return qint64(frame.bytes.size()) >= needed;
}

} // namespace

std::optional<QByteArray> CameraFramePacker::packRows(const PlatformCameraFrame &frame)
{
    if (!isReadable(frame))
        return std::nullopt;
    const qsizetype row = qsizetype(frame.width) * 4;
    // Already tight and of exact length: the array is returned as it is.
    if (frame.bytesPerRow == row && frame.bytes.size() == row * frame.height)
        return frame.bytes;
    QByteArray packed(row * frame.height, Qt::Uninitialized);
    // Copies width × 4 bytes from each strided row, dropping the padding at the row's end.
    for (int i = 0; i < frame.height; ++i)
        std::memcpy(packed.data() + i * row, frame.bytes.constData() + qsizetype(i) * frame.bytesPerRow, row);
    return packed;
}

std::optional<QByteArray> CameraFramePacker::forEngine(const PlatformCameraFrame &frame)
{
    if (!isReadable(frame))
        return std::nullopt;
    if (frame.width == kWidth && frame.height == kHeight)
        return packRows(frame);
    const QImage source(reinterpret_cast<const uchar *>(frame.bytes.constData()), frame.width, frame.height,
                        frame.bytesPerRow, QImage::Format_RGB32);
    QImage target(kWidth, kHeight, QImage::Format_RGB32);
    target.fill(Qt::black);
    // A 640 × 480 frame scales to 960 × 720 and is drawn at x = 160, leaving 160-pixel black bars
    // at the sides.
    const QSize fitted = source.size().scaled(kWidth, kHeight, Qt::KeepAspectRatio);
    QPainter painter(&target);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(QPoint((kWidth - fitted.width()) / 2, (kHeight - fitted.height()) / 2), fitted),
                      source);
    painter.end();
    return QByteArray(reinterpret_cast<const char *>(target.constBits()), qsizetype(target.sizeInBytes()));
}

} // namespace vesk
