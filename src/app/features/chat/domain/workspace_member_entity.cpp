/*
 * Copies, reads and writes workspace members, and matches a member against the signed-in session.
 * Reading passes every field through jsonTextForm with a default: a missing key gives empty text,
 * an absent role or avatarUrl, or the 👤 avatar. toJson writes the same keys in a fixed order, with
 * null for an absent role or avatarUrl.
 */
#include "workspace_member_entity.h"

#include "core/json_values.h"
#include "json_text_form.h"

#include <QJsonDocument>

namespace vesk {

WorkspaceMemberEntity WorkspaceMemberEntity::copyWith(const Changes &changes) const
{
    WorkspaceMemberEntity copy = *this;
    copy.name = changes.name.value_or(name);
    copy.isOnline = changes.isOnline.value_or(isOnline);
    // The avatar address changes only when a new one is given, so a Changes without it can never
    // clear an existing address.
    if (changes.avatarUrl)
        copy.avatarUrl = changes.avatarUrl;
    return copy;
}

bool isOwnMember(const WorkspaceMemberEntity &member, const QString &sessionEmail,
                 const QString &sessionUserId)
{
    const QString email = sessionEmail.toLower();
    const QString userId = sessionUserId.toLower();
    // An empty session e-mail or id never matches. A member with a blank e-mail is therefore not
    // taken for the user when the session has no e-mail.
    return (!email.isEmpty() && email == member.email.toLower())
        || (!userId.isEmpty() && userId == member.id.toLower());
}

WorkspaceMemberEntity WorkspaceMemberEntity::fromJson(const QJsonObject &json)
{
    WorkspaceMemberEntity member;
    member.id = jsonTextForm(json.value(QLatin1String("id"))).value_or(QString());
    member.username = jsonTextForm(json.value(QLatin1String("username"))).value_or(QString());
    member.email = jsonTextForm(json.value(QLatin1String("email"))).value_or(QString());
    member.name = jsonTextForm(json.value(QLatin1String("name"))).value_or(QString());
    member.role = jsonTextForm(json.value(QLatin1String("role")));
    // Only a JSON true counts as online; the text "true", the number 1 or a missing key all read
    // as false.
    member.isOnline = json.value(QLatin1String("isOnline")) == QJsonValue(true);
    member.avatar = jsonTextForm(json.value(QLatin1String("avatar"))).value_or(QStringLiteral("👤"));
    member.avatarUrl = jsonTextForm(json.value(QLatin1String("avatarUrl")));
    return member;
}

OrderedJsonObject WorkspaceMemberEntity::toJson() const
{
    OrderedJsonObject json;
    json.add(QStringLiteral("id"), id)
        .add(QStringLiteral("username"), username)
        .add(QStringLiteral("email"), email)
        .add(QStringLiteral("name"), name)
        .add(QStringLiteral("role"), orNull(role))
        .add(QStringLiteral("isOnline"), isOnline)
        .add(QStringLiteral("avatar"), avatar)
        .add(QStringLiteral("avatarUrl"), orNull(avatarUrl));
    return json;
}

} // namespace vesk
