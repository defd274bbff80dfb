#pragma once

#include <QColor>
#include <QRectF>
#include <QString>
#include <optional>

class QPainter;

namespace vesk {

class MediaImageCache;

// How one person's round picture looks: the photo when it can be had, else the emoji.
struct AvatarLook
{
    QString emoji;
    // Empty: there is no photo and nothing is requested.
    QString photoUrl;
    // Fill of the circle; the dark panel colour when absent.
    std::optional<QColor> background;
    // A border is drawn only when a colour is given.
    std::optional<QColor> borderColor;
    qreal borderWidth = 1;

    bool operator==(const AvatarLook &) const = default;
};

// Paints the avatar into the circle inscribed in `rect`: the fill, the photo (cropped to fill, clipped
// with smooth edges) or the emoji at half the diameter, then the border. The photo is asked of `cache`
// at the device size; until it is there, and when it fails, the emoji shows.
void paintAvatar(QPainter &painter, const QRectF &rect, const AvatarLook &look, MediaImageCache *cache);

// The emoji's pixel size for a diameter: half of it.
int avatarEmojiPixelSize(qreal diameter);

} // namespace vesk
