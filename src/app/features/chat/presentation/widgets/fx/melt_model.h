#pragma once

#include <QList>
#include <QPainterPath>
#include <QRectF>
#include <QSizeF>
#include <vector>

class QRandomGenerator;

namespace vesk {

// One falling drop; x and y are fractions of the view (y below 0 while above it), speed a fraction of
// the height per second, radius in pixels.
struct SlimeDrop
{
    double x = 0;
    double y = 0;
    double speed = 0;
    double radius = 0;
    int color = 0;

    // Drawn only between the top edge and just past the bottom.
    bool isVisible() const { return y >= 0 && y <= 1.02; }
};

// The melt: a curtain of 70 dripping columns that follows the clock, and 45 falling drops.
class MeltModel
{
public:
    static constexpr int kDurationMs = 8000;
    static constexpr int kColumns = 70;
    static constexpr int kDrops = 45;
    static constexpr int kColors = 5;

    void init(QRandomGenerator &random);
    // One frame: every drop falls by speed × 0.025.
    void step();

    const std::vector<double> &offsets() const { return _offsets; }
    const std::vector<double> &speeds() const { return _speeds; }
    const std::vector<SlimeDrop> &drops() const { return _drops; }

    // How far down column i hangs at t, as a fraction of the height (its tip).
    double columnDepth(int column, qreal t) const;
    // The curtain's outline below `top` (the part above is drawn by the caller as a plain rectangle), in
    // pieces of a few columns: one antialiased path across the whole width rasterises several times
    // slower than its pieces. Neighbours share a column, so no seam shows where they meet.
    std::vector<QPainterPath> curtainPieces(const QSizeF &view, qreal t, qreal top) const;
    // The curtain below `top` as rectangles, close enough for its blurred glow: each column, then its
    // drip in two steps that narrow as the curve does.
    QList<QRectF> curtainBlocks(const QSizeF &view, qreal t, qreal top) const;
    // Where the shallowest part of the curtain's lower edge is, in pixels: everything above is slime.
    qreal solidDepth(const QSizeF &view, qreal t) const;
    static QPainterPath teardrop(const SlimeDrop &drop, const QSizeF &view);
    static qreal darkeningOpacity(qreal t);
    static qreal puddleHeight(qreal t) { return 180 * t; }

private:
    // Columns first..last (inclusive), hanging from `top`.
    QPainterPath columns(const QSizeF &view, qreal t, qreal top, int first, int last) const;

    std::vector<double> _offsets;
    std::vector<double> _speeds;
    std::vector<SlimeDrop> _drops;
};

} // namespace vesk
