#pragma once

#include <QByteArray>
#include <QFuture>
#include <QImage>
#include <QRect>
#include <QSizeF>

namespace vesk {

enum class FrameFit { letterbox, cover };

// One frame made ready for a frame view, away from the GUI thread: the payload decoded (at a JPEG
// scale no smaller than it is shown) and drawn, smoothly scaled, at the exact device size and place it
// takes in the view, so that painting it is a plain copy. Rendering a picture that is already decoded
// (after a resize) skips the decoding.
struct FrameStreamRendering
{
    struct Job
    {
        // The payload to decode, or none to render `source` again.
        QByteArray payload;
        QImage source;
        QSizeF viewSize;
        qreal devicePixelRatio = 1;
        FrameFit fit = FrameFit::letterbox;
        // Buffers of an earlier frame the new pictures may be drawn into.
        QImage reuseDecoded;
        QImage reuseShown;
        quint64 generation = 0;
    };

    // The payload's picture (null when it is no picture) and its size as sent.
    QImage decoded;
    QSize frameSize;
    // `decoded` as it is painted, and where, in device pixels of the view.
    QImage shown;
    QRect shownRect;
    QSizeF viewSize;
    qreal devicePixelRatio = 1;
    qsizetype payloadBytes = 0;
    quint64 generation = 0;

    static FrameStreamRendering make(Job job);
    // `make` on the application's thread pool.
    static QFuture<FrameStreamRendering> start(Job job);

    // The payload's picture, or a null image; with a painted size, decoded at the size it is painted
    // with `fit` when that is smaller. `frameSize` receives the picture's size as sent; `reuse` is a
    // buffer the picture may be read into.
    static QImage decode(const QByteArray &payload, QSize *frameSize = nullptr, QSize paintedSize = {},
                         FrameFit fit = FrameFit::letterbox, QImage reuse = {});
    // Where an image of `image` size is painted in a view of `view` size, and which part of it.
    static QRectF target(QSizeF image, QSizeF view, FrameFit fit);
    static QRectF source(QSizeF image, QSizeF view, FrameFit fit);
};

} // namespace vesk
