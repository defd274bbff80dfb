#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QSet>
#include <QWidget>
#include <cstdlib>

// Proof in pixels that a benchmark's subject drew: a paint event says only that the widget was asked
// to draw, a grab of it says what it drew.

// `area` of `widget` (all of it when null) drawn as a screenshot draws it. Only the area is drawn and
// kept, so checking a row costs no copy of the whole window (and adds nothing to a memory figure).
inline QImage grabOf(QWidget *widget, const QRect &area = {})
{
    return widget->grab(area.isNull() ? widget->rect() : area.intersected(widget->rect())).toImage();
}

// The opaque pixels within `tolerance` of `colour` in each channel.
inline int pixelsOfColour(const QImage &image, const QColor &colour, int tolerance = 2)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (qAlpha(pixel) == 255 && std::abs(qRed(pixel) - colour.red()) <= tolerance
                && std::abs(qGreen(pixel) - colour.green()) <= tolerance
                && std::abs(qBlue(pixel) - colour.blue()) <= tolerance)
                ++count;
        }
    }
    return count;
}

// How many different colours the image holds: one where nothing drew, dozens for text, thousands for
// a photo.
inline int coloursIn(const QImage &image)
{
    QSet<QRgb> seen;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            seen.insert(image.pixel(x, y));
    }
    return int(seen.size());
}
