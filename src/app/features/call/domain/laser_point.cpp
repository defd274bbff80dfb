/*
 * Converts laser points to and from JSON. Each coordinate read is clamped into 0..1, so no
 * received point lies outside the image.
 */
#include "laser_point.h"

#include <cmath>

namespace vesk {

QJsonObject LaserPoint::toJson() const
{
    return {{QStringLiteral("x"), x}, {QStringLiteral("y"), y}};
}

double LaserPoint::clampUnit(double value)
{
    if (std::isnan(value))
        return 0;
    return std::clamp(value, 0.0, 1.0);
}

LaserPoint LaserPoint::fromJson(const QJsonObject &json)
{
    return {clampUnit(json.value(QStringLiteral("x")).toDouble(0)),
            clampUnit(json.value(QStringLiteral("y")).toDouble(0))};
}

} // namespace vesk
