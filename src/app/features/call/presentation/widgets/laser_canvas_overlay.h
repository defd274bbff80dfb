#pragma once

#include "features/call/domain/laser_stroke.h"

#include <QHash>
#include <QPainterPath>
#include <QWidget>
#include <functional>
#include <optional>

class QTimer;

namespace vesk {

// The surface over a shared image on which laser strokes are drawn and shown. It paints the host's
// strokes and the local one in progress over the letterboxed image rectangle, repainting about every
// 16 ms only while something is visible. With drawing enabled a drag makes a local stroke, handed to
// `strokeCompleted` when it ends; with drawing off, pointer events pass through to what lies below.
class LaserCanvasOverlay : public QWidget
{
    Q_OBJECT

public:
    using Clock = std::function<qint64()>;
    static constexpr int kTickMs = 16;

    explicit LaserCanvasOverlay(QWidget *parent = nullptr);

    void setClock(Clock clock);
    void setStrokes(QList<LaserStroke> strokes);
    const QList<LaserStroke> &strokes() const { return _strokes; }
    void setDrawingEnabled(bool enabled);
    bool drawingEnabled() const { return _drawingEnabled; }
    void setColor(quint32 argb);
    void setUser(const QString &userId, const QString &userName);
    // Width ÷ height of the shared image; none: the image is the whole canvas.
    void setImageAspectRatio(std::optional<double> ratio);

    QRectF imageRect() const;
    QPointF normalise(const QPointF &position) const;
    const std::optional<LaserStroke> &localStroke() const { return _local; }
    bool isTicking() const;

    // The path of one stroke on the canvas, as it is painted.
    static QPainterPath strokePath(const LaserStroke &stroke, const QRectF &image);

Q_SIGNALS:
    void strokeCompleted(const vesk::LaserStroke &stroke);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool anythingVisible(qint64 now) const;
    void updateTicker();
    void onTick();
    void paintStroke(QPainter &painter, const LaserStroke &stroke, double opacity, const QRectF &image);
    const QPainterPath &cachedPath(const LaserStroke &stroke, const QRectF &image);

    Clock _clock;
    QList<LaserStroke> _strokes;
    std::optional<LaserStroke> _local;
    bool _drawingEnabled = false;
    quint32 _color = LaserStroke::kDefaultColor;
    QString _userId;
    QString _userName;
    std::optional<double> _aspectRatio;
    QTimer *_ticker;

    struct CachedPath
    {
        qsizetype pointCount = -1;
        QRectF image;
        QPainterPath path;
    };
    QHash<QString, CachedPath> _paths;
};

} // namespace vesk
