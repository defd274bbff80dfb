#include "workspace_member_entity.h"

#include <QJsonDocument>

namespace vesk {

namespace {

std::optional<QString> textForm(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return std::nullopt;
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double:
        if (value.toInteger(0) == value.toInteger(1))
            return QString::number(value.toInteger());
        return QString::number(value.toDouble());
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    }
    return std::nullopt;
}

QJsonValue orNull(const std::optional<QString> &text)
{
    return text ? QJsonValue(*text) : QJsonValue();
}

} // namespace

WorkspaceMemberEntity WorkspaceMemberEntity::copyWith(const Changes &changes) const
{
    WorkspaceMemberEntity copy = *this;
    copy.name = changes.name.value_or(name);
    copy.isOnline = changes.isOnline.value_or(isOnline);
    if (changes.avatarUrl)
        copy.avatarUrl = changes.avatarUrl;
    return copy;
}

WorkspaceMemberEntity WorkspaceMemberEntity::fromJson(const QJsonObject &json)
{
    WorkspaceMemberEntity member;
    member.id = textForm(json.value(QLatin1String("id"))).value_or(QString());
    member.username = textForm(json.value(QLatin1String("username"))).value_or(QString());
    member.email = textForm(json.value(QLatin1String("email"))).value_or(QString());
    member.name = textForm(json.value(QLatin1String("name"))).value_or(QString());
    member.role = textForm(json.value(QLatin1String("role")));
    member.isOnline = json.value(QLatin1String("isOnline")) == QJsonValue(true);
    member.avatar = textForm(json.value(QLatin1String("avatar"))).value_or(QStringLiteral("👤"));
    member.avatarUrl = textForm(json.value(QLatin1String("avatarUrl")));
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
