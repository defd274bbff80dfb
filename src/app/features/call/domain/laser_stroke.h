#pragma once

#include "laser_point.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariantMap>

namespace vesk {

// A short-lived annotation stroke over a shared screen. It stays fully visible for the first 40 % of
// its fade time and then fades linearly to nothing. Times are epoch milliseconds, given by the caller,
// so the fade is tested with any clock.
class LaserStroke
{
public:
    static constexpr quint32 kDefaultColor = 0xFF00E5FF;
    static constexpr qint64 kDefaultFadeMs = 2500;
    // Bounds on what a peer can send: one message must not pin every window's painting.
    static constexpr int kMaxPoints = 2000;
    static constexpr qint64 kMaxFadeMs = 10000;
    static constexpr int kMaxUserNameLength = 64;

    QString id;
    QString userId;
    QString userName;
    // 32-bit ARGB.
    quint32 color = kDefaultColor;
    QList<LaserPoint> points;
    qint64 createdAtMs = 0;
    qint64 fadeMs = kDefaultFadeMs;

    QJsonObject toJson() const;
    QVariantMap toVariantMap() const;
    // Reads the JSON form; the fade clock starts at `nowMs`, whatever the sender's clock said. Absent or
    // ill-typed fields take their defaults; the bounds above are applied.
    static LaserStroke fromJson(const QJsonObject &json, qint64 nowMs);
    static LaserStroke fromVariantMap(const QVariantMap &map, qint64 nowMs);

    double opacityAt(qint64 nowMs) const;
    bool isExpired(qint64 nowMs) const;
    LaserStroke copyWith(QList<LaserPoint> newPoints, qint64 newCreatedAtMs) const;

    bool operator==(const LaserStroke &) const = default;
};

} // namespace vesk
