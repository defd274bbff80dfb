#pragma once

#include "core/platform/platform_camera_frame.h"

#include <QPointer>
#include <QWidget>
#include <optional>

namespace vesk {

class CameraPreviewView;
class CameraPushSocket;
class Engine;
class WindowsCameraController;
namespace tulvane {
class TulvaneSpinner;
}

// The own camera in the call-control window: shows the first camera live and pushes every frame to
// the call engine's camera port, 1280 × 720 packed. Without a camera, when it does not open, or when
// its frames cannot be had, a crossed-out camera stands in its place with the reason under it. The camera is
// released when the preview goes.
class LocalCameraPreview : public QWidget
{
    Q_OBJECT

public:
    LocalCameraPreview(Engine &engine, quint16 port, QSize size, QWidget *parent = nullptr);
    ~LocalCameraPreview() override;

    QSize sizeHint() const override { return _size; }
    bool isReady() const { return _ready; }
    bool isStreamUnavailable() const { return _streamUnavailable; }
    const std::optional<QString> &cameraId() const { return _cameraId; }
    // Why the crossed-out camera shows; empty while the live picture (or the spinner) does.
    QString placeholderReason() const;
    // Frames handed to the push socket (dropped ones included).
    qint64 pushedFrames() const { return _pushedFrames; }

    void onImageAvailable(const PlatformCameraFrame &frame);

Q_SIGNALS:
    void readyChanged();

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void start();
    void initDevice();
    void onDevicesListed(const std::optional<QString> &cameraId);
    void onCameraReady();
    void onStreamStartFailed(const QString &failure);
    void onOpenFailed();
    void layoutChildren();

    Engine &_engine;
    quint16 _port;
    QSize _size;
    WindowsCameraController *_controller;
    CameraPushSocket *_pushSocket;
    tulvane::TulvaneSpinner *_spinner;
    QPointer<CameraPreviewView> _live;
    std::optional<QString> _cameraId;
    bool _started = false;
    bool _ready = false;
    bool _streamUnavailable = false;
    bool _openFailed = false;
    qint64 _pushedFrames = 0;
};

} // namespace vesk
