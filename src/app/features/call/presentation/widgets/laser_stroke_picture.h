#pragma once

#include "features/call/domain/laser_stroke.h"

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <array>

class QPainter;
class QPainterPath;

namespace vesk {

// A laser stroke that no longer changes, rasterised once and then only blitted. QPainter fills a wide
// antialiased stroke span by span, handing batches to its fill threads (on a busy machine mostly
// waiting for them), so painting four wide strokes per stroke on every frame costs far more than a
// frame. Each layer (two glows, the core, the highlight) is kept apart: a fading stroke draws every
// layer at its own alpha times the opacity, which a single faded picture would not match mid-fade.
class LaserStrokePicture
{
public:
    static constexpr int kLayers = 4;

    // The stroke's layers drawn straight onto `painter`, at `opacity`: the stroke being drawn, and
    // what a picture reproduces.
    static void paintLive(QPainter &painter, const QPainterPath &path, quint32 color, double opacity);

    // The bytes a picture of `path` takes at `devicePixelRatio`.
    static qint64 bytesFor(const QPainterPath &path, qreal devicePixelRatio);
    qint64 bytes() const;

    // Whether this picture shows `stroke` over `image` at `devicePixelRatio`.
    bool matches(const LaserStroke &stroke, const QRectF &image, qreal devicePixelRatio) const;
    void build(const LaserStroke &stroke, const QPainterPath &path, const QRectF &image,
               qreal devicePixelRatio);
    void paint(QPainter &painter, double opacity) const;
    // What `paint` covers, in the canvas's coordinates.
    QRectF bounds() const;
    // What `paintLive` covers.
    static QRectF liveBounds(const QPainterPath &path);

private:
    QList<LaserPoint> _points;
    quint32 _color = 0;
    QRectF _image;
    qreal _devicePixelRatio = 0;
    // Where each layer starts: a layer is only as large as its own pen. The first, widest one's is
    // also where the composite starts.
    std::array<QPointF, kLayers> _origins;
    std::array<QImage, kLayers> _layers;
    // The four layers composited, for the fully visible stroke: one blit instead of four.
    QImage _whole;
};

} // namespace vesk
