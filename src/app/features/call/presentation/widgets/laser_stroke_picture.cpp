#include "laser_stroke_picture.h"

#include "tulvane/tulvane_laser_colors.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace vesk {

namespace {

struct Layer
{
    qreal width;
    double alpha;
    bool highlight;
};

// The glow is two wider translucent strokes under the core; a white highlight runs along the middle.
constexpr std::array<Layer, LaserStrokePicture::kLayers> kLayerTable {{
    {16, 0.18, false},
    {10, 0.30, false},
    {3.5, 0.95, false},
    {1.5, 0.8, true},
}};

// Half a layer's pen and a pixel for its antialiased edge.
constexpr qreal reachOf(const Layer &layer)
{
    return layer.width / 2 + 1;
}

// Where a layer of `path` lies, in device pixels: whole ones, so the blit lands on the pixels the
// stroke would have been drawn on. Each layer only as wide as its own pen: the core and highlight
// cover a fraction of the glow's rows, and blending their transparent margins costs as much as
// blending paint.
QRect deviceRect(const QPainterPath &path, qreal reach, qreal devicePixelRatio)
{
    const QRectF bounds = path.boundingRect().adjusted(-reach, -reach, reach, reach);
    return QRectF(bounds.topLeft() * devicePixelRatio, bounds.size() * devicePixelRatio).toAlignedRect();
}

QPen layerPen(const Layer &layer, quint32 color, double opacity)
{
    QColor colour = layer.highlight ? tulvane::laser::highlight : QColor::fromRgba(color);
    colour.setAlphaF(std::clamp(layer.alpha * opacity, 0.0, 1.0));
    return QPen(colour, layer.width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

} // namespace

void LaserStrokePicture::paintLive(QPainter &painter, const QPainterPath &path, quint32 color, double opacity)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    for (const Layer &layer : kLayerTable) {
        painter.setPen(layerPen(layer, color, opacity));
        painter.drawPath(path);
    }
    painter.restore();
}

qint64 LaserStrokePicture::bytesFor(const QPainterPath &path, qreal devicePixelRatio)
{
    // The widest layer twice: itself and the composite of all.
    qint64 total = 0;
    for (size_t i = 0; i < kLayerTable.size(); ++i) {
        const QRect device = deviceRect(path, reachOf(kLayerTable[i]), devicePixelRatio);
        total += qint64(device.width()) * device.height() * 4 * (i == 0 ? 2 : 1);
    }
    return total;
}

qint64 LaserStrokePicture::bytes() const
{
    qint64 total = _whole.sizeInBytes();
    for (const QImage &layer : _layers)
        total += layer.sizeInBytes();
    return total;
}

bool LaserStrokePicture::matches(const LaserStroke &stroke, const QRectF &image, qreal devicePixelRatio) const
{
    return _devicePixelRatio == devicePixelRatio && _image == image && _color == stroke.color
        && _points == stroke.points;
}

void LaserStrokePicture::build(const LaserStroke &stroke, const QPainterPath &path, const QRectF &image,
                               qreal devicePixelRatio)
{
    _points = stroke.points;
    _color = stroke.color;
    _image = image;
    _devicePixelRatio = devicePixelRatio;
    const auto blank = [devicePixelRatio](QSize size) {
        QImage picture(size, QImage::Format_ARGB32_Premultiplied);
        picture.setDevicePixelRatio(devicePixelRatio);
        picture.fill(Qt::transparent);
        return picture;
    };
    // The widest layer spans all others: the composite takes its place.
    _whole = blank(deviceRect(path, reachOf(kLayerTable[0]), devicePixelRatio).size());
    QPainter whole(&_whole);
    for (size_t i = 0; i < kLayerTable.size(); ++i) {
        const QRect device = deviceRect(path, reachOf(kLayerTable[i]), devicePixelRatio);
        _origins[i] = QPointF(device.topLeft()) / devicePixelRatio;
        _layers[i] = blank(device.size());
        QPainter painter(&_layers[i]);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(-_origins[i]);
        painter.setPen(layerPen(kLayerTable[i], stroke.color, 1));
        painter.drawPath(path);
        painter.end();
        whole.drawImage(_origins[i] - _origins[0], _layers[i]);
    }
}

void LaserStrokePicture::paint(QPainter &painter, double opacity) const
{
    if (opacity >= 1) {
        painter.drawImage(_origins[0], _whole);
        return;
    }
    // Each layer at its own alpha times the opacity, as the live stroke is drawn.
    painter.save();
    painter.setOpacity(painter.opacity() * opacity);
    for (size_t i = 0; i < _layers.size(); ++i)
        painter.drawImage(_origins[i], _layers[i]);
    painter.restore();
}

QRectF LaserStrokePicture::bounds() const
{
    return QRectF(_origins[0], _whole.deviceIndependentSize());
}

QRectF LaserStrokePicture::liveBounds(const QPainterPath &path)
{
    const qreal reach = reachOf(kLayerTable[0]);
    return path.boundingRect().adjusted(-reach, -reach, reach, reach);
}

} // namespace vesk
