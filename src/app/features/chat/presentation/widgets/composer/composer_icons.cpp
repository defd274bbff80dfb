/*
 * Renders the composer's glyphs as pixmaps. Each Glyph maps to path data for a 24x24 viewBox,
 * which is wrapped in a minimal SVG carrying the requested colour and alpha. QSvgRenderer draws it
 * at the requested side and device pixel ratio, and the result is stored in QPixmapCache. icon()
 * builds a QIcon from 24-side pixmaps at ratios 1 and 2, both going through the same cache.
 */
#include "composer_icons.h"

#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QSvgRenderer>

namespace vesk {

namespace {

// Returns static path data for the 24x24 viewBox; pixmap() only ever concatenates it into the
// SVG's d attribute.
const char *pathOf(ComposerIcons::Glyph glyph)
{
    using G = ComposerIcons::Glyph;
    switch (glyph) {
    case G::Add:
        return "M19 13h-6v6h-2v-6H5v-2h6V5h2v6h6v2z";
    case G::Emoji:
        return "M15.5 11a1.5 1.5 0 1 0 0-3 1.5 1.5 0 0 0 0 3zm-7 0a1.5 1.5 0 1 0 0-3 1.5 1.5 0 0 0 0 "
               "3zM11.99 "
               "2C6.47 2 2 6.48 2 12s4.47 10 9.99 10C17.52 22 22 17.52 22 12S17.52 2 11.99 2zM12 20c-4.42 "
               "0-8-3.58-8-8s3.58-8 8-8 8 3.58 8 8-3.58 8-8 8zm0-4c-1.48 0-2.75-.81-3.45-2H6.88c.8 2.05 2.79 "
               "3.5 5.12 3.5s4.32-1.45 5.12-3.5h-1.67c-.7 1.19-1.97 2-3.45 2z";
    case G::Mic:
        return "M12 14c1.66 0 2.99-1.34 2.99-3L15 5c0-1.66-1.34-3-3-3S9 3.34 9 5v6c0 1.66 1.34 3 3 "
               "3zm5.3-3c0 "
               "3-2.54 5.1-5.3 5.1S6.7 14 6.7 11H5c0 3.41 2.72 6.23 6 6.72V21h2v-3.28c3.28-.48 6-3.3 "
               "6-6.72h-1.7z";
    case G::Send:
        return "M2.01 21L23 12 2.01 3 2 10l15 2-15 2z";
    case G::ArrowUp:
        return "M4 12l1.41 1.41L11 7.83V20h2V7.83l5.58 5.59L20 12l-8-8-8 8z";
    case G::Close:
        return "M19 6.41L17.59 5 12 10.59 6.41 5 5 6.41 10.59 12 5 17.59 6.41 19 12 13.41 17.59 19 19 "
               "17.59 13.41 12z";
    case G::Reply:
        return "M10 9V5l-7 7 7 7v-4.1c5 0 8.5 1.6 11 5.1-1-5-4-10-11-11z";
    case G::Lock:
        return "M18 8h-1V6c0-2.76-2.24-5-5-5S7 3.24 7 6v2H6c-1.1 0-2 .9-2 2v10c0 1.1.9 2 2 2h12c1.1 0 "
               "2-.9 2-2V10c0-1.1-.9-2-2-2zm-6 9c-1.1 0-2-.9-2-2s.9-2 2-2 2 .9 2 2-.9 2-2 "
               "2zm3.1-9H8.9V6c0-1.71 "
               "1.39-3.1 3.1-3.1 1.71 0 3.1 1.39 3.1 3.1v2z";
    case G::Delete:
        return "M6 19c0 1.1.9 2 2 2h8c1.1 0 2-.9 2-2V7H6v12zM19 4h-3.5l-1-1h-5l-1 1H5v2h14V4z";
    case G::Camera:
        return "M12 15.2a3.2 3.2 0 1 0 0-6.4 3.2 3.2 0 0 0 0 6.4zM9 2L7.17 4H4c-1.1 0-2 .9-2 2v12c0 1.1.9 "
               "2 2 2h16c1.1 0 2-.9 2-2V6c0-1.1-.9-2-2-2h-3.17L15 2H9zm3 15c-2.76 0-5-2.24-5-5s2.24-5 5-5 5 "
               "2.24 5 5-2.24 5-5 5z";
    case G::Videocam:
        return "M17 10.5V7c0-.55-.45-1-1-1H4c-.55 0-1 .45-1 1v10c0 .55.45 1 1 1h12c.55 0 1-.45 "
               "1-1v-3.5l4 4v-11l-4 4z";
    case G::AttachFile:
        return "M16.5 6v11.5c0 2.21-1.79 4-4 4s-4-1.79-4-4V5c0-1.38 1.12-2.5 2.5-2.5s2.5 1.12 2.5 "
               "2.5v10.5c0 .55-.45 1-1 1s-1-.45-1-1V6H10v9.5c0 1.38 1.12 2.5 2.5 2.5s2.5-1.12 "
               "2.5-2.5V5c0-2.21-"
               "1.79-4-4-4S7 2.79 7 5v12.5c0 3.04 2.46 5.5 5.5 5.5s5.5-2.46 5.5-5.5V6h-1.5z";
    case G::Image:
        return "M21 19V5c0-1.1-.9-2-2-2H5c-1.1 0-2 .9-2 2v14c0 1.1.9 2 2 2h14c1.1 0 2-.9 2-2zM8.5 "
               "13.5l2.5 3.01L14.5 12l4.5 6H5l3.5-4.5z";
    case G::Location:
        return "M12 2C8.13 2 5 5.13 5 9c0 5.25 7 13 7 13s7-7.75 7-13c0-3.87-3.13-7-7-7zm0 9.5c-1.38 "
               "0-2.5-1.12-2.5-2.5s1.12-2.5 2.5-2.5 2.5 1.12 2.5 2.5-1.12 2.5-2.5 2.5z";
    case G::Person:
        return "M12 12c2.21 0 4-1.79 4-4s-1.79-4-4-4-4 1.79-4 4 1.79 4 4 4zm0 2c-2.67 0-8 1.34-8 "
               "4v2h16v-2c0-2.66-5.33-4-8-4z";
    case G::Document:
        return "M14 2H6c-1.1 0-1.99.9-1.99 2L4 20c0 1.1.89 2 1.99 2H18c1.1 0 2-.9 2-2V8l-6-6zm2 "
               "16H8v-2h8v2zm0-4H8v-2h8v2zm-3-5V3.5L18.5 9H13z";
    case G::Headset:
        return "M12 1c-4.97 0-9 4.03-9 9v7c0 1.66 1.34 3 3 3h3v-8H5v-2c0-3.87 3.13-7 7-7s7 3.13 7 "
               "7v2h-4v8h4v1h-7v2h6c1.66 0 3-1.34 3-3V10c0-4.97-4.03-9-9-9z";
    case G::Check:
        return "M9 16.17L4.83 12l-1.42 1.41L9 19 21 7l-1.41-1.41z";
    case G::CheckCircle:
        return "M12 2C6.48 2 2 6.48 2 12s4.48 10 10 10 10-4.48 10-10S17.52 2 12 2zm-2 15l-5-5 "
               "1.41-1.41L10 14.17l7.59-7.59L19 8l-9 9z";
    case G::Refresh:
        return "M17.65 6.35C16.2 4.9 14.21 4 12 4c-4.42 0-7.99 3.58-7.99 8s3.57 8 7.99 8c3.73 0 6.84-2.55 "
               "7.73-6h-2.08c-.82 2.33-3.04 4-5.65 4-3.31 0-6-2.69-6-6s2.69-6 6-6c1.66 0 3.14.69 4.22 "
               "1.78L13 11h7V4l-2.35 2.35z";
    case G::Stop:
        return "M6 6h12v12H6z";
    case G::Record:
        return "M12 4a8 8 0 1 0 0 16 8 8 0 0 0 0-16z";
    case G::MicSettings:
        return "M7 24h2v-2H7v2zm5-11c1.66 0 2.99-1.34 2.99-3L15 4c0-1.66-1.34-3-3-3S9 2.34 9 4v6c0 1.66 "
               "1.34 3 3 3zm-1 11h2v-2h-2v2zm4 0h2v-2h-2v2zm4-14h-1.7c0 3-2.54 5.1-5.3 5.1S6.7 13 6.7 "
               "10H5c0 3.41 2.72 6.23 6 6.72V20h2v-3.28c3.28-.49 6-3.31 6-6.72z";
    }
    // Reached only for a value outside the enumerators, since every case returns.
    return "";
}

} // namespace

// The key joins glyph, ARGB colour in hex, side and ratio, so colours that differ only in alpha
// get separate entries. An evicted entry is simply drawn again.
QPixmap ComposerIcons::pixmap(Glyph glyph, const QColor &colour, int side, qreal ratio)
{
    // Drawn once per look: a composer is made, and its buttons restyled, on many state changes.
    const QString key = QStringLiteral("composerIcon/%1/%2/%3/%4")
                            .arg(int(glyph))
                            .arg(colour.rgba(), 0, 16)
                            .arg(side)
                            .arg(ratio);
    QPixmap cached;
    if (QPixmapCache::find(key, &cached))
        return cached;
    // The colour goes in as #rrggbb with its alpha split out to fill-opacity, because the HexRgb
    // name drops the alpha; a colour at alpha 0.5 gives fill-opacity='0.5'.
    const QByteArray svg
        = QByteArray("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 24 24'><path fill='")
        + colour.name(QColor::HexRgb).toLatin1() + "' fill-opacity='" + QByteArray::number(colour.alphaF())
        + "' d='" + pathOf(glyph) + "'/></svg>";
    QSvgRenderer renderer(svg);
    // The backing store is side*ratio pixels while painting stays in logical units: side 18 at
    // ratio 2 gives a 36x36 pixmap rendered into an 18x18 rect.
    QPixmap pixmap(QSize(side, side) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    // Filled transparent first, because a new QPixmap's contents are undefined.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(0, 0, side, side));
    // Painting is ended before the pixmap is cached and returned.
    painter.end();
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

// Both entries are 24 logical pixels, and QIcon picks the one that matches the screen's ratio.
QIcon ComposerIcons::icon(Glyph glyph, const QColor &colour)
{
    QIcon icon;
    for (const qreal ratio : {1.0, 2.0})
        icon.addPixmap(pixmap(glyph, colour, 24, ratio));
    return icon;
}

} // namespace vesk
