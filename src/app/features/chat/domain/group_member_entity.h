/*
 * A group channel member as a plain value, read from and written to the server's JSON, compared
 * field by field, and copied with a changed online state.
 */
#pragma once

#include "core/ordered_json.h"
#include "group_member_status.h"
#include "group_role.h"

#include <QJsonObject>
#include <QString>
#include <optional>

namespace vesk {

// One member of a group channel as the chat server lists it.
struct GroupMemberEntity
{
    QString userId;
    QString email;
    // These defaults are the same values fromJson gives a record without the key.
    QString userName = QStringLiteral("Usuário");
    std::optional<QString> avatarUrl;
    QString avatar = QStringLiteral("👤");
    GroupRole role = GroupRole::member;
    GroupMemberStatus status = GroupMemberStatus::accepted;
    bool isOnline = false;

    GroupMemberEntity copyWith(std::optional<bool> isOnline) const;

    static std::optional<GroupMemberEntity> fromJson(const QJsonObject &json, QString *error = nullptr);
    OrderedJsonObject toJson() const;

    bool operator==(const GroupMemberEntity &) const = default;
};

} // namespace vesk
