/*
 * Converts laser strokes to and from JSON and works out their fade. Reading never fails: each
 * field takes a default when absent or mistyped, the point count, name length and fade are
 * bounded, and the fade clock restarts at the receiver's time. opacityAt and isExpired then depend
 * only on createdAtMs and fadeMs. copyWith restarts a stroke with new points.
 */
#include "laser_stroke.h"

#include <QJsonArray>
#include <QUuid>
#include <cmath>

namespace vesk {

namespace {

QString textOr(const QJsonValue &value, const QString &fallback)
{
    return value.isString() ? value.toString() : fallback;
}

// ARGB values exceed INT_MAX; senders may also write them signed. Anything else is the default.
quint32 colorOf(const QJsonValue &value)
{
    if (!value.isDouble())
        return LaserStroke::kDefaultColor;
    const double number = value.toDouble();
    if (!std::isfinite(number) || std::abs(number) > 9.0e15)
        return LaserStroke::kDefaultColor;
    // Keeps the low 32 bits of the integer part, so -16711936 and 4278255360 both become
    // 0xFF00FF00.
    return quint32(qint64(number) & 0xFFFFFFFF);
}

qint64 fadeOf(const QJsonValue &value)
{
    if (!value.isDouble())
        return LaserStroke::kDefaultFadeMs;
    const double number = value.toDouble();
    if (std::isnan(number))
        return LaserStroke::kDefaultFadeMs;
    // Fades out of range are clamped, not rejected: -5 becomes 0, 60000 becomes 10000, and a
    // fraction is truncated.
    return qint64(std::clamp(number, 0.0, double(LaserStroke::kMaxFadeMs)));
}

} // namespace

QJsonObject LaserStroke::toJson() const
{
    QJsonArray list;
    for (const LaserPoint &point : points)
        list.append(point.toJson());
    QJsonObject json;
    json.insert(QStringLiteral("id"), id);
    json.insert(QStringLiteral("user_id"), userId);
    json.insert(QStringLiteral("user_name"), userName);
    json.insert(QStringLiteral("color"), qint64(color));
    json.insert(QStringLiteral("points"), list);
    json.insert(QStringLiteral("created_at_ms"), createdAtMs);
    json.insert(QStringLiteral("fade_ms"), fadeMs);
    return json;
}

QVariantMap LaserStroke::toVariantMap() const
{
    return toJson().toVariantMap();
}

LaserStroke LaserStroke::fromJson(const QJsonObject &json, qint64 nowMs)
{
    LaserStroke stroke;
    // A stroke without a string id gets a fresh random UUID, so such strokes still get ids that
    // differ from each other.
    stroke.id = textOr(json.value(QStringLiteral("id")), QUuid::createUuid().toString(QUuid::WithoutBraces));
    stroke.userId = textOr(json.value(QStringLiteral("user_id")), QString());
    stroke.userName
        = textOr(json.value(QStringLiteral("user_name")), QStringLiteral("Anônimo")).left(kMaxUserNameLength);
    stroke.color = colorOf(json.value(QStringLiteral("color")));
    const QJsonArray list = json.value(QStringLiteral("points")).toArray();
    for (const QJsonValue &entry : list) {
        // Points after the 2000th are dropped. Non-object entries are skipped and do not count
        // toward the limit.
        if (stroke.points.size() >= kMaxPoints)
            break;
        if (entry.isObject())
            stroke.points.append(LaserPoint::fromJson(entry.toObject()));
    }
    stroke.createdAtMs = nowMs;
    stroke.fadeMs = fadeOf(json.value(QStringLiteral("fade_ms")));
    return stroke;
}

LaserStroke LaserStroke::fromVariantMap(const QVariantMap &map, qint64 nowMs)
{
    return fromJson(QJsonObject::fromVariantMap(map), nowMs);
}

double LaserStroke::opacityAt(qint64 nowMs) const
{
    const qint64 elapsed = nowMs - createdAtMs;
    // A creation time in the future shows the stroke fully.
    if (elapsed <= 0)
        return 1;
    // With a zero fade, any later time returns here before the division below.
    if (elapsed >= fadeMs)
        return 0;
    const double ratio = double(elapsed) / double(fadeMs);
    // With the default 2500 ms: at 1000 ms the ratio is 0.4 and full opacity ends; at 1750 ms it
    // is 0.7, giving 1 - 0.3/0.6 = 0.5; at 2500 ms the stroke is gone.
    if (ratio < 0.4)
        return 1;
    return std::clamp(1 - (ratio - 0.4) / 0.6, 0.0, 1.0);
}

bool LaserStroke::isExpired(qint64 nowMs) const
{
    return nowMs - createdAtMs >= fadeMs;
}

LaserStroke LaserStroke::copyWith(QList<LaserPoint> newPoints, qint64 newCreatedAtMs) const
{
    // Everything except the points and the creation time is kept, the id included.
    LaserStroke copy = *this;
    copy.points = std::move(newPoints);
    copy.createdAtMs = newCreatedAtMs;
    return copy;
}

} // namespace vesk
