/*
 * Steps the sparks. New ones are born while fewer than kMaxParticles are alive. Then every spark,
 * newborns included, ages, moves and shrinks, and spent ones are removed.
 */
#include "features/chat/presentation/widgets/fx/fire_model.h"

#include <QRandomGenerator>
#include <QtGlobal>

namespace vesk {

double FireParticle::lifeRatio() const
{
    return qBound(0.0, life / maxLife, 1.0);
}

double FireParticle::alpha() const
{
    return qBound(0.0, 0.85 * lifeRatio(), 1.0);
}

double FireParticle::radius() const
{
    return size * lifeRatio();
}

void FireModel::step(QRandomGenerator &random)
{
    if (_particles.capacity() < kMaxParticles + kBornPerFrame)
        _particles.reserve(kMaxParticles + kBornPerFrame);
    // With 56 alive only 4 are born; at 60, born is 0 and the loop does not run.
    const int born = qMin(kBornPerFrame, kMaxParticles - int(_particles.size()));
    for (int i = 0; i < born; ++i) {
        FireParticle p;
        // Life at birth lies in [0.5, 1.3); losing 0.025 a step, a spark lasts 20 to 52 steps.
        p.life = p.maxLife = random.generateDouble() * 0.8 + 0.5;
        p.x = random.generateDouble();
        p.y = 1.05;
        p.vx = (random.generateDouble() - 0.5) * 0.08;
        p.vy = -(random.generateDouble() * 0.55 + 0.35);
        p.size = random.generateDouble() * 26 + 14;
        p.color = int(random.bounded(quint32(kColors)));
        _particles.push_back(p);
    }
    // The loop walks backwards, so erasing index i leaves the indices still to visit unchanged.
    for (int i = int(_particles.size()) - 1; i >= 0; --i) {
        FireParticle &p = _particles[size_t(i)];
        p.life -= 0.025;
        p.x += p.vx * 0.02;
        p.y += p.vy * 0.02;
        p.size *= 0.98;
        if (p.life <= 0 || p.y < -0.1)
            _particles.erase(_particles.begin() + i);
    }
}

} // namespace vesk
