/*
 * A swarm of kBugs bugs in coordinates normalised to the view, spawned just outside one edge and
 * each heading for a random point in the middle. spawn must run before step, because step only
 * moves the existing bugs. Each step turns every bug a little at random and keeps its current
 * speed. It also sends bugs within kFleeRadius pixels of the pointer straight away from it,
 * faster. drawAngle adds a wobble that advances with phase.
 */
#include "features/chat/presentation/widgets/fx/bug_swarm_model.h"

#include <QRandomGenerator>
#include <cmath>

namespace vesk {

qreal BugItem::speed() const
{
    return std::sqrt(vx * vx + vy * vy);
}

const QStringList &BugSwarmModel::emojis()
{
    static const QStringList list {QStringLiteral("🐛"), QStringLiteral("🐞"),    QStringLiteral("🕷️"),
                                   QStringLiteral("🐜"), QStringLiteral("🦟"), QStringLiteral("🪲")};
    return list;
}

void BugSwarmModel::spawn(QRandomGenerator &random)
{
    _bugs.clear();
    _bugs.reserve(kBugs);
    for (int i = 0; i < kBugs; ++i) {
        BugItem bug;
        // Half the bugs start above or below the view, half left or right of it, each 0.05
        // outside.
        if (random.generateDouble() < 0.5) {
            bug.x = random.generateDouble();
            bug.y = random.generateDouble() < 0.5 ? -0.05 : 1.05;
        } else {
            bug.x = random.generateDouble() < 0.5 ? -0.05 : 1.05;
            bug.y = random.generateDouble();
        }
        // The target lies in the middle 60 % of each axis, from 0.2 to 0.8.
        const qreal tx = random.generateDouble() * 0.6 + 0.2;
        const qreal ty = random.generateDouble() * 0.6 + 0.2;
        bug.heading = std::atan2(ty - bug.y, tx - bug.x);
        // Speed is 0.15 to 0.4 view units per unit of time; size is 22 to 34.
        const qreal s = random.generateDouble() * 0.25 + 0.15;
        bug.vx = s * std::cos(bug.heading);
        bug.vy = s * std::sin(bug.heading);
        bug.emoji = int(random.bounded(quint32(emojis().size())));
        bug.size = random.generateDouble() * 12 + 22;
        bug.phase = 0;
        _bugs.push_back(bug);
    }
}

void BugSwarmModel::step(QRandomGenerator &random, const std::optional<QPointF> &pointer, const QSizeF &view)
{
    // Fleeing needs the pointer and a non-empty view, because distances are measured in pixels.
    const bool canFlee = pointer && view.width() > 0 && view.height() > 0;
    for (BugItem &bug : _bugs) {
        // Each step turns a bug by up to ±0.175 radians.
        bug.heading += (random.generateDouble() - 0.5) * 0.35;
        // The speed is read back from the current velocity, so a boost from fleeing carries into
        // later steps.
        const qreal s = bug.speed();
        bug.vx = s * std::cos(bug.heading);
        bug.vy = s * std::sin(bug.heading);
        if (canFlee) {
            const qreal px = bug.x * view.width();
            const qreal py = bug.y * view.height();
            if (std::hypot(px - pointer->x(), py - pointer->y()) < kFleeRadius) {
                // Straight away from the pointer (heading 0 when exactly on it), 2.5 times faster.
                bug.heading = std::atan2(py - pointer->y(), px - pointer->x());
                bug.vx = 2.5 * s * std::cos(bug.heading);
                bug.vy = 2.5 * s * std::sin(bug.heading);
            }
        }
        bug.x += bug.vx * kStep;
        bug.y += bug.vy * kStep;
        bug.phase += 0.4;
    }
}

qreal BugSwarmModel::drawAngle(const BugItem &bug)
{
    // The drawn angle wobbles by up to ±0.15 radians around the heading, which is unchanged.
    return bug.heading + std::sin(bug.phase) * 0.15;
}

} // namespace vesk
