/*
 * Paints the avatar circle of the call cards. setAvatar stores the emoji, turning a blank one into
 * the placeholder, and stores the photo URL. setPhotoCache connects the cache's imageReady signal
 * to a repaint. paintEvent passes the emoji, the URL, an accent tint and an accent ring to
 * paintAvatar, together with the cache.
 */
#include "call_avatar_circle.h"

#include "core/services/media_image_cache.h"
#include "features/chat/presentation/widgets/paint_avatar.h"
#include "tulvane/tulvane_colors.h"

#include <QPainter>

namespace vesk {

namespace {

constexpr qreal kRing = 2;

} // namespace

CallAvatarCircle::CallAvatarCircle(QWidget *parent)
    : QWidget(parent)
    , _avatar(QStringLiteral("👤"))
{
    setObjectName(QStringLiteral("callAvatarCircle"));
    setFixedSize(kDiameter, kDiameter);
}

void CallAvatarCircle::setAvatar(const QString &avatar, const QString &photoUrl)
{
    const QString next = avatar.trimmed().isEmpty() ? QStringLiteral("👤") : avatar.trimmed();
    // When both the emoji and the URL are unchanged, the accessible name is not reset and no
    // repaint is made.
    if (next == _avatar && photoUrl == _photoUrl)
        return;
    _avatar = next;
    _photoUrl = photoUrl;
    setAccessibleName(_avatar);
    update();
}

void CallAvatarCircle::setPhotoCache(MediaImageCache *cache)
{
    // This removes every connection from the previous cache to this widget, so a replaced cache
    // cannot keep asking it to repaint.
    if (_cache)
        disconnect(_cache, nullptr, this, nullptr);
    _cache = cache;
    if (_cache)
        connect(_cache, &MediaImageCache::imageReady, this, [this](const QString &url) {
            // Only the URL this circle shows leads to a repaint; other images arriving in the
            // shared cache are ignored.
            if (url == _photoUrl)
                update();
        });
}

void CallAvatarCircle::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QColor tint = tulvane::colors::accent;
    tint.setAlphaF(0.15f);
    QColor ring = tulvane::colors::accent;
    ring.setAlphaF(0.5f);
    paintAvatar(painter, QRectF(rect()), AvatarLook {_avatar, _photoUrl, tint, ring, kRing}, _cache);
}

} // namespace vesk
