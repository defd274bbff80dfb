/*
 * Draws the top bar's three line icons with a round-capped 2-unit pen on a 20-unit canvas at twice
 * the pixel density. They are handed out through tulvaneKeptIcon under a key made of the icon's
 * enum number and the colour, with the drawing as the way to make one.
 */
#include "top_bar_icons.h"

#include "tulvane/tulvane_drawn_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace vesk {

namespace {

QIcon drawTopBarIcon(TopBarIcon icon, const QColor &colour)
{
    constexpr int kSide = 20;
    constexpr qreal kScale = 2;
    // 40×40 pixels at a device ratio of 2, so all the paths below use 20-unit logical coordinates.
    QPixmap pixmap(int(kSide * kScale), int(kSide * kScale));
    pixmap.setDevicePixelRatio(kScale);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(colour, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    switch (icon) {
    case TopBarIcon::Back: {
        QPainterPath arrow;
        arrow.moveTo(16, 10);
        arrow.lineTo(4, 10);
        arrow.moveTo(9, 4.5);
        arrow.lineTo(3.5, 10);
        arrow.lineTo(9, 15.5);
        painter.drawPath(arrow);
        break;
    }
    case TopBarIcon::Search:
        painter.drawEllipse(QRectF(3, 3, 10.5, 10.5));
        painter.drawLine(QPointF(12, 12), QPointF(17, 17));
        break;
    case TopBarIcon::More:
        // Three filled dots of radius 1.8, at y 4.5, 10 and 15.5, stacked down the middle.
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        for (int i = 0; i < 3; ++i)
            painter.drawEllipse(QPointF(10, 4.5 + 5.5 * i), 1.8, 1.8);
        break;
    }
    painter.end();
    return QIcon(pixmap);
}

} // namespace

QIcon topBarIcon(TopBarIcon icon, const QColor &colour)
{
    // For example, Search in a given colour is kept under "topBar/1/" followed by that colour's
    // key.
    return tulvaneKeptIcon(QStringLiteral("topBar/%1/").arg(int(icon)) + tulvaneColourKey(colour),
                           [&] { return drawTopBarIcon(icon, colour); });
}

} // namespace vesk
