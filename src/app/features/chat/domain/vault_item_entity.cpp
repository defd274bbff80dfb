/*
 * Reads a vault item from JSON and writes it back under the same keys. Unlike every other field,
 * "id" is required: a record without it fails the same way as a type error. A missing optional
 * value is written as null, and createdAt is written as milliseconds since the epoch.
 */
#include "vault_item_entity.h"

#include "core/json_values.h"
#include "json_field_reader.h"

namespace vesk {

std::optional<VaultItemEntity> VaultItemEntity::fromJson(const QJsonObject &json, QString *error)
{
    JsonFieldReader reader(json);
    VaultItemEntity item;
    const auto id = reader.optionalText(QLatin1String("id"));
    // fail keeps only the first message, so when "id" holds a non-string value, the type error
    // stays the reported one.
    if (!id)
        reader.fail(QStringLiteral("\"id\" is missing"));
    item.id = id.value_or(QString());
    item.title = reader.text(QLatin1String("title"));
    item.content = reader.text(QLatin1String("content"));
    item.type = vaultItemTypeFromName(reader.text(QLatin1String("type")));
    item.url = reader.optionalText(QLatin1String("url"));
    item.fileName = reader.optionalText(QLatin1String("fileName"));
    // A non-integral fileSize is a type error and fails the whole item.
    item.fileSize = reader.optionalInteger(QLatin1String("fileSize"));
    item.isCompleted = reader.flag(QLatin1String("isCompleted"), false);
    item.isPersonal = reader.flag(QLatin1String("isPersonal"), true);
    item.workspaceId = reader.text(QLatin1String("workspaceId"), QStringLiteral("default"));
    const auto createdAt = reader.optionalEpochMs(QLatin1String("createdAt"));
    // A record without createdAt is stamped with the time it is read, so reading the same JSON
    // twice gives different times. An out-of-range value has already failed the read.
    item.createdAt = createdAt ? *createdAt : QDateTime::currentDateTime();
    if (!reader.ok()) {
        if (error)
            *error = reader.error();
        return std::nullopt;
    }
    return item;
}

OrderedJsonObject VaultItemEntity::toJson() const
{
    OrderedJsonObject json;
    json.add(QStringLiteral("id"), id)
        .add(QStringLiteral("title"), title)
        .add(QStringLiteral("content"), content)
        .add(QStringLiteral("type"), vaultItemTypeName(type))
        .add(QStringLiteral("url"), orNull(url))
        .add(QStringLiteral("fileName"), orNull(fileName))
        .add(QStringLiteral("fileSize"), fileSize ? QJsonValue(*fileSize) : QJsonValue())
        .add(QStringLiteral("isCompleted"), isCompleted)
        .add(QStringLiteral("isPersonal"), isPersonal)
        .add(QStringLiteral("workspaceId"), workspaceId)
        .add(QStringLiteral("createdAt"), createdAt.toMSecsSinceEpoch());
    return json;
}

} // namespace vesk
