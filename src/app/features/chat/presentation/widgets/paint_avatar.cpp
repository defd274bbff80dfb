/*
 * Paints one round avatar from an AvatarLook in three layers: the fill colour, then either a
 * cached photo clipped to the circle or a centred emoji, then an optional border. The photo is
 * requested at device pixel size, so a 20 px circle on a ratio-2 screen asks the cache for 40 ×
 * 40.
 */
#include "paint_avatar.h"

#include "core/services/media_image_cache.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_fonts.h"
#include "tulvane/tulvane_text_line.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>

namespace vesk {

int avatarEmojiPixelSize(qreal diameter)
{
    // qMax keeps the size at least 1, so tiny diameters still give a usable font size. For
    // example, 18 gives 9, while 0.8 gives qRound(0.4) = 0, which becomes 1.
    return qMax(1, qRound(diameter / 2));
}

void paintAvatar(QPainter &painter, const QRectF &rect, const AvatarLook &look, MediaImageCache *cache)
{
    const qreal side = qMin(rect.width(), rect.height());
    // A rectangle with zero or negative width or height paints nothing.
    if (side <= 0)
        return;
    const QRectF circle(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addEllipse(circle);
    painter.fillPath(clip, look.background.value_or(tulvane::colors::panel));

    QImage photo;
    // A photo URL made only of whitespace counts as no photo.
    if (cache && !look.photoUrl.trimmed().isEmpty()) {
        const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
        const int pixels = qCeil(side * ratio);
        photo = cache->image(look.photoUrl, QSize(pixels, pixels));
    }
    // A null image, whether absent, still loading or failed, falls back to the emoji. With no
    // emoji either, only the fill shows.
    if (!photo.isNull()) {
        painter.setClipPath(clip, Qt::IntersectClip);
        painter.drawImage(circle, photo);
        painter.setClipping(false);
    } else if (!look.emoji.isEmpty()) {
        painter.setFont(tulvane::TulvaneFonts::font(avatarEmojiPixelSize(side)));
        painter.setPen(tulvane::colors::white);
        tulvane::drawTextLine(painter, circle, Qt::AlignCenter, look.emoji);
    }

    if (look.borderColor && look.borderWidth > 0) {
        QPen pen(*look.borderColor, look.borderWidth);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // Insetting by half the pen width keeps the whole stroke inside the circle. For example,
        // width 2 gives an inset of 1.
        const qreal inset = look.borderWidth / 2;
        painter.drawEllipse(circle.adjusted(inset, inset, -inset, -inset));
    }
    // Restores the caller's pen, brush, font, render hints and clip.
    painter.restore();
}

} // namespace vesk
