#pragma once

#include "core/ordered_json.h"
#include "zorp_contact_approval_status_enum.h"
#include "zorp_double_handshake_stage_enum.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace vesk {

// A dependent's friend request, decided by the parents on both sides.
struct ZorpContactPermissionEntity
{
    QString id;
    QString dependentMemberId;
    QString dependentName;
    QString contactId;
    QString contactName;
    std::optional<QString> contactPhone;
    std::optional<QString> contactAvatarUrl;
    std::optional<QString> contactZorpTag;
    ZorpDoubleHandshakeStageEnum handshakeStage = ZorpDoubleHandshakeStageEnum::none;
    ZorpContactApprovalStatusEnum status = ZorpContactApprovalStatusEnum::pending;
    QDateTime requestedAt;
    std::optional<QString> approvedByMemberId; // who decided last, approval or rejection
    std::optional<QDateTime> decidedAt;

    struct Changes
    {
        std::optional<QString> id {};
        std::optional<QString> dependentMemberId {};
        std::optional<QString> dependentName {};
        std::optional<QString> contactId {};
        std::optional<QString> contactName {};
        std::optional<QString> contactPhone {};
        std::optional<QString> contactAvatarUrl {};
        std::optional<QString> contactZorpTag {};
        std::optional<ZorpDoubleHandshakeStageEnum> handshakeStage {};
        std::optional<ZorpContactApprovalStatusEnum> status {};
        std::optional<QDateTime> requestedAt {};
        std::optional<QString> approvedByMemberId {};
        std::optional<QDateTime> decidedAt {};
    };
    ZorpContactPermissionEntity copyWith(const Changes &changes) const;

    bool isApproved() const;
    // Pending by status, or still waiting for a parent whatever the status says.
    bool isPending() const;

    OrderedJsonObject toJson() const;
    // A request time that is no date reads as `readTime`.
    static std::optional<ZorpContactPermissionEntity> fromJson(const QJsonValue &value,
                                                               const QDateTime &readTime);

    bool operator==(const ZorpContactPermissionEntity &) const = default;
};

} // namespace vesk
