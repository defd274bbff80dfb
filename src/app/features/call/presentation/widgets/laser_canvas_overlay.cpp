/*
 * Draws laser strokes over a shared image and turns the local user's drag into a new stroke.
 * Points are kept in 0–1 coordinates of the letterboxed image rectangle and mapped back to the
 * canvas by strokePath. Strokes from the list are cached as pictures within a memory budget. The
 * local stroke, and any stroke past the budget, is painted live. A timer ticks only while
 * something is visible. Each repaint covers only _painted, the area the last paint drew, plus the
 * area about to be drawn.
 */
#include "laser_canvas_overlay.h"

#include "tulvane/tulvane_laser_colors.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QSet>
#include <QTimer>
#include <algorithm>

namespace vesk {

namespace {

constexpr qreal kDotDiameter = 8;
constexpr qreal kBadgeFontPx = 10.5;
// 96 MiB for all cached pictures together, the one about to be built included.
constexpr qint64 kPictureBudgetBytes = 96ll * 1024 * 1024;

QColor strokeColour(quint32 argb, double alpha)
{
    QColor colour = QColor::fromRgba(argb);
    colour.setAlphaF(std::clamp(alpha, 0.0, 1.0));
    return colour;
}

} // namespace

// By default the clock is wall-clock milliseconds; setClock replaces it.
LaserCanvasOverlay::LaserCanvasOverlay(QWidget *parent)
    : QWidget(parent)
    , _clock([] { return QDateTime::currentMSecsSinceEpoch(); })
    , _ticker(new QTimer(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    _ticker->setInterval(kTickMs);
    connect(_ticker, &QTimer::timeout, this, &LaserCanvasOverlay::onTick);
    // Starting with drawing off makes mouse events pass through and sets the arrow cursor.
    setDrawingEnabled(false);
}

void LaserCanvasOverlay::setClock(Clock clock)
{
    _clock = std::move(clock);
    // A new clock can change which strokes have expired, so the ticker is checked again.
    updateTicker();
}

void LaserCanvasOverlay::setStrokes(QList<LaserStroke> strokes)
{
    _strokes = std::move(strokes);
    // Pictures of strokes that are gone are forgotten with them.
    QSet<QString> ids;
    for (const LaserStroke &stroke : _strokes)
        ids.insert(stroke.id);
    for (auto it = _pictures.begin(); it != _pictures.end();)
        it = ids.contains(it.key()) ? std::next(it) : _pictures.erase(it);
    updateTicker();
    // What went was painted last time; what came is where its strokes will be.
    const QRectF image = imageRect();
    // With a zero-sized canvas there is no area to compute, so the whole widget is repainted.
    if (image.isEmpty()) {
        update();
        return;
    }
    const qint64 now = _clock();
    QRectF coming;
    for (const LaserStroke &stroke : std::as_const(_strokes)) {
        // Expired and empty strokes add nothing to the area to repaint.
        if (!stroke.isExpired(now) && !stroke.points.isEmpty())
            coming |= boundsOf(stroke, image);
    }
    updateAround(coming);
}

void LaserCanvasOverlay::updateAround(const QRectF &coming)
{
    // Only the strokes' area: the picture and controls below the rest of the canvas stay as they are.
    update(_painted | coming.toAlignedRect());
}

QRectF LaserCanvasOverlay::boundsOf(const LaserStroke &stroke, const QRectF &image)
{
    // From the path, not the picture: a new stroke's picture is drawn when it is painted, not here,
    // where it would hold up the caller (the viewer sends the stroke after showing it).
    return LaserStrokePicture::liveBounds(strokePath(stroke, image))
        | badgeRect(stroke, image, devicePixelRatioF());
}

QRectF LaserCanvasOverlay::localBounds()
{
    const QRectF image = imageRect();
    if (!_local || _local->points.isEmpty() || image.isEmpty())
        return {};
    return boundsOf(*_local, image);
}

void LaserCanvasOverlay::setDrawingEnabled(bool enabled)
{
    _drawingEnabled = enabled;
    setAttribute(Qt::WA_TransparentForMouseEvents, !enabled);
    setCursor(enabled ? Qt::CrossCursor : Qt::ArrowCursor);
    // Turning drawing off drops a stroke in progress without emitting strokeCompleted.
    if (!enabled)
        _local.reset();
}

void LaserCanvasOverlay::setColor(quint32 argb)
{
    // Only strokes started later take the new colour; the local stroke keeps its own.
    _color = argb;
}

void LaserCanvasOverlay::setUser(const QString &userId, const QString &userName)
{
    _userId = userId;
    _userName = userName;
}

void LaserCanvasOverlay::setImageAspectRatio(std::optional<double> ratio)
{
    _aspectRatio = ratio;
    update();
}

QRectF LaserCanvasOverlay::imageRect() const
{
    const qreal w = width();
    const qreal h = height();
    if (w <= 0 || h <= 0)
        return {};
    if (!_aspectRatio || *_aspectRatio <= 0)
        return QRectF(0, 0, w, h);
    const double a = *_aspectRatio;
    // For example, on an 800×400 canvas (w/h = 2), ratio 1.5 gives 600×400 at x 100, and ratio 4
    // gives 800×200 at y 100.
    QSizeF size = a < w / h ? QSizeF(a * h, h) : QSizeF(w, w / a);
    return QRectF(QPointF((w - size.width()) / 2, (h - size.height()) / 2), size);
}

QPointF LaserCanvasOverlay::normalise(const QPointF &position) const
{
    const QRectF image = imageRect();
    // With no image every position maps to the origin.
    if (image.isEmpty())
        return {0, 0};
    return {LaserPoint::clampUnit((position.x() - image.left()) / image.width()),
            LaserPoint::clampUnit((position.y() - image.top()) / image.height())};
}

bool LaserCanvasOverlay::isTicking() const
{
    return _ticker->isActive();
}

bool LaserCanvasOverlay::anythingVisible(qint64 now) const
{
    // A local stroke counts as visible whatever its age, so the ticker runs for the whole drag.
    if (_local)
        return true;
    return std::any_of(_strokes.begin(), _strokes.end(),
                       [now](const LaserStroke &stroke) { return !stroke.isExpired(now); });
}

void LaserCanvasOverlay::updateTicker()
{
    if (anythingVisible(_clock())) {
        if (!_ticker->isActive())
            _ticker->start();
    } else {
        _ticker->stop();
    }
}

void LaserCanvasOverlay::onTick()
{
    // Strokes come and the local stroke grows through calls that repaint the whole canvas.
    update(_painted);
    updateTicker();
}

void LaserCanvasOverlay::mousePressEvent(QMouseEvent *event)
{
    // Ignored so that the press reaches the widget below.
    if (!_drawingEnabled || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const qint64 now = _clock();
    const QPointF point = normalise(event->position());
    LaserStroke stroke;
    // The id joins the press time in milliseconds to the user id, e.g. "1234_u1".
    stroke.id = QString::number(now) + QLatin1Char('_') + _userId;
    stroke.userId = _userId;
    stroke.userName = _userName;
    stroke.color = _color;
    stroke.points = {{point.x(), point.y()}};
    stroke.createdAtMs = now;
    _local = stroke;
    updateTicker();
    updateAround(localBounds());
}

void LaserCanvasOverlay::mouseMoveEvent(QMouseEvent *event)
{
    if (!_local)
        return;
    // The local stroke stops growing at the cap a peer's stroke is cut to.
    if (_local->points.size() < LaserStroke::kMaxPoints) {
        const QPointF point = normalise(event->position());
        _local->points.append({point.x(), point.y()});
    }
    // The time is reset on each move, so the stroke's age counts from the last move.
    _local->createdAtMs = _clock();
    updateAround(localBounds());
}

void LaserCanvasOverlay::mouseReleaseEvent(QMouseEvent *event)
{
    if (!_local || event->button() != Qt::LeftButton)
        return;
    // _local is cleared before the signal, so handlers already see no stroke in progress.
    const LaserStroke finished = *std::exchange(_local, std::nullopt);
    Q_EMIT strokeCompleted(finished);
    // An empty area repaints only what was last painted, which clears the finished stroke unless
    // setStrokes brings it back.
    updateAround({});
}

QPainterPath LaserCanvasOverlay::strokePath(const LaserStroke &stroke, const QRectF &image)
{
    QPainterPath path;
    if (stroke.points.isEmpty())
        return path;
    auto map = [&image](const LaserPoint &p) {
        return QPointF(image.left() + p.x * image.width(), image.top() + p.y * image.height());
    };
    // A single point becomes a dot 8 px across.
    if (stroke.points.size() == 1) {
        const QPointF centre = map(stroke.points.first());
        path.addEllipse(centre, kDotDiameter / 2, kDotDiameter / 2);
        return path;
    }
    QPointF previous = map(stroke.points.first());
    path.moveTo(previous);
    for (qsizetype i = 1; i < stroke.points.size(); ++i) {
        const QPointF current = map(stroke.points[i]);
        // Each point is a control point and the curve runs through the midpoints. For points A, B,
        // C the path is move to A, a quad to mid(A,B), a quad with control B to mid(B,C), then a
        // line to C.
        path.quadTo(previous, (previous + current) / 2);
        previous = current;
    }
    path.lineTo(previous);
    return path;
}

void LaserCanvasOverlay::resizeEvent(QResizeEvent *event)
{
    // Every picture was drawn for the old image rectangle.
    _pictures.clear();
    QWidget::resizeEvent(event);
}

const LaserStrokePicture *LaserCanvasOverlay::picture(const LaserStroke &stroke, const QRectF &image)
{
    const qreal ratio = devicePixelRatioF();
    auto found = _pictures.find(stroke.id);
    // A cached picture is reused only while it still matches the stroke, the image rectangle and
    // the pixel ratio; otherwise it is rebuilt.
    if (found != _pictures.end() && found->matches(stroke, image, ratio))
        return &*found;
    if (found != _pictures.end())
        _pictures.erase(found);
    // A picture spans the stroke's bounds: long diagonal strokes on a large screen take tens of
    // megabytes each. Past the budget a stroke is drawn live, slower but without the memory.
    const QPainterPath path = strokePath(stroke, image);
    // The sum covers the new picture plus every picture kept so far.
    qint64 used = LaserStrokePicture::bytesFor(path, ratio);
    for (const LaserStrokePicture &other : std::as_const(_pictures))
        used += other.bytes();
    if (used > kPictureBudgetBytes)
        return nullptr;
    LaserStrokePicture &entry = _pictures[stroke.id];
    entry.build(stroke, path, image, ratio);
    return &entry;
}

QPixmap LaserCanvasOverlay::badge(const LaserStroke &stroke, qreal devicePixelRatio)
{
    // Drawn once per author and colour: text is the slowest thing on the canvas.
    const QString key = stroke.userName + QChar(0x1F) + QString::number(stroke.color, 16) + QChar(0x1F)
        + QString::number(devicePixelRatio);
    if (const auto found = _badges.constFind(key); found != _badges.cend())
        return *found;
    QFont font = this->font();
    // 10.5 rounds to an 11 px font.
    font.setPixelSize(int(std::round(kBadgeFontPx)));
    font.setWeight(QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.2);
    const QFontMetricsF metrics(font);
    const QSizeF text(metrics.horizontalAdvance(stroke.userName), metrics.height());
    // The 0.5 inset puts the 1 px border on pixel centres. The text gets 6 px of padding at each
    // side and 2 px above and below.
    const QRectF box(0.5, 0.5, text.width() + 12, text.height() + 4);
    QPixmap pixmap((box.size() + QSizeF(1, 1)).toSize() * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(font);
    painter.setPen(QPen(strokeColour(stroke.color, 0.8), 1));
    QColor fill = tulvane::laser::badgeFill;
    fill.setAlphaF(0.88);
    painter.setBrush(fill);
    painter.drawRoundedRect(box, 6, 6);
    painter.setPen(tulvane::laser::highlight);
    painter.drawText(box.adjusted(6, 2, -6, -2), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     stroke.userName);
    painter.end();
    _badges.insert(key, pixmap);
    return pixmap;
}

QRectF LaserCanvasOverlay::badgeRect(const LaserStroke &stroke, const QRectF &image, qreal devicePixelRatio)
{
    if (stroke.userName.isEmpty() || stroke.points.isEmpty())
        return {};
    const LaserPoint &last = stroke.points.last();
    const QPointF anchor(image.left() + last.x * image.width(), image.top() + last.y * image.height());
    const QSizeF size = badge(stroke, devicePixelRatio).deviceIndependentSize();
    // Whole device pixels: the text stays as sharp as it was drawn.
    const QPointF at(std::round((anchor.x() + 8 - 0.5) * devicePixelRatio) / devicePixelRatio,
                     std::round((anchor.y() - 4 - size.height() + 0.5) * devicePixelRatio)
                         / devicePixelRatio);
    return QRectF(at, size);
}

QRectF LaserCanvasOverlay::paintBadge(QPainter &painter, const LaserStroke &stroke, double opacity,
                                      const QRectF &image)
{
    // Below a quarter opacity the badge is not drawn.
    if (opacity < 0.25 || stroke.userName.isEmpty())
        return {};
    const qreal ratio = painter.device()->devicePixelRatioF();
    const QRectF place = badgeRect(stroke, image, ratio);
    painter.save();
    painter.setOpacity(opacity);
    painter.drawPixmap(place.topLeft(), badge(stroke, ratio));
    painter.restore();
    return place;
}

void LaserCanvasOverlay::paintEvent(QPaintEvent *)
{
    // Reset before the early return, so after the image goes empty a tick repaints nothing.
    _painted = QRect();
    const QRectF image = imageRect();
    if (image.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qint64 now = _clock();
    QRectF painted;
    for (const LaserStroke &stroke : std::as_const(_strokes)) {
        const double opacity = stroke.opacityAt(now);
        if (opacity <= 0) {
            // A faded stroke's picture is freed while painting.
            _pictures.remove(stroke.id);
            continue;
        }
        if (stroke.points.isEmpty())
            continue;
        if (const LaserStrokePicture *cached = picture(stroke, image)) {
            cached->paint(painter, opacity);
            painted |= cached->bounds();
        } else {
            const QPainterPath path = strokePath(stroke, image);
            LaserStrokePicture::paintLive(painter, path, stroke.color, opacity);
            painted |= LaserStrokePicture::liveBounds(path);
        }
        painted |= paintBadge(painter, stroke, opacity, image);
    }
    // The local stroke changes with every move, so it is always painted live.
    if (_local && !_local->points.isEmpty()) {
        const double opacity = _local->opacityAt(now);
        const QPainterPath path = strokePath(*_local, image);
        LaserStrokePicture::paintLive(painter, path, _local->color, opacity);
        painted |= LaserStrokePicture::liveBounds(path);
        painted |= paintBadge(painter, *_local, opacity, image);
    }
    // Kept for the next tick and updateAround, which repaint only this area.
    _painted = painted.toAlignedRect();
}

} // namespace vesk
