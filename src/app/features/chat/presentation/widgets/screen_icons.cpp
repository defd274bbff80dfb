/*
 * Turns a fixed set of vector glyphs, drawn in a 24-unit square, into coloured pixmaps and icons.
 * pathOf maps each Glyph to its path data. pixmap wraps that data in a one-path SVG with the
 * colour and opacity, and renders it at side × ratio device pixels. It stores the result in the
 * global QPixmapCache, keyed by glyph, colour, size and ratio. icon returns a QIcon backed by
 * ScreenIconEngine, which calls pixmap lazily at whatever size and ratio the icon is drawn at. For
 * modes other than Normal, the engine uses the disabled colour when one is given, or else the
 * style's generated pixmap.
 */
#include "screen_icons.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>
#include <algorithm>

namespace vesk {

namespace {

// Returns path data in the 24 × 24 viewBox that pixmap declares. Each string is pasted verbatim
// into a single-quoted d attribute.
const char *pathOf(ScreenIcons::Glyph glyph)
{
    using G = ScreenIcons::Glyph;
    switch (glyph) {
    case G::ChatBubbles:
        return "M20 2H4c-1.1 0-2 .9-2 2v18l4-4h14c1.1 0 2-.9 2-2V4c0-1.1-.9-2-2-2zm0 14H6l-2 2V4h16v12z";
    case G::Chat:
        return "M20 2H4c-1.1 0-1.99.9-1.99 2L2 22l4-4h14c1.1 0 2-.9 2-2V4c0-1.1-.9-2-2-2z";
    case G::History:
        return "M13 3c-4.97 0-9 4.03-9 9H1l3.89 3.89.07.14L9 12H6c0-3.87 3.13-7 7-7s7 3.13 7 7-3.13 7-7 "
               "7c-1.93 0-3.68-.79-4.94-2.06l-1.42 1.42C8.27 19.99 10.51 21 13 21c4.97 0 9-4.03 "
               "9-9s-4.03-9-9-9zm-1 5v5l4.28 2.54.72-1.21-3.5-2.08V8H12z";
    case G::Clip:
        return "M16.5 6v11.5c0 2.21-1.79 4-4 4s-4-1.79-4-4V5c0-1.38 1.12-2.5 2.5-2.5s2.5 1.12 2.5 "
               "2.5v10.5c0 .55-.45 1-1 1s-1-.45-1-1V6H10v9.5c0 1.38 1.12 2.5 2.5 2.5s2.5-1.12 "
               "2.5-2.5V5c0-2.21-"
               "1.79-4-4-4S7 2.79 7 5v12.5c0 3.04 2.46 5.5 5.5 5.5s5.5-2.46 5.5-5.5V6h-1.5z";
    case G::Search:
        return "M15.5 14h-.79l-.28-.27C15.41 12.59 16 11.11 16 9.5 16 5.91 13.09 3 9.5 3S3 5.91 3 9.5 "
               "5.91 16 9.5 16c1.61 0 3.09-.59 4.23-1.57l.27.28v.79l5 4.99L20.49 19l-4.99-5zm-6 0C7.01 14 5 "
               "11.99 5 9.5S7.01 5 9.5 5 14 7.01 14 9.5 11.99 14 9.5 14z";
    case G::ArrowUp:
        return "M7.41 15.41L12 10.83l4.59 4.58L18 14l-6-6-6 6z";
    case G::ArrowDown:
        return "M7.41 8.59L12 13.17l4.59-4.58L18 10l-6 6-6-6 1.41-1.41z";
    case G::Close:
        return "M19 6.41L17.59 5 12 10.59 6.41 5 5 6.41 10.59 12 5 17.59 6.41 19 12 13.41 17.59 19 19 "
               "17.59 13.41 12z";
    case G::Clear:
        return "M12 2C6.47 2 2 6.47 2 12s4.47 10 10 10 10-4.47 10-10S17.53 2 12 2zm5 13.59L15.59 17 12 "
               "13.41 8.41 17 7 15.59 10.59 12 7 8.41 8.41 7 12 10.59 15.59 7 17 8.41 13.41 12 17 15.59z";
    case G::Headphones:
        return "M12 1c-4.97 0-9 4.03-9 9v7c0 1.66 1.34 3 3 3h3v-8H5v-2c0-3.87 3.13-7 7-7s7 3.13 7 "
               "7v2h-4v8h3c1.66 0 3-1.34 3-3v-7c0-4.97-4.03-9-9-9z";
    case G::People:
        return "M16 11c1.66 0 2.99-1.34 2.99-3S17.66 5 16 5c-1.66 0-3 1.34-3 3s1.34 3 3 3zm-8 0c1.66 0 "
               "2.99-1.34 2.99-3S9.66 5 8 5C6.34 5 5 6.34 5 8s1.34 3 3 3zm0 2c-2.33 0-7 1.17-7 "
               "3.5V19h14v-2.5c0-"
               "2.33-4.67-3.5-7-3.5zm8 0c-.29 0-.62.02-.97.05 1.16.84 1.97 1.97 1.97 3.45V19h6v-2.5c0-2.33-"
               "4.67-3.5-7-3.5z";
    case G::Hash:
        return "M20 10V8h-4V4h-2v4h-4V4H8v4H4v2h4v4H4v2h4v4h2v-4h4v4h2v-4h4v-2h-4v-4h4zm-6 4h-4v-4h4v4z";
    case G::Lock:
        return "M18 8h-1V6c0-2.76-2.24-5-5-5S7 3.24 7 6v2H6c-1.1 0-2 .9-2 2v10c0 1.1.9 2 2 2h12c1.1 0 "
               "2-.9 2-2V10c0-1.1-.9-2-2-2zm-6 9c-1.1 0-2-.9-2-2s.9-2 2-2 2 .9 2 2-.9 2-2 "
               "2zm3.1-9H8.9V6c0-1.71 "
               "1.39-3.1 3.1-3.1 1.71 0 3.1 1.39 3.1 3.1v2z";
    case G::Globe:
        return "M12 2C6.48 2 2 6.48 2 12s4.48 10 10 10 10-4.48 10-10S17.52 2 12 2zm-1 17.93c-3.95-.49-7-"
               "3.85-7-7.93 0-.62.08-1.21.21-1.79L9 15v1c0 1.1.9 2 2 2v1.93zm6.9-2.54c-.26-.81-1-1.39-1.9-"
               "1.39h-1v-3c0-.55-.45-1-1-1H8v-2h2c.55 0 1-.45 1-1V7h2c1.1 0 2-.9 2-2v-.41c2.93 1.19 5 4.06 5 "
               "7.41 0 2.08-.8 3.97-2.1 5.39z";
    case G::PersonAdd:
        return "M15 12c2.21 0 4-1.79 4-4s-1.79-4-4-4-4 1.79-4 4 1.79 4 4 4zm-9-2V7H4v3H1v2h3v3h2v-3h3v-"
               "2H6zm9 4c-2.67 0-8 1.34-8 4v2h16v-2c0-2.66-5.33-4-8-4z";
    case G::GroupAdd:
        return "M8 10H5V7H3v3H0v2h3v3h2v-3h3v-2zm10 1c1.66 0 2.99-1.34 2.99-3S19.66 5 18 5c-.32 0-.63.05-"
               ".91.14.57.81.9 1.79.9 2.86s-.34 2.04-.9 2.86c.28.09.59.14.91.14zm-5 0c1.66 0 2.99-1.34 2.99-"
               "3S14.66 5 13 5c-1.66 0-3 1.34-3 3s1.34 3 3 3zm6.62 2.16c.83.73 1.38 1.66 1.38 2.84v2h3v-2c0-"
               "1.54-2.37-2.49-4.38-2.84zM13 13c-2 0-6 1-6 3v2h12v-2c0-2-4-3-6-3z";
    case G::House:
        return "M10 20v-6h4v6h5v-8h3L12 3 2 12h3v8z";
    case G::Note:
        return "M14 2H6c-1.1 0-1.99.9-1.99 2L4 20c0 1.1.89 2 1.99 2H18c1.1 0 2-.9 2-2V8l-6-6zm2 "
               "16H8v-2h8v2zm0-4H8v-2h8v2zm-3-5V3.5L18.5 9H13z";
    case G::CheckCircle:
        return "M12 2C6.48 2 2 6.48 2 12s4.48 10 10 10 10-4.48 10-10S17.52 2 12 2zm-2 15l-5-5 1.41-1.41L10 "
               "14.17l7.59-7.59L19 8l-9 9z";
    case G::CheckCircleOutline:
        return "M16.59 7.58L10 14.17l-3.59-3.58L5 12l5 5 8-8zM12 2C6.48 2 2 6.48 2 12s4.48 10 10 10 10-4.48 "
               "10-10S17.52 2 12 2zm0 18c-4.42 0-8-3.58-8-8s3.58-8 8-8 8 3.58 8 8-3.58 8-8 8z";
    case G::Circle:
        return "M12 2C6.48 2 2 6.48 2 12s4.48 10 10 10 10-4.48 10-10S17.52 2 12 2zm0 18c-4.42 0-8-3.58-8-"
               "8s3.58-8 8-8 8 3.58 8 8-3.58 8-8 8z";
    case G::Folder:
        return "M10 4H4c-1.1 0-1.99.9-1.99 2L2 18c0 1.1.9 2 2 2h16c1.1 0 2-.9 2-2V8c0-1.1-.9-2-2-2h-8l-2-2z";
    case G::Image:
        return "M21 19V5c0-1.1-.9-2-2-2H5c-1.1 0-2 .9-2 2v14c0 1.1.9 2 2 2h14c1.1 0 2-.9 2-2zM8.5 "
               "13.5l2.5 3.01L14.5 12l4.5 6H5l3.5-4.5z";
    case G::File:
        return "M6 2c-1.1 0-1.99.9-1.99 2L4 20c0 1.1.89 2 1.99 2H18c1.1 0 2-.9 2-2V8l-6-6H6zm7 7V3.5L18.5 "
               "9H13z";
    case G::Download:
        return "M19 9h-4V3H9v6H5l7 7 7-7zM5 18v2h14v-2H5z";
    case G::Delete:
        return "M6 19c0 1.1.9 2 2 2h8c1.1 0 2-.9 2-2V7H6v12zM19 4h-3.5l-1-1h-5l-1 1H5v2h14V4z";
    case G::Copy:
        return "M16 1H4c-1.1 0-2 .9-2 2v14h2V3h12V1zm3 4H8c-1.1 0-2 .9-2 2v14c0 1.1.9 2 2 2h11c1.1 0 2-.9 "
               "2-2V7c0-1.1-.9-2-2-2zm0 16H8V7h11v14z";
    case G::ChevronRight:
        return "M10 6L8.59 7.41 13.17 12l-4.58 4.59L10 18l6-6z";
    case G::UnfoldMore:
        return "M12 5.83L15.17 9l1.41-1.41L12 3 7.41 7.59 8.83 9 12 5.83zm0 12.34L8.83 15l-1.41 1.41L12 "
               "21l4.59-4.59L15.17 15 12 18.17z";
    case G::Speaker:
        return "M3 9v6h4l5 5V4L7 9H3zm13.5 3c0-1.77-1.02-3.29-2.5-4.03v8.05c1.48-.73 2.5-2.25 2.5-4.02zM14 "
               "3.23v2.06c2.89.86 5 3.54 5 6.71s-2.11 5.85-5 6.71v2.06c4.01-.91 7-4.49 7-8.77s-2.99-7.86-7-"
               "8.77z";
    case G::Add:
        return "M19 13h-6v6h-2v-6H5v-2h6V5h2v6h6v2z";
    case G::Checklist:
        return "M14 10H2v2h12v-2zm0-4H2v2h12V6zM2 16h8v-2H2v2zm19.5-4.5L23 13l-6.99 7-4.51-4.5L13 14l3.01 "
               "3 5.49-5.5z";
    case G::Person:
        return "M12 12c2.21 0 4-1.79 4-4s-1.79-4-4-4-4 1.79-4 4 1.79 4 4 4zm0 2c-2.67 0-8 1.34-8 4v2h16v-2c0-"
               "2.66-5.33-4-8-4z";
    case G::Tune:
        return "M3 17v2h6v-2H3zM3 5v2h10V5H3zm10 16v-2h8v-2h-8v-2h-2v6h2zM7 9v2H3v2h4v2h2V9H7zm14 "
               "4v-2H11v2h10zm-6-4h2V7h4V5h-4V3h-2v6z";
    case G::Logout:
        return "M17 7l-1.41 1.41L18.17 11H8v2h10.17l-2.58 2.58L17 17l5-5zM4 5h8V3H4c-1.1 0-2 .9-2 2v14c0 "
               "1.1.9 2 2 2h8v-2H4V5z";
    }
    // A Glyph with no case above yields empty path data, so its pixmap is rendered with nothing
    // drawn on the transparent fill.
    return "";
}

} // namespace

QPixmap ScreenIcons::pixmap(Glyph glyph, const QColor &colour, int side, qreal ratio)
{
    // Screens restyle their controls on every state change: each picture is rendered once.
    const QString key = QStringLiteral("screenIcon/%1/%2/%3/%4")
                            .arg(int(glyph))
                            .arg(colour.rgba(), 0, 16)
                            .arg(side)
                            .arg(ratio);
    QPixmap image;
    // On a hit the cached pixmap is returned. QPixmapCache may evict entries under its size limit,
    // and an evicted picture is simply rendered again.
    if (QPixmapCache::find(key, &image))
        return image;
    // colour.name() is #rrggbb with no alpha, so opacity travels separately as fill-opacity. For
    // example, half-transparent colours give fill-opacity='0.5'.
    const QByteArray svg = QByteArrayLiteral("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 24 24'>"
                                             "<path fill='")
        + colour.name().toLatin1() + QByteArrayLiteral("' fill-opacity='")
        + QByteArray::number(colour.alphaF()) + QByteArrayLiteral("' d='") + pathOf(glyph)
        + QByteArrayLiteral("'/></svg>");
    QSvgRenderer renderer(svg);
    // Renders at device pixels. For example, side 16 at ratio 1.5 gives 24, and 15 at 1.25 gives
    // 18.75, which qCeil rounds up to 19.
    const int px = qCeil(side * ratio);
    image = QPixmap(px, px);
    // A new QPixmap's contents are undefined, so it is cleared before the glyph is drawn over it.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(0, 0, px, px));
    // The painter is ended before the pixmap is cached and returned, so no active painter remains
    // on it.
    painter.end();
    // With the ratio set, the pixmap lays out as `side` logical pixels while keeping its
    // device-pixel detail.
    image.setDevicePixelRatio(ratio);
    QPixmapCache::insert(key, image);
    return image;
}

namespace {

// Renders the glyph at the size and device pixel ratio it is drawn at, so an icon holds no picture of a
// size nobody draws.
class ScreenIconEngine : public QIconEngine
{
public:
    ScreenIconEngine(ScreenIcons::Glyph glyph, const QColor &colour, const QColor &disabled)
        : _glyph(glyph)
        , _colour(colour)
        , _disabled(disabled)
    { }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        // Asks scaledPixmap for an image at the device size of the target, then draws it into the
        // logical rectangle.
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
        painter->drawPixmap(rect, scaledPixmap(rect.size() * ratio, mode, state, ratio));
    }

    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        // Glyphs are square, so the smaller edge decides the size. For example, a request of 24 ×
        // 16 gives 16 × 16.
        const int side = std::min(size.width(), size.height());
        return {side, side};
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        // This older entry point has no ratio, so the size is treated as logical pixels at ratio
        // 1.
        return scaledPixmap(size, mode, state, 1.0);
    }

    // `size` is in device pixels, as QIcon asks.
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State, qreal scale) override
    {
        // A zero or negative scale is treated as 1. The side is converted back to logical pixels:
        // 32 × 32 at 2.0 gives 16.
        const qreal ratio = scale > 0 ? scale : 1.0;
        const int side = qRound(std::min(size.width(), size.height()) / ratio);
        // A request smaller than one logical pixel returns an empty pixmap. For example, 1 device
        // pixel at ratio 3 rounds to 0.
        if (side <= 0)
            return {};
        // Uses the explicit disabled colour only when one was given. An invalid colour leaves
        // disabled icons to the style's generated look below.
        if (mode == QIcon::Disabled && _disabled.isValid())
            return ScreenIcons::pixmap(_glyph, _disabled, side, ratio);
        QPixmap image = ScreenIcons::pixmap(_glyph, _colour, side, ratio);
        if (mode == QIcon::Normal)
            return image;
        // The other modes as the style draws any icon's.
        QStyleOption option;
        option.palette = QGuiApplication::palette();
        // The style derives the Active, Selected or unfocused Disabled look from the normal
        // pixmap. The ratio is set on the result so it draws at the same logical size as the
        // source.
        QPixmap styled = QApplication::style()->generatedIconPixmap(mode, image, &option);
        styled.setDevicePixelRatio(ratio);
        return styled;
    }

    // QIcon copies its engine through clone, so the glyph and both colours are carried over.
    QIconEngine *clone() const override { return new ScreenIconEngine(_glyph, _colour, _disabled); }

    // Reports the engine as never null, so QIcon treats it as a real icon even before anything is
    // rendered.
    bool isNull() override { return false; }

private:
    ScreenIcons::Glyph _glyph;
    QColor _colour;
    QColor _disabled;
};

} // namespace

QIcon ScreenIcons::icon(Glyph glyph, const QColor &colour, const QColor &disabled)
{
    // QIcon takes ownership of the engine and deletes it with the icon.
    return QIcon(new ScreenIconEngine(glyph, colour, disabled));
}

} // namespace vesk
