/*
 * Declares the SOS alert record: who raised it, when and where, the battery level, its status, and
 * who acknowledged and resolved it. Changes mirrors every field so that copyWith can replace any
 * subset of them. The defaulted operator== compares the record field by field, the timestamps
 * included.
 */
#pragma once

#include "core/ordered_json.h"
#include "zorp_sos_alert_status_enum.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace vesk {

// The device's one SOS alert.
struct ZorpSosAlertEntity
{
    QString alertId;
    QString memberId;
    QString memberName;
    std::optional<QString> memberPhone;
    std::optional<QString> memberAvatar;
    QDateTime triggeredAt;
    std::optional<double> latitude; // degrees
    std::optional<double> longitude;
    std::optional<QString> locationAddress;
    std::optional<int> batteryLevel; // percent
    // A default-built alert starts idle, the same value FamilyEnumNames names as the fallback
    // status.
    ZorpSosAlertStatusEnum status = ZorpSosAlertStatusEnum::idle;
    std::optional<QString> acknowledgedByMemberId;
    std::optional<QDateTime> acknowledgedAt;
    std::optional<QString> resolvedByMemberId;
    std::optional<QDateTime> resolvedAt;

    // An empty optional here means keep the current value. Through copyWith an optional field can
    // therefore be changed, but not set back to none.
    struct Changes
    {
        std::optional<QString> alertId {};
        std::optional<QString> memberId {};
        std::optional<QString> memberName {};
        std::optional<QString> memberPhone {};
        std::optional<QString> memberAvatar {};
        std::optional<QDateTime> triggeredAt {};
        std::optional<double> latitude {};
        std::optional<double> longitude {};
        std::optional<QString> locationAddress {};
        std::optional<int> batteryLevel {};
        std::optional<ZorpSosAlertStatusEnum> status {};
        std::optional<QString> acknowledgedByMemberId {};
        std::optional<QDateTime> acknowledgedAt {};
        std::optional<QString> resolvedByMemberId {};
        std::optional<QDateTime> resolvedAt {};
    };
    ZorpSosAlertEntity copyWith(const Changes &changes) const;

    OrderedJsonObject toJson() const;
    // A trigger time that is no date reads as `readTime`.
    static std::optional<ZorpSosAlertEntity> fromJson(const QJsonValue &value, const QDateTime &readTime);

    bool operator==(const ZorpSosAlertEntity &) const = default;
};

} // namespace vesk
