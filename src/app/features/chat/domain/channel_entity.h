#pragma once

#include "channel_type.h"
#include "core/ordered_json.h"
#include "group_member_entity.h"
#include "group_privacy_settings.h"

#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <optional>

namespace vesk {

// One channel, group, voice room, board or conversation entry.
struct ChannelEntity
{
    QString id;
    QString name;
    std::optional<QString> topic;
    ChannelType type = ChannelType::text;
    int unreadCount = 0;
    QStringList activeVoiceUsers;
    std::optional<QString> avatar;
    bool isOnline = false;
    std::optional<QString> creatorId;
    QList<GroupMemberEntity> members;
    GroupPrivacySettings privacySettings;
    QString scope;

    // id, type, avatar, creatorId and scope are fixed once the entry exists.
    struct Changes
    {
        std::optional<QString> name = std::nullopt;
        std::optional<QString> topic = std::nullopt;
        std::optional<int> unreadCount = std::nullopt;
        std::optional<QStringList> activeVoiceUsers = std::nullopt;
        std::optional<bool> isOnline = std::nullopt;
        std::optional<QList<GroupMemberEntity>> members = std::nullopt;
        std::optional<GroupPrivacySettings> privacySettings = std::nullopt;
    };
    ChannelEntity copyWith(const Changes &changes) const;

    bool isGroup() const { return id.startsWith(QLatin1String("grp-")); }
    // Groups, direct messages and the vault belong to the personal space whatever their scope says.
    bool isOfPersonalKind() const;
    bool isAdmin(const QString &userId) const;

    static std::optional<ChannelEntity> fromJson(const QJsonObject &json, QString *error = nullptr);
    OrderedJsonObject toJson() const;

    bool operator==(const ChannelEntity &) const = default;
};

} // namespace vesk

Q_DECLARE_METATYPE(vesk::ChannelEntity)
