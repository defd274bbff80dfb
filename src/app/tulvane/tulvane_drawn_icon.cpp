/*
 * Draws icons from painting callbacks at two pixel densities. It keeps drawn icons in a
 * process-wide table by string key and builds the colour part of such keys and the shared line
 * pen.
 */
#include "tulvane_drawn_icon.h"

#include <QHash>
#include <QPainter>
#include <QPixmap>

namespace vesk {

QIcon tulvaneDrawnIcon(const std::function<void(QPainter &)> &paint, int side)
{
    QIcon icon;
    // For side 24 this yields 24×24 and 48×48 device-pixel images, both 24 logical pixels wide.
    for (const qreal ratio : {1.0, 2.0}) {
        QPixmap pixmap(QSize(side, side) * ratio);
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        paint(painter);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

QIcon tulvaneKeptIcon(const QString &key, const std::function<QIcon()> &draw)
{
    // The table lives for the whole process and is never pruned. A key already present returns the
    // stored icon without calling `draw`.
    static QHash<QString, QIcon> kept;
    auto found = kept.constFind(key);
    if (found == kept.cend())
        found = kept.insert(key, draw());
    return *found;
}

QString tulvaneColourKey(const QColor &colour)
{
    // The hex form of rgba() includes alpha, so two colours differing only in opacity get
    // different keys.
    return QString::number(colour.rgba(), 16);
}

QPen tulvaneIconPen(const QColor &colour, qreal width)
{
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

} // namespace vesk
