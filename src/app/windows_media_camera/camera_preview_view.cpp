/*
 * Shows one camera's picture: the constructor starts openCamera, which awaits initialize and, if
 * the view still lives, hands back the texture id. attachTexture then repaints on each
 * frameAvailable. _opening decides who releases the camera: the destructor once opening has ended,
 * the coroutine when the view was destroyed first.
 */
#include "camera_preview_view.h"

#include "runtime/engine.h"
#include "runtime/texture_registry.h"
#include "tulvane/tulvane_colors.h"
#include "windows_media_camera.h"

#include <QPainter>
#include <QPainterPath>

namespace vesk {

namespace {

// Opens the camera; when the view went away meanwhile, the camera is released and freed.
QCoro::Task<void> releaseCamera(WindowsMediaCamera *camera)
{
    // dispose() is awaited before deleteLater, so the camera object is freed only after it has
    // been released.
    co_await camera->dispose();
    camera->deleteLater();
}

QCoro::Task<void> openCamera(QPointer<CameraPreviewView> view, WindowsMediaCamera *camera,
                             std::optional<QString> deviceId,
                             std::function<void(std::optional<qint64>)> onOpened)
{
    const std::optional<qint64> texture = co_await camera->initialize(deviceId);
    // The QPointer is null when the view was destroyed during initialize; onOpened captures the
    // raw view and must not run then.
    if (!view) {
        co_await releaseCamera(camera);
        co_return;
    }
    onOpened(texture);
}

} // namespace

CameraPreviewView::CameraPreviewView(Engine &engine, std::optional<QString> deviceId, QWidget *parent)
    : QWidget(parent)
    , _engine(engine)
    , _camera(new WindowsMediaCamera(engine))
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    open(std::move(deviceId));
}

CameraPreviewView::~CameraPreviewView()
{
    // Still opening: openCamera() releases it when the answer comes.
    if (!_opening)
        releaseCamera(_camera);
}

void CameraPreviewView::open(std::optional<QString> deviceId)
{
    QPointer<CameraPreviewView> self(this);
    openCamera(self, _camera, std::move(deviceId), [this](std::optional<qint64> texture) {
        // Cleared first, so from here on the destructor is the one that releases the camera.
        _opening = false;
        if (texture)
            attachTexture(*texture);
        else
            Q_EMIT openFailed();
    });
}

void CameraPreviewView::attachTexture(qint64 textureId)
{
    // When the registry has no texture for the id, the view stays black but cameraReady is still
    // emitted.
    _texture = _engine.textures().texture(textureId);
    if (_texture)
        connect(_texture, &ExternalTexture::frameAvailable, this, qOverload<>(&QWidget::update));
    update();
    Q_EMIT cameraReady(_camera);
}

void CameraPreviewView::setCornerRadius(qreal radius)
{
    _radius = radius;
    update();
}

bool CameraPreviewView::hasPicture() const
{
    return _texture && !_texture->frame().isNull();
}

void CameraPreviewView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), _radius, _radius);
    painter.setClipPath(clip);
    painter.fillRect(rect(), tulvane::colors::black);
    if (!_texture || _texture->frame().isNull())
        return;
    const QImage &frame = _texture->frame();
    // Cover: the whole box filled, the picture's overflow cut off evenly on both sides.
    const QSizeF scaled = QSizeF(frame.size()).scaled(QSizeF(size()), Qt::KeepAspectRatioByExpanding);
    const QRectF target(QPointF((width() - scaled.width()) / 2, (height() - scaled.height()) / 2), scaled);
    painter.drawImage(target, frame);
}

} // namespace vesk
