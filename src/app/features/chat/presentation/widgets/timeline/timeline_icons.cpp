/*
 * Draws a symbol centred on a transparent square, in the timeline font at 80% of the square's
 * size, for device pixel ratios 1 and 2, and keeps each pixmap in QPixmapCache.
 */
#include "timeline_icons.h"

#include "timeline_fonts.h"

#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>

namespace vesk {

QIcon TimelineIcons::glyph(const QString &symbol, const QColor &colour, int size)
{
    // Every list's hover bar and menu asks for the same few symbols: each is drawn once.
    const QString key = QStringLiteral("timelineGlyph/") + symbol + QLatin1Char('/')
        + QString::number(colour.rgba(), 16) + QLatin1Char('/') + QString::number(size) + QLatin1Char('@');
    QIcon icon;
    for (const int ratio : {1, 2}) {
        QPixmap pixmap;
        if (!QPixmapCache::find(key + QString::number(ratio), &pixmap)) {
            // The pixmap has size times ratio physical pixels; the device pixel ratio keeps the
            // painter working in logical units, so the same rect and font serve both ratios.
            pixmap = QPixmap(QSize(size, size) * ratio);
            pixmap.setDevicePixelRatio(ratio);
            pixmap.fill(Qt::transparent);
            QPainter painter(&pixmap);
            painter.setRenderHint(QPainter::TextAntialiasing);
            painter.setFont(TimelineFonts::font(size * 0.8));
            painter.setPen(colour);
            painter.drawText(QRectF(0, 0, size, size), Qt::AlignCenter, symbol);
            painter.end();
            QPixmapCache::insert(key + QString::number(ratio), pixmap);
        }
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace vesk
