#include "timeline_icons.h"

#include "timeline_fonts.h"

#include <QPainter>
#include <QPixmap>

namespace vesk {

QIcon TimelineIcons::glyph(const QString &symbol, const QColor &colour, int size)
{
    QIcon icon;
    for (const qreal ratio : {1.0, 2.0}) {
        QPixmap pixmap(QSize(size, size) * ratio);
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setFont(TimelineFonts::font(size * 0.8));
        painter.setPen(colour);
        painter.drawText(QRectF(0, 0, size, size), Qt::AlignCenter, symbol);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace vesk
