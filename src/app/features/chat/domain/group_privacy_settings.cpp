/*
 * Reads and writes a group's four privacy flags as JSON, and copies them with some flags changed.
 * A missing or null key takes the default the struct declares, so an empty object reads as the
 * defaults. A value that is not a boolean fails the whole read.
 */
#include "group_privacy_settings.h"

#include "json_field_reader.h"

namespace vesk {

GroupPrivacySettings GroupPrivacySettings::copyWith(const Changes &changes) const
{
    GroupPrivacySettings copy = *this;
    // An unset change keeps the current value; onlyAdminsCanEditInfo has no entry in Changes, so
    // it is always carried over as it is.
    copy.isPrivate = changes.isPrivate.value_or(isPrivate);
    copy.onlyAdminsCanInvite = changes.onlyAdminsCanInvite.value_or(onlyAdminsCanInvite);
    copy.onlyAdminsCanMessage = changes.onlyAdminsCanMessage.value_or(onlyAdminsCanMessage);
    return copy;
}

std::optional<GroupPrivacySettings> GroupPrivacySettings::fromJson(const QJsonObject &json, QString *error)
{
    JsonFieldReader reader(json);
    GroupPrivacySettings settings;
    settings.isPrivate = reader.flag(QLatin1String("is_private"), true);
    settings.onlyAdminsCanInvite = reader.flag(QLatin1String("only_admins_can_invite"), true);
    settings.onlyAdminsCanMessage = reader.flag(QLatin1String("only_admins_can_message"), false);
    settings.onlyAdminsCanEditInfo = reader.flag(QLatin1String("only_admins_can_edit_info"), true);
    // error is filled only when the caller passed somewhere to put it.
    if (!reader.ok()) {
        if (error)
            *error = reader.error();
        return std::nullopt;
    }
    return settings;
}

OrderedJsonObject GroupPrivacySettings::toJson() const
{
    OrderedJsonObject json;
    json.add(QStringLiteral("is_private"), isPrivate)
        .add(QStringLiteral("only_admins_can_invite"), onlyAdminsCanInvite)
        .add(QStringLiteral("only_admins_can_message"), onlyAdminsCanMessage)
        .add(QStringLiteral("only_admins_can_edit_info"), onlyAdminsCanEditInfo);
    return json;
}

} // namespace vesk
