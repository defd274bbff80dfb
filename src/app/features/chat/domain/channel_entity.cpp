/*
 * Holds the behaviour of a channel entry: it copies an entry with partial changes, decides
 * personal-space membership and admin rights, and converts the entry to and from wire JSON.
 * fromJson records its failures through JsonFieldReader and refuses the whole entry if any field
 * or nested member or privacy object is invalid. toJson writes the wire fields only, so unread
 * count, voice users, avatar and online state are lost in a round trip.
 */
#include "channel_entity.h"

#include "json_field_reader.h"

#include <QJsonArray>

namespace vesk {

ChannelEntity ChannelEntity::copyWith(const Changes &changes) const
{
    ChannelEntity copy = *this;
    copy.name = changes.name.value_or(name);
    // A topic can be replaced but never cleared through copyWith, because an unset topic in
    // Changes means "keep the old one".
    if (changes.topic)
        copy.topic = changes.topic;
    copy.unreadCount = changes.unreadCount.value_or(unreadCount);
    copy.activeVoiceUsers = changes.activeVoiceUsers.value_or(activeVoiceUsers);
    copy.isOnline = changes.isOnline.value_or(isOnline);
    copy.members = changes.members.value_or(members);
    copy.privacySettings = changes.privacySettings.value_or(privacySettings);
    return copy;
}

bool ChannelEntity::isOfPersonalKind() const
{
    // An id starting with "grp-" counts as a group, so "grp-7" with scope "team:x" still belongs
    // to the personal space.
    return isGroup() || scope.startsWith(QLatin1String("personal:")) || type == ChannelType::directMessage
        || type == ChannelType::selfVault;
}

bool ChannelEntity::isAdmin(const QString &userId) const
{
    // The early return stops an empty id from matching an empty creator id or an empty member
    // entry.
    if (userId.isEmpty())
        return false;
    if (creatorId == userId)
        return true;
    const QString lowered = userId.toLower();
    for (const GroupMemberEntity &member : members) {
        const bool matches = member.userId == userId || member.email.toLower() == lowered;
        if (matches && member.role == GroupRole::admin && member.status == GroupMemberStatus::accepted)
            return true;
    }
    return false;
}

std::optional<ChannelEntity> ChannelEntity::fromJson(const QJsonObject &json, QString *error)
{
    JsonFieldReader reader(json);
    ChannelEntity channel;
    channel.id = reader.text(QLatin1String("id"));
    channel.name = reader.text(QLatin1String("name"));
    channel.topic = reader.optionalText(QLatin1String("topic"));
    // The kind is read leniently: anything unknown, of any JSON type, is a text channel.
    channel.type = channelTypeFromWireName(json.value(QLatin1String("type")).toString());
    channel.creatorId = reader.optionalText(QLatin1String("creator_id"));

    const QJsonValue members = json.value(QLatin1String("members"));
    if (members.isArray()) {
        for (const QJsonValue &element : members.toArray()) {
            // Non-object elements are skipped silently, while the first object that fails to parse
            // fails the whole channel and stops the loop.
            if (!element.isObject())
                continue;
            QString memberError;
            auto member = GroupMemberEntity::fromJson(element.toObject(), &memberError);
            if (!member) {
                reader.fail(QStringLiteral("member: ") + memberError);
                break;
            }
            channel.members.append(*member);
        }
    } else if (!members.isNull() && !members.isUndefined()) {
        reader.fail(QStringLiteral("\"members\" is not a list"));
    }

    const QJsonValue privacy = json.value(QLatin1String("privacy"));
    if (privacy.isObject()) {
        QString privacyError;
        auto settings = GroupPrivacySettings::fromJson(privacy.toObject(), &privacyError);
        if (settings)
            channel.privacySettings = *settings;
        else
            reader.fail(QStringLiteral("privacy: ") + privacyError);
    } else if (reader.has(QLatin1String("is_private"))) {
        channel.privacySettings.isPrivate = reader.flag(QLatin1String("is_private"), true);
    }
    channel.scope = reader.text(QLatin1String("scope"));

    // Any failure recorded by the reader, from a field or a nested object, discards the channel
    // and reports only through the optional error out-parameter.
    if (!reader.ok()) {
        if (error)
            *error = reader.error();
        return std::nullopt;
    }
    return channel;
}

OrderedJsonObject ChannelEntity::toJson() const
{
    std::vector<OrderedJsonObject> memberJson;
    memberJson.reserve(members.size());
    for (const GroupMemberEntity &member : members)
        memberJson.push_back(member.toJson());

    OrderedJsonObject json;
    json.add(QStringLiteral("id"), id)
        .add(QStringLiteral("name"), name)
        .add(QStringLiteral("topic"), topic ? QJsonValue(*topic) : QJsonValue())
        .add(QStringLiteral("type"), channelTypeWireName(type))
        .add(QStringLiteral("creator_id"), creatorId ? QJsonValue(*creatorId) : QJsonValue())
        .add(QStringLiteral("members"), memberJson)
        .add(QStringLiteral("privacy"), privacySettings.toJson())
        .add(QStringLiteral("is_private"), privacySettings.isPrivate)
        .add(QStringLiteral("scope"), scope);
    return json;
}

} // namespace vesk
