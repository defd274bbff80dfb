/*
 * Shows the own camera and pushes its frames to the engine over a local socket. The first show
 * connects the socket and lists video devices; the first device gets a CameraPreviewView, whose
 * readiness starts the image stream. Each streamed frame is packed by CameraFramePacker and
 * pushed. A spinner shows until the list arrives; after that, paintEvent draws a placeholder with
 * a reason whenever no live view is visible.
 */
#include "local_camera_preview.h"

#include "camera_frame_packer.h"
#include "camera_placeholder.h"
#include "camera_preview_view.h"
#include "core/log.h"
#include "engine/camera_push_socket.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_spinner.h"
#include "windows_camera_controller.h"
#include "windows_media_camera.h"

#include <QPainter>
#include <QPainterPath>

namespace vesk {

namespace {

constexpr qreal kPreviewRadius = 10;

QCoro::Task<void> listCameras(QPointer<LocalCameraPreview> preview, WindowsCameraController *controller,
                              std::function<void(std::optional<QString>)> done)
{
    const QList<PlatformCameraDevice> devices
        = co_await controller->listDevices(PlatformCameraDeviceType::video);
    // The coroutines take the preview as a QPointer and return quietly when it was destroyed while
    // they awaited, because their callbacks capture the raw preview.
    if (!preview)
        co_return;
    // Only the first video device is used; an empty list leaves no id, which later paints the
    // no-camera reason.
    std::optional<QString> first;
    if (!devices.isEmpty())
        first = devices.first().id;
    done(first);
}

QCoro::Task<void> startStream(QPointer<LocalCameraPreview> preview, WindowsCameraController *controller,
                              WindowsCameraController::FrameCallback forward,
                              std::function<void(QString)> failed)
{
    const Outcome<Done> started = co_await controller->startImageStream(forward);
    // Success needs no callback; only a failure on a living preview reaches failed().
    if (!preview || started.ok())
        co_return;
    failed(started.error());
}

} // namespace

LocalCameraPreview::LocalCameraPreview(Engine &engine, quint16 port, QSize size, QWidget *parent)
    : QWidget(parent)
    , _engine(engine)
    , _port(port)
    , _size(size)
    , _controller(new WindowsCameraController(engine, this))
    , _pushSocket(new CameraPushSocket(this))
    , _spinner(new tulvane::TulvaneSpinner(tulvane::colors::accent, 22, 2.5, this))
{
    setFixedSize(size);
    _spinner->adjustSize();
    layoutChildren();
}

LocalCameraPreview::~LocalCameraPreview()
{
    // Nothing here is awaited: the camera is released by its view, the socket closes now.
    _controller->stopImageStream();
    _controller->dispose();
    _pushSocket->close();
}

void LocalCameraPreview::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Starts on the first show, not on construction, and never again on later shows.
    if (!_started)
        start();
}

void LocalCameraPreview::start()
{
    _started = true;
    _pushSocket->connectToPort(_port);
    initDevice();
}

void LocalCameraPreview::initDevice()
{
    QPointer<LocalCameraPreview> self(this);
    listCameras(self, _controller, [this](std::optional<QString> cameraId) { onDevicesListed(cameraId); });
}

void LocalCameraPreview::onDevicesListed(const std::optional<QString> &cameraId)
{
    _cameraId = cameraId;
    _ready = true;
    _spinner->hide();
    // Without a camera no view is built, so _live stays null and the placeholder is painted
    // instead.
    if (_cameraId) {
        _live = _controller->buildPreview([this] { onCameraReady(); }, _cameraId, this);
        _live->setCornerRadius(kPreviewRadius);
        connect(_live, &CameraPreviewView::openFailed, this, &LocalCameraPreview::onOpenFailed);
        _live->show();
    }
    layoutChildren();
    update();
    Q_EMIT readyChanged();
}

void LocalCameraPreview::onCameraReady()
{
    QPointer<LocalCameraPreview> self(this);
    // The QPointer is checked on every frame, since frames may still arrive after the preview is
    // gone.
    WindowsCameraController::FrameCallback forward = [self](const PlatformCameraFrame &frame) {
        if (self)
            self->onImageAvailable(frame);
    };
    startStream(self, _controller, forward, [this](QString failure) { onStreamStartFailed(failure); });
}

void LocalCameraPreview::onStreamStartFailed(const QString &failure)
{
    logLine("LocalCameraPreview", QStringLiteral("Streaming ao vivo indisponível: ") + failure);
    _streamUnavailable = true;
    if (_live)
        _live->hide();
    update();
    Q_EMIT readyChanged();
}

void LocalCameraPreview::onOpenFailed()
{
    // Reached only through _live's openFailed, and _live exists only when _cameraId was set.
    logLine("LocalCameraPreview", QStringLiteral("camera did not open: ") + *_cameraId);
    _openFailed = true;
    _live->hide();
    update();
    Q_EMIT readyChanged();
}

void LocalCameraPreview::onImageAvailable(const PlatformCameraFrame &frame)
{
    // Counts every delivered frame, including those the packer rejects and that are never pushed.
    ++_pushedFrames;
    if (const auto payload = CameraFramePacker::forEngine(frame))
        _pushSocket->pushFrame(*payload);
}

void LocalCameraPreview::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutChildren();
}

void LocalCameraPreview::layoutChildren()
{
    _spinner->move((width() - _spinner->width()) / 2, (height() - _spinner->height()) / 2);
    if (_live)
        _live->setGeometry(rect());
}

QString LocalCameraPreview::placeholderReason() const
{
    // Before the device list arrives there is no reason: the spinner shows and paintEvent draws
    // nothing.
    if (!_ready)
        return {};
    // The checks run in order: a missing camera wins over an open failure, which wins over an
    // unavailable stream.
    if (!_cameraId)
        return WindowsMediaCamera::kNoCameraFound;
    if (_openFailed)
        return WindowsMediaCamera::kCameraNotOpened;
    if (_streamUnavailable)
        return QStringLiteral("Streaming ao vivo indisponível");
    return {};
}

void LocalCameraPreview::paintEvent(QPaintEvent *)
{
    // A visible live view covers the whole widget, so nothing is painted beneath it.
    if (!_ready || (_live && _live->isVisible()))
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(QRectF(rect()), kPreviewRadius, kPreviewRadius);
    painter.fillPath(box, tulvane::colors::panel);
    paintCameraPlaceholder(painter, QRectF(rect()), placeholderReason());
}

} // namespace vesk
