/*
 * Lays a snapshot over its parent's whole area and fades it from full to no opacity, repainting on
 * each animation step. The widget deletes itself when the animation ends.
 */
#include "cross_fade_overlay.h"

#include <QPaintEvent>
#include <QPainter>
#include <QVariantAnimation>

namespace vesk {

CrossFadeOverlay::CrossFadeOverlay(QPixmap picture, int durationMs, QWidget *parent)
    : QWidget(parent)
    , _picture(std::move(picture))
    , _animation(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("bodyCrossFade"));
    // parent is required: its rect sets the overlay's size, taken once here.
    setGeometry(parent->rect());
    _animation->setDuration(durationMs);
    _animation->setStartValue(1.0);
    _animation->setEndValue(0.0);
    // InCubic keeps the old picture nearly opaque early, then drops it quickly.
    _animation->setEasingCurve(QEasingCurve::InCubic);
    connect(_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        _opacity = value.toReal();
        update();
    });
    // The overlay owns its own end, so the caller need keep no pointer to it.
    connect(_animation, &QVariantAnimation::finished, this, &QObject::deleteLater);
    raise();
    show();
    _animation->start();
}

void CrossFadeOverlay::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setOpacity(_opacity);
    // Only the region being repainted is drawn.
    painter.setClipRegion(event->region());
    painter.drawPixmap(0, 0, _picture);
}

} // namespace vesk
