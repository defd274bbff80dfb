#pragma once

#include "camera_backend.h"

#include <QPointer>
#include <memory>

class QAudioInput;
class QCamera;
class QImageCapture;
class QMediaCaptureSession;
class QMediaRecorder;
class QVideoFrame;
class QVideoSink;

namespace vesk::plugins {

// The system's cameras through Qt Multimedia: a capture session with a video sink for the frames,
// an image capture for pictures and a media recorder for videos.
class QtMultimediaCameraBackend : public CameraBackend
{
    Q_OBJECT

public:
    explicit QtMultimediaCameraBackend(QObject *parent = nullptr);
    ~QtMultimediaCameraBackend() override;

    QList<CameraDeviceInfo> devices() override;
    bool open(const QString &deviceId, QSize wanted) override;
    QSize frameSize() const override { return _size; }
    void close() override;
    void takePicture(PictureCallback done) override;
    bool startRecording(const QString &filePath, bool withAudio) override;
    void stopRecording(RecordingCallback done) override;

private:
    void onVideoFrame(const QVideoFrame &frame);

    std::unique_ptr<QMediaCaptureSession> _session;
    QPointer<QCamera> _camera;
    QPointer<QVideoSink> _sink;
    QPointer<QImageCapture> _imageCapture;
    QPointer<QMediaRecorder> _recorder;
    QPointer<QAudioInput> _audioInput;
    QSize _size;
};

} // namespace vesk::plugins
