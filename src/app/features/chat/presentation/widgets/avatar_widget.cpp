/*
 * Draws a fixed-size round avatar through paintAvatar and the shared image cache, and repaints
 * when the cache reports that this look's photo has arrived.
 */
#include "avatar_widget.h"

#include "core/services/media_image_cache.h"

#include <QPainter>

namespace vesk {

AvatarWidget::AvatarWidget(MediaImageCache *cache, AvatarLook look, qreal diameter, QWidget *parent)
    : QWidget(parent)
    , _cache(cache)
    , _look(std::move(look))
    , _diameter(diameter)
{
    setAttribute(Qt::WA_TranslucentBackground);
    // Rounded up, so a fractional diameter such as 40.5 still gets a 41-pixel square.
    const int side = qCeil(diameter);
    setFixedSize(side, side);
    setAccessibleName(_look.emoji);
    if (_cache)
        connect(_cache, &MediaImageCache::imageReady, this, &AvatarWidget::onImageReady);
}

void AvatarWidget::setLook(const AvatarLook &look)
{
    _look = look;
    setAccessibleName(_look.emoji);
    update();
}

bool AvatarWidget::showsPhoto() const
{
    if (!_cache || _look.photoUrl.trimmed().isEmpty())
        return false;
    // The cache is asked at device pixels: a diameter of 40 at ratio 1.5 asks for 60×60. A null
    // image means the emoji shows instead.
    const int pixels = qCeil(_diameter * devicePixelRatioF());
    return !_cache->image(_look.photoUrl, QSize(pixels, pixels)).isNull();
}

QSize AvatarWidget::sizeHint() const
{
    const int side = qCeil(_diameter);
    return {side, side};
}

void AvatarWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintAvatar(painter, QRectF(0, 0, _diameter, _diameter), _look, _cache);
}

void AvatarWidget::onImageReady(const QString &url)
{
    // Only the report for the current photo URL repaints; images loaded for other avatars are
    // ignored.
    if (url == _look.photoUrl)
        update();
}

} // namespace vesk
