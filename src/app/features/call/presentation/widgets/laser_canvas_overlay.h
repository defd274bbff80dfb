#pragma once

#include "features/call/domain/laser_stroke.h"
#include "features/call/presentation/widgets/laser_stroke_picture.h"

#include <QHash>
#include <QPainterPath>
#include <QPixmap>
#include <QWidget>
#include <functional>
#include <optional>

class QTimer;

namespace vesk {

// The surface over a shared image on which laser strokes are drawn and shown. It paints the host's
// strokes and the local one in progress over the letterboxed image rectangle, repainting about every
// 16 ms only while something is visible. Strokes from the list are drawn once into pictures and blitted;
// only the local stroke, which changes with every move, is drawn live. With drawing enabled a drag makes a
// local stroke, handed to `strokeCompleted` when it ends; with drawing off, pointer events pass through to
// what lies below.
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
    void resizeEvent(QResizeEvent *event) override;

private:
    bool anythingVisible(qint64 now) const;
    void updateTicker();
    void onTick();
    // Repaints what the last paint drew and `coming`, where something new will be drawn.
    void updateAround(const QRectF &coming);
    // Where a stroke and its badge are painted; where the local stroke is.
    QRectF boundsOf(const LaserStroke &stroke, const QRectF &image);
    QRectF localBounds();
    QRectF badgeRect(const LaserStroke &stroke, const QRectF &image, qreal devicePixelRatio);
    // Paints the stroke's badge and returns where.
    QRectF paintBadge(QPainter &painter, const LaserStroke &stroke, double opacity, const QRectF &image);
    QPixmap badge(const LaserStroke &stroke, qreal devicePixelRatio);
    // The stroke's picture, or none when the pictures would outgrow their memory budget.
    const LaserStrokePicture *picture(const LaserStroke &stroke, const QRectF &image);

    Clock _clock;
    QList<LaserStroke> _strokes;
    std::optional<LaserStroke> _local;
    bool _drawingEnabled = false;
    quint32 _color = LaserStroke::kDefaultColor;
    QString _userId;
    QString _userName;
    std::optional<double> _aspectRatio;
    QTimer *_ticker;
    // Everything the last paint drew: a tick repaints only there (what fades and what went), not the
    // picture and controls below the rest of the canvas.
    QRect _painted;
    // By stroke id; dropped when the stroke leaves the list or fades out, and on a resize.
    QHash<QString, LaserStrokePicture> _pictures;
    // Author badges by name, colour and pixel density.
    QHash<QString, QPixmap> _badges;
};

} // namespace vesk
