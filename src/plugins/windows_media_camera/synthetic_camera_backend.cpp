/*
 * Fakes one or more cameras without hardware. While a device is open, a timer emits a freshly
 * painted frame every interval; each picture and each recording is a JPEG of one such frame.
 * open() records which device is open and starts the timer; close() stops the timer and forgets
 * the device. The open device chooses the frame colours. Picture and recording results are handed
 * back on a later event-loop turn, not inside the call.
 */
#include "synthetic_camera_backend.h"

#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <QTimer>

namespace vesk::plugins {

namespace {

// Index 0 gives "synthetic-0", the same id as kDeviceId.
QString deviceId(int index)
{
    return QStringLiteral("synthetic-%1").arg(index);
}

} // namespace

SyntheticCameraBackend::SyntheticCameraBackend(int cameraCount, Access access, QObject *parent)
    : CameraBackend(parent)
    , _timer(new QTimer(this))
    , _cameraCount(cameraCount)
    , _access(access)
{
    _timer->setInterval(kFrameIntervalMs);
    // Each timeout paints a new frame, so the stripe moves once per emitted frame.
    connect(_timer, &QTimer::timeout, this, [this] { Q_EMIT frameCaptured(nextFrame()); });
}

QList<CameraDeviceInfo> SyntheticCameraBackend::devices()
{
    QList<CameraDeviceInfo> list;
    // With three cameras the names are "Câmera sintética", "Câmera sintética 2" and "Câmera
    // sintética 3"; a count of zero lists none.
    for (int index = 0; index < _cameraCount; ++index)
        list.append({deviceId(index),
                     index == 0 ? QStringLiteral("Câmera sintética")
                                : QStringLiteral("Câmera sintética %1").arg(index + 1)});
    return list;
}

bool SyntheticCameraBackend::open(const QString &id, QSize)
{
    // An empty id picks the first camera. The wanted size is ignored because frames are always
    // kWidth × kHeight.
    const QString wanted = id.isEmpty() ? deviceId(0) : id;
    bool known = false;
    for (int index = 0; index < _cameraCount; ++index)
        known = known || deviceId(index) == wanted;
    // A busy camera fails even though it is listed, and so does any id outside synthetic-0 …
    // synthetic-(cameraCount − 1); nothing changes then.
    if (!known || _access == Access::busy)
        return false;
    _openDevice = wanted;
    _timer->start();
    return true;
}

void SyntheticCameraBackend::close()
{
    _timer->stop();
    _openDevice.clear();
}

CameraFrame SyntheticCameraBackend::nextFrame()
{
    // The buffer is kBytesPerRow × kHeight bytes and zero-filled, so the 64 padding bytes of each
    // row stay zero.
    CameraFrame frame {QByteArray(kBytesPerRow * kHeight, '\0'), kWidth, kHeight, kBytesPerRow};
    // Painted straight into the padded rows, so the padding is really there for readers to skip.
    QImage canvas(reinterpret_cast<uchar *>(frame.bytes.data()), kWidth, kHeight, kBytesPerRow,
                  QImage::Format_RGB32);
    QPainter painter(&canvas);
    QLinearGradient ground(0, 0, kWidth, kHeight);
    // The second camera's picture is warmer, so a switch shows.
    const bool second = !_openDevice.isEmpty() && _openDevice != deviceId(0);
    ground.setColorAt(0, second ? QColor(0x5F, 0x1E, 0x3A) : QColor(0x1E, 0x3A, 0x5F));
    ground.setColorAt(1, second ? QColor(0x76, 0x5B, 0x0F) : QColor(0x0F, 0x76, 0x6E));
    painter.fillRect(canvas.rect(), ground);
    // The stripe moves 12 pixels per tick and wraps: at tick 60 it starts at 720 % 640 = 80.
    const int x = (_tick * 12) % kWidth;
    painter.fillRect(QRect(x, 0, 40, kHeight), QColor(0xF5, 0x9E, 0x0B));
    painter.setBrush(QColor(0xE2, 0xE8, 0xF0));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPoint(kWidth / 2, kHeight / 2), 90, 90);
    // Painting must finish before the frame is returned, since the canvas writes straight into
    // frame.bytes.
    painter.end();
    ++_tick;
    return frame;
}

void SyntheticCameraBackend::takePicture(PictureCallback done)
{
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    nextFrame().toImage().save(&buffer, "JPEG", 85);
    // Answering on a later turn keeps the callback out of the caller's stack, as with a real
    // capture.
    QTimer::singleShot(0, this, [done, jpeg] { done(jpeg); });
}

bool SyntheticCameraBackend::startRecording(const QString &filePath, bool)
{
    QFile file(filePath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // One still frame stands for the recording: tests need a real, non-empty file.
    nextFrame().toImage().save(&file, "JPEG", 85);
    _recordingPath = filePath;
    return true;
}

void SyntheticCameraBackend::stopRecording(RecordingCallback done)
{
    // Clearing the path makes a second stop, or a stop without a start, report an empty path.
    const QString path = std::exchange(_recordingPath, QString());
    QTimer::singleShot(0, this, [done, path] { done(path); });
}

} // namespace vesk::plugins
