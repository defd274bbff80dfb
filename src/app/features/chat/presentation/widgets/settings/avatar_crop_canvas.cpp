/*
 * A fixed square widget for framing a picture: it holds the picture and one pan-and-zoom
 * transformation and paints the picture through that transformation, with a round outline on top.
 * Every change from a drag, a wheel turn or an outside caller goes through setTransformation,
 * which bounds the value and repaints. A drag lasts from a left press to a release, and _dragFrom
 * marks the pointer's last position while it lasts.
 */
#include "avatar_crop_canvas.h"

#include "avatar_crop_geometry.h"
#include "tulvane/tulvane_settings_colors.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <cmath>

namespace vesk {

// The starting transformation is the picture's start scale centred in the square, so a picture
// that is never touched still fills the square.
AvatarCropCanvas::AvatarCropCanvas(QImage picture, QWidget *parent)
    : QWidget(parent)
    , _picture(std::move(picture))
    , _transform(avatar_crop::centredAt(avatar_crop::startScale(_picture.size())))
{
    setObjectName(QStringLiteral("avatarCropCanvas"));
    // The widget is kSide by kSide, so its own coordinates are the square coordinates that the
    // geometry helpers and renderCrop expect.
    setFixedSize(int(avatar_crop::kSide), int(avatar_crop::kSide));
    setCursor(Qt::OpenHandCursor);
    setAccessibleName(QStringLiteral("Enquadramento da foto"));
}

void AvatarCropCanvas::setTransformation(const QTransform &transform)
{
    // Holds the scale within 1 to 4 and the pan within the square before storing.
    _transform = avatar_crop::bounded(transform);
    update();
}

void AvatarCropCanvas::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // At a scale above 1, the transformed picture reaches past the widget.
    painter.setClipRect(rect());
    // Save and restore keep the picture's transformation off the outline drawn afterwards.
    painter.save();
    painter.setTransform(_transform, true);
    painter.drawImage(avatar_crop::fittedRect(_picture.size()), _picture);
    painter.restore();
    // On screen only: the confirmation renders the picture without it.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(tulvane::settingsColors::cropOutline, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
}

void AvatarCropCanvas::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Only a left press starts a drag; a move without one does nothing.
    _dragFrom = event->position();
    setCursor(Qt::ClosedHandCursor);
}

void AvatarCropCanvas::mouseMoveEvent(QMouseEvent *event)
{
    if (!_dragFrom)
        return;
    const QPointF here = event->position();
    // Only the step since the last move event is applied, because _dragFrom moves on each time. A
    // drag pushed past an edge is clamped, and the pointer's overshoot is not stored.
    setTransformation(avatar_crop::panned(_transform, here - *_dragFrom));
    _dragFrom = here;
}

void AvatarCropCanvas::mouseReleaseEvent(QMouseEvent *)
{
    // The release of any button ends the drag.
    _dragFrom.reset();
    setCursor(Qt::OpenHandCursor);
}

void AvatarCropCanvas::wheelEvent(QWheelEvent *event)
{
    // One notch (120) zooms by about 20 %.
    const qreal factor = std::pow(1.2, event->angleDelta().y() / 120.0);
    // For example, two notches up (240) give 1.2² = 1.44, and one notch down gives 1/1.2 ≈ 0.83.
    setTransformation(avatar_crop::zoomedAbout(_transform, event->position(), factor));
    event->accept();
}

} // namespace vesk
