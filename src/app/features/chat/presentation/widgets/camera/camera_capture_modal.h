#pragma once

#include "camera_capture_result.h"
#include "core/platform/platform_camera_device.h"

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class QBoxLayout;
class QComboBox;
class QLabel;
class QPushButton;
class QTimer;

namespace vesk {

class CameraCaptureHeader;
class CameraCaptureStage;
class CameraModeTabs;
class Engine;
class RoundIconButton;
class WindowsCameraController;

struct CameraCaptureOptions
{
    // The recording counter's tick; tests shorten it.
    int tickMs = 1000;
};

// The dialog in which the user takes a photo or records a short video (at most 180 s, without sound)
// with a camera of the computer, reviews it and sends it on or tries again. All camera work goes
// through a WindowsCameraController of the window's engine.
class CameraCaptureModal : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kMaxSeconds = 180;

    // Opens the dialog over `context`'s window in `mode` and answers what the user sent, or nothing
    // when the dialog was closed.
    static QCoro::Task<std::optional<CameraCaptureResult>>
    show(QWidget *context, Engine &engine, CameraCaptureMode mode, CameraCaptureOptions options = {});
    // The engine whose window holds `widget`, if any.
    static Engine *engineOf(const QWidget *widget);

    CameraCaptureModal(Engine &engine, CameraCaptureMode mode, CameraCaptureOptions options,
                       QWidget *parent = nullptr);
    ~CameraCaptureModal() override;

    CameraCaptureMode mode() const { return _mode; }
    const QList<PlatformCameraDevice> &cameras() const { return _cameras; }
    const std::optional<QString> &chosenCameraId() const { return _cameraId; }
    bool devicesListed() const { return _devicesListed; }
    bool previewReady() const { return _previewReady; }
    bool isRecording() const { return _recording; }
    bool isBusy() const { return _busy; }
    int seconds() const { return _seconds; }
    bool holdsCapture() const { return _photo || _videoPath; }
    const std::optional<QString> &errorText() const { return _errorText; }
    QString statusText() const;
    QString titleText() const;
    // The outcome the dialog closed with; shared so it outlives the dialog.
    std::shared_ptr<std::optional<CameraCaptureResult>> outcome() const { return _outcome; }

    // The controls, as a user presses them.
    void pressShutter();
    void requestMode(CameraCaptureMode mode);
    void chooseCamera(int index);
    void retry();
    void send();
    void closeDialog();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildHeader();
    QWidget *buildBottomRow();
    void refresh();
    void newPreview();
    void onPreviewReady(int generation);
    void onTick();
    QCoro::Task<void> listDevices();
    QCoro::Task<void> switchCamera(QString id);
    QCoro::Task<void> switchMode(CameraCaptureMode mode);
    QCoro::Task<void> takePhoto();
    QCoro::Task<void> startRecording();
    QCoro::Task<void> stopRecording();
    void onDevicesListed(QList<PlatformCameraDevice> cameras, QList<PlatformCameraDevice> microphones);
    void onPhoto(std::optional<QByteArray> bytes);
    void onRecordingStarted(bool started);
    void onRecordingStopped(std::optional<QString> path);
    void fail(const QString &logPrefix, const QString &shownPrefix, const QString &error);

    CameraCaptureOptions _options;
    WindowsCameraController *_controller;
    std::shared_ptr<std::optional<CameraCaptureResult>> _outcome;

    CameraCaptureMode _mode;
    QList<PlatformCameraDevice> _cameras;
    QList<PlatformCameraDevice> _microphones;
    std::optional<QString> _cameraId;
    std::optional<QString> _microphoneId;
    bool _devicesListed = false;
    bool _previewReady = false;
    int _previewGeneration = 0;
    bool _recording = false;
    int _seconds = 0;
    std::optional<qint64> _recordStartMs;
    QTimer *_tick;
    std::optional<QString> _videoPath;
    std::optional<QByteArray> _photo;
    bool _busy = false;
    std::optional<QString> _errorText;

    CameraCaptureHeader *_header = nullptr;
    QLabel *_headerIcon = nullptr;
    QLabel *_title = nullptr;
    QLabel *_status = nullptr;
    CameraModeTabs *_tabs = nullptr;
    CameraCaptureStage *_stage = nullptr;
    QLabel *_error = nullptr;
    QComboBox *_chooser = nullptr;
    RoundIconButton *_shutter = nullptr;
    QPushButton *_retry = nullptr;
    QPushButton *_send = nullptr;
    QBoxLayout *_actions = nullptr;
};

} // namespace vesk
