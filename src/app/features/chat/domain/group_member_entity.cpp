/*
 * Turns one server member record into a GroupMemberEntity and back, and copies a member with a new
 * online state. fromJson reads every field through one JsonFieldReader, so a value of the wrong
 * JSON type in any key fails the whole record. toJson writes the same keys in a fixed order, so a
 * member it writes reads back equal.
 */
#include "group_member_entity.h"

#include "json_field_reader.h"

namespace vesk {

GroupMemberEntity GroupMemberEntity::copyWith(std::optional<bool> online) const
{
    GroupMemberEntity copy = *this;
    copy.isOnline = online.value_or(isOnline);
    return copy;
}

std::optional<GroupMemberEntity> GroupMemberEntity::fromJson(const QJsonObject &json, QString *error)
{
    JsonFieldReader reader(json);
    GroupMemberEntity member;
    member.userId = reader.text(QLatin1String("user_id"));
    // A missing or null e-mail falls back to the user id.
    member.email = reader.text(QLatin1String("email"), member.userId);
    const auto userName = reader.optionalText(QLatin1String("user_name"));
    const auto name = reader.optionalText(QLatin1String("name"));
    // user_name wins over name; with neither, the struct's default name is used.
    member.userName = userName.value_or(name.value_or(QStringLiteral("Usuário")));
    member.avatarUrl = reader.optionalText(QLatin1String("avatar_url"));
    member.avatar = reader.text(QLatin1String("avatar"), QStringLiteral("👤"));
    // Any role but "admin", a missing one included, reads as member; likewise any status but
    // "pending" reads as accepted.
    member.role
        = reader.text(QLatin1String("role")) == QLatin1String("admin") ? GroupRole::admin : GroupRole::member;
    member.status = reader.text(QLatin1String("status")) == QLatin1String("pending")
        ? GroupMemberStatus::pending
        : GroupMemberStatus::accepted;
    member.isOnline = reader.flag(QLatin1String("is_online"), false);
    // The first type error among the reads above empties the result; error gets its message only
    // when the caller passed one.
    if (!reader.ok()) {
        if (error)
            *error = reader.error();
        return std::nullopt;
    }
    return member;
}

OrderedJsonObject GroupMemberEntity::toJson() const
{
    OrderedJsonObject json;
    json.add(QStringLiteral("user_id"), userId)
        .add(QStringLiteral("email"), email)
        .add(QStringLiteral("user_name"), userName)
        .add(QStringLiteral("avatar_url"), avatarUrl ? QJsonValue(*avatarUrl) : QJsonValue())
        .add(QStringLiteral("avatar"), avatar)
        .add(QStringLiteral("role"),
             role == GroupRole::admin ? QStringLiteral("admin") : QStringLiteral("member"))
        .add(QStringLiteral("status"),
             status == GroupMemberStatus::pending ? QStringLiteral("pending") : QStringLiteral("accepted"))
        .add(QStringLiteral("is_online"), isOnline);
    return json;
}

} // namespace vesk
