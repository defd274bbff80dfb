#pragma once

#include <vector>

class QRandomGenerator;

namespace vesk {

// One spark; positions are fractions of the view, velocities fractions per second.
struct FireParticle
{
    double x = 0;
    double y = 0;
    double vx = 0;
    double vy = 0;
    double size = 0;
    double maxLife = 0;
    double life = 0;
    int color = 0;

    // Remaining life as a fraction of the life at birth.
    double lifeRatio() const;
    double alpha() const;
    double radius() const;
};

// The sparks rising from the bottom edge: up to 60 alive, 8 born per frame while there is room.
class FireModel
{
public:
    static constexpr int kDurationMs = 12000;
    static constexpr int kMaxParticles = 60;
    static constexpr int kBornPerFrame = 8;
    static constexpr int kColors = 5;

    void step(QRandomGenerator &random);
    const std::vector<FireParticle> &particles() const { return _particles; }

private:
    std::vector<FireParticle> _particles;
};

} // namespace vesk
