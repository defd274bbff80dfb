#pragma once

#include <QJsonObject>

namespace vesk {

// A point of a laser stroke as a fraction of the image's width and height, each in 0..1.
struct LaserPoint
{
    double x = 0;
    double y = 0;

    QJsonObject toJson() const;
    // A missing or non-numeric coordinate reads as 0; every coordinate is clamped to 0..1 (NaN: 0).
    static LaserPoint fromJson(const QJsonObject &json);
    // Clamps a coordinate to 0..1; NaN becomes 0.
    static double clampUnit(double value);

    bool operator==(const LaserPoint &) const = default;
};

} // namespace vesk
