#include "camera_overlay_bubble.h"

#include "corner_mask.h"
#include "tulvane/tulvane_call_colors.h"
#include "tulvane/tulvane_colors.h"

#include <QGraphicsDropShadowEffect>
#include <QMouseEvent>

namespace vesk {

CameraOverlayBubble::CameraOverlayBubble(QWidget *parent)
    : QWidget(parent)
    , _mask(new CornerMask(10, tulvane::colors::transparent, this))
{
    setFixedSize(kSize);
    setCursor(Qt::PointingHandCursor);
    _mask->setClearCorners(true);
    _mask->setBorder(tulvane::call::cardBorder, 1);
    _mask->setGeometry(rect());
    // The effect draws the bubble into a layer of its own, where the mask's cleared corners stay clear.
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(14);
    shadow->setOffset(0, 3);
    shadow->setColor(tulvane::colors::shadow);
    setGraphicsEffect(shadow);
}

void CameraOverlayBubble::setContent(QWidget *content)
{
    if (content == _content)
        return;
    delete _content.data();
    _content = content;
    if (!content)
        return;
    content->setParent(this);
    content->setGeometry(rect());
    // Taps go to the bubble, not to the view inside it.
    content->setAttribute(Qt::WA_TransparentForMouseEvents);
    content->show();
    _mask->raise();
}

void CameraOverlayBubble::mousePressEvent(QMouseEvent *event)
{
    _pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void CameraOverlayBubble::mouseReleaseEvent(QMouseEvent *event)
{
    const bool tap
        = _pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    _pressed = false;
    event->accept();
    if (tap)
        Q_EMIT tapped();
}

} // namespace vesk
