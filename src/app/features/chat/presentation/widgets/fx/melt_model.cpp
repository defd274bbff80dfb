/*
 * Keeps the melt's random layout and turns a time t into shapes: init draws a start offset and
 * speed per column and the drops, step moves the drops one frame, and the curtain methods derive
 * each column's depth from t, then the outline, the glow rectangles and the solid depth from those
 * depths. The curtain keeps no state beyond the offsets and speeds, so any t can be drawn
 * directly.
 */
#include "features/chat/presentation/widgets/fx/melt_model.h"

#include <QRandomGenerator>
#include <algorithm>

namespace vesk {

void MeltModel::init(QRandomGenerator &random)
{
    _offsets.clear();
    _speeds.clear();
    _drops.clear();
    for (int i = 0; i < kColumns; ++i) {
        // Offsets fall in [0, 0.4) and speeds in [0.6, 1.5); columnDepth combines them as speed ×
        // t + offset.
        _offsets.push_back(random.generateDouble() * 0.4);
        _speeds.push_back(random.generateDouble() * 0.9 + 0.6);
    }
    for (int i = 0; i < kDrops; ++i) {
        SlimeDrop drop;
        drop.x = random.generateDouble();
        // Drops start up to 0.6 of the height above the view, so step brings them in at different
        // times.
        drop.y = -(random.generateDouble() * 0.6);
        drop.speed = random.generateDouble() * 0.75 + 0.25;
        drop.radius = random.generateDouble() * 10 + 4;
        drop.color = int(random.bounded(quint32(kColors)));
        _drops.push_back(drop);
    }
}

void MeltModel::step()
{
    for (SlimeDrop &drop : _drops)
        drop.y += drop.speed * 0.025;
}

double MeltModel::columnDepth(int column, qreal t) const
{
    // Clamped so a column stops at 0.9 of the height: speed 1.0 and offset 0.2 at t = 0.5 give p =
    // 0.7 and a depth of 0.63.
    const double p = qBound(0.0, _speeds[size_t(column)] * t + _offsets[size_t(column)], 1.0);
    return 0.9 * p;
}

qreal MeltModel::solidDepth(const QSizeF &view, qreal t) const
{
    // Each column's edge runs between 0.85 of its depth (its sides) and its depth (its tip).
    qreal depth = view.height();
    for (int i = 0; i < int(_offsets.size()); ++i)
        depth = std::min(depth, 0.85 * columnDepth(i, t) * view.height());
    return std::max<qreal>(0, depth);
}

QPainterPath MeltModel::columns(const QSizeF &view, qreal t, qreal top, int first, int last) const
{
    const qreal h = view.height();
    const qreal c = view.width() / qreal(_offsets.size());
    QPainterPath path;
    path.moveTo(c * first, top);
    path.lineTo(c * (last + 1), top);
    // Walks back right to left along the lower edge: each column comes down to 0.85 of its depth
    // at its right side, then curves through a control point at full depth to its left side, which
    // is where the next column starts.
    for (int i = last; i >= first; --i) {
        const qreal cx = c * (i + 0.5);
        const qreal e = columnDepth(i, t) * h;
        const qreal f = 0.85 * e;
        path.lineTo(cx + c / 2, f);
        path.quadTo(cx, e, cx - c / 2, f);
    }
    path.closeSubpath();
    return path;
}

std::vector<QPainterPath> MeltModel::curtainPieces(const QSizeF &view, qreal t, qreal top) const
{
    constexpr int kPieceColumns = 7;
    const int n = int(_offsets.size());
    std::vector<QPainterPath> pieces;
    // Each piece spans first to first + 7, eight columns, so neighbours share a column; with 70
    // columns pieces start at 0, 7, …, 63 and the last is clamped to end at 69.
    for (int first = 0; first < n; first += kPieceColumns)
        pieces.push_back(columns(view, t, top, first, std::min(n - 1, first + kPieceColumns)));
    return pieces;
}

QList<QRectF> MeltModel::curtainBlocks(const QSizeF &view, qreal t, qreal top) const
{
    const qreal h = view.height();
    const qreal c = view.width() / qreal(_offsets.size());
    QList<QRectF> blocks;
    for (int i = 0; i < int(_offsets.size()); ++i) {
        const qreal e = columnDepth(i, t) * h;
        const qreal f = 0.85 * e;
        const qreal cx = c * (i + 0.5);
        // The drip's lowest point is halfway between its sides' depth and its control point; at a
        // fraction u of the way down, the curve is sqrt(1 - u) of the column wide.
        const qreal drip = (e - f) / 2;
        // For e = 100 and f = 85, drip is 7.5, giving two 3.75-pixel steps at 85 and 88.75 that
        // are 0.86 and 0.5 of a column wide.
        if (f > top)
            blocks.append(QRectF(cx - c / 2, top, c, f - top));
        blocks.append(QRectF(cx - 0.43 * c, f, 0.86 * c, drip / 2));
        blocks.append(QRectF(cx - 0.25 * c, f + drip / 2, 0.5 * c, drip / 2));
    }
    return blocks;
}

QPainterPath MeltModel::teardrop(const SlimeDrop &drop, const QSizeF &view)
{
    const qreal x = drop.x * view.width();
    const qreal y = drop.y * view.height();
    const qreal r = drop.radius;
    QPainterPath path;
    path.moveTo(x, y - 2.2 * r);
    path.quadTo(x - r, y, x, y + r);
    path.quadTo(x + r, y, x, y - 2.2 * r);
    path.closeSubpath();
    return path;
}

qreal MeltModel::darkeningOpacity(qreal t)
{
    return qBound(0.0, 1.2 * t, 0.75);
}

} // namespace vesk
