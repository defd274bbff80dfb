#pragma once

#include <QPointF>
#include <QSizeF>
#include <QStringList>
#include <optional>
#include <vector>

class QRandomGenerator;

namespace vesk {

// One crawling bug; positions are fractions of the view, velocities fractions per second.
struct BugItem
{
    qreal x = 0;
    qreal y = 0;
    qreal vx = 0;
    qreal vy = 0;
    qreal heading = 0;
    int emoji = 0;
    qreal size = 0;
    qreal phase = 0;

    qreal speed() const;
};

// The swarm: 32 bugs that crawl in from the edges towards the middle, wander, and flee the pointer.
class BugSwarmModel
{
public:
    static constexpr int kDurationMs = 5000;
    static constexpr int kBugs = 32;
    static constexpr qreal kStep = 0.016;
    static constexpr qreal kFleeRadius = 140;

    static const QStringList &emojis();

    void spawn(QRandomGenerator &random);
    // One frame: wander, flee a pointer (in view pixels) closer than 140 px, move, wobble.
    void step(QRandomGenerator &random, const std::optional<QPointF> &pointer, const QSizeF &view);

    std::vector<BugItem> &bugs() { return _bugs; }
    const std::vector<BugItem> &bugs() const { return _bugs; }
    // The angle a bug is drawn at: its heading plus its wobble.
    static qreal drawAngle(const BugItem &bug);

private:
    std::vector<BugItem> _bugs;
};

} // namespace vesk
