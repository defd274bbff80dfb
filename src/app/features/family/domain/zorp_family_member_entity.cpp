/*
 * Copies, tests and converts family-member records to and from JSON, and builds their friend tag
 * and QR link. effectiveZorpTag supplies the tag inside friendQrPayload, whose link is the form
 * the repository's friend request parses back. fromJson reads scalar fields strictly, then privacy
 * settings, deriving them from the role it read when none are stored.
 */
#include "zorp_family_member_entity.h"

#include "copy_with.h"
#include "family_json_reader.h"
#include "family_json_writer.h"

#include <QUrl>

namespace vesk {

ZorpFamilyMemberEntity ZorpFamilyMemberEntity::copyWith(const Changes &changes) const
{
    ZorpFamilyMemberEntity next = *this;
    applyChange(next.id, changes.id);
    applyChange(next.name, changes.name);
    applyChange(next.email, changes.email);
    applyChange(next.phone, changes.phone);
    applyChange(next.avatar, changes.avatar);
    applyChange(next.avatarUrl, changes.avatarUrl);
    applyChange(next.role, changes.role);
    applyChange(next.mode, changes.mode);
    applyChange(next.isOnline, changes.isOnline);
    applyChange(next.batteryLevel, changes.batteryLevel);
    applyChange(next.lastKnownLocation, changes.lastKnownLocation);
    applyChange(next.lastActiveAt, changes.lastActiveAt);
    applyChange(next.zorpTag, changes.zorpTag);
    applyChange(next.privacySettings, changes.privacySettings);
    return next;
}

// Anything but owner and manager counts as a dependent, including dependentSenior, which unknown
// stored role text reads as.
bool ZorpFamilyMemberEntity::isDependent() const
{
    return role != ZorpAccountRoleEnum::owner && role != ZorpAccountRoleEnum::manager;
}

QString ZorpFamilyMemberEntity::effectiveZorpTag() const
{
    // A stored tag gets a leading '@' if it lacks one; an empty stored tag is ignored.
    if (zorpTag && !zorpTag->isEmpty())
        return zorpTag->startsWith(QLatin1Char('@')) ? *zorpTag : QString(QLatin1Char('@') + *zorpTag);
    // Example: name "Ana Lu_2!" becomes "@analu_2". Letters outside a-z, such as accented ones,
    // are dropped, and a name with none of the kept characters gives "@".
    QString tag = QStringLiteral("@");
    for (const QChar c : name.toLower()) {
        if ((c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_'))
            tag += c;
    }
    return tag;
}

QString ZorpFamilyMemberEntity::friendQrPayload() const
{
    // Encoded as a URI component: only letters, digits and -_.!~*'() stay as they are.
    const QString encodedName = QString::fromLatin1(QUrl::toPercentEncoding(name, "!*'()"));
    return QStringLiteral("vesk://friend?tag=") + effectiveZorpTag() + QStringLiteral("&id=") + id
        + QStringLiteral("&name=") + encodedName;
}

OrderedJsonObject ZorpFamilyMemberEntity::toJson() const
{
    OrderedJsonObject json;
    // Avatar and isOnline are always written as values, other absent optionals become null, and
    // privacy settings nest as their own object.
    json.add(QStringLiteral("id"), id)
        .add(QStringLiteral("name"), name)
        .add(QStringLiteral("email"), jsonOrNull(email))
        .add(QStringLiteral("phone"), jsonOrNull(phone))
        .add(QStringLiteral("avatar"), avatar)
        .add(QStringLiteral("avatarUrl"), jsonOrNull(avatarUrl))
        .add(QStringLiteral("zorpTag"), jsonOrNull(zorpTag))
        .add(QStringLiteral("role"), enumName(role))
        .add(QStringLiteral("mode"), enumName(mode))
        .add(QStringLiteral("isOnline"), isOnline)
        .add(QStringLiteral("batteryLevel"), jsonOrNull(batteryLevel))
        .add(QStringLiteral("lastKnownLocation"), jsonOrNull(lastKnownLocation))
        .add(QStringLiteral("lastActiveAt"), jsonOrNull(lastActiveAt))
        .add(QStringLiteral("privacySettings"), privacySettings.toJson());
    return json;
}

std::optional<ZorpFamilyMemberEntity> ZorpFamilyMemberEntity::fromJson(const QJsonValue &value)
{
    FamilyJsonReader reader(value);
    ZorpFamilyMemberEntity member;
    member.id = reader.requiredString(QStringLiteral("id"));
    member.name = reader.requiredString(QStringLiteral("name"));
    member.email = reader.optionalString(QStringLiteral("email"));
    member.phone = reader.optionalString(QStringLiteral("phone"));
    // A missing or null avatar reads as a fixed default instead of failing.
    member.avatar = reader.optionalString(QStringLiteral("avatar")).value_or(QStringLiteral("\U0001F464"));
    member.avatarUrl = reader.optionalString(QStringLiteral("avatarUrl"));
    member.zorpTag = reader.optionalString(QStringLiteral("zorpTag"));
    // Unknown role text reads as dependentSenior and unknown mode as standard, never failing the
    // record.
    member.role = enumFromJson<ZorpAccountRoleEnum>(reader.value(QStringLiteral("role")));
    member.mode = enumFromJson<ZorpAccountModeEnum>(reader.value(QStringLiteral("mode")));
    member.isOnline = reader.boolOr(QStringLiteral("isOnline"), false);
    // Battery must be a whole number within int range, or the record fails.
    member.batteryLevel = reader.optionalInt(QStringLiteral("batteryLevel"));
    member.lastKnownLocation = reader.optionalString(QStringLiteral("lastKnownLocation"));
    member.lastActiveAt = reader.optionalDate(QStringLiteral("lastActiveAt"));
    // Scalar fields are checked before privacy settings are read, so a bad record returns before
    // them.
    if (!reader.ok())
        return std::nullopt;

    const QJsonValue settings = reader.value(QStringLiteral("privacySettings"));
    // With no stored settings, defaults follow the role just read; settings that are present but
    // invalid fail the whole member.
    if (settings.isUndefined() || settings.isNull()) {
        member.privacySettings = ZorpMemberPrivacySettingsEntity::defaultForRole(member.role);
    } else {
        const auto stored = ZorpMemberPrivacySettingsEntity::fromJson(settings);
        if (!stored)
            return std::nullopt;
        member.privacySettings = *stored;
    }
    return member;
}

} // namespace vesk
