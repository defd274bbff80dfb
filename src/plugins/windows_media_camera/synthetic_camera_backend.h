#pragma once

#include "camera_backend.h"

class QTimer;

namespace vesk::plugins {

// A camera for tests and machines without one: 640 × 480 frames at 15 fps whose rows are padded
// beyond width × 4, pictures as JPEG, and recordings written as a non-empty file.
class SyntheticCameraBackend : public CameraBackend
{
    Q_OBJECT

public:
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 480;
    static constexpr int kBytesPerRow = kWidth * 4 + 64;
    static constexpr int kFrameIntervalMs = 66;
    static inline const QString kDeviceId = QStringLiteral("synthetic-0");

    // Whether the listed cameras open: a busy one (held by another program) is listed but won't.
    enum class Access { free, busy };

    // `cameraCount` cameras, "synthetic-0", "synthetic-1", …; each paints its own colours.
    explicit SyntheticCameraBackend(int cameraCount = 1, Access access = Access::free,
                                    QObject *parent = nullptr);
    // The id of the camera open now; empty when none is.
    QString openDevice() const { return _openDevice; }

    QList<CameraDeviceInfo> devices() override;
    bool open(const QString &deviceId, QSize wanted) override;
    QSize frameSize() const override { return {kWidth, kHeight}; }
    void close() override;
    void takePicture(PictureCallback done) override;
    bool startRecording(const QString &filePath, bool withAudio) override;
    void stopRecording(RecordingCallback done) override;

private:
    CameraFrame nextFrame();

    QTimer *_timer;
    int _cameraCount;
    Access _access;
    QString _openDevice;
    int _tick = 0;
    QString _recordingPath;
};

} // namespace vesk::plugins
