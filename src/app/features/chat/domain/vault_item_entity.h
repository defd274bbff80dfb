#pragma once

#include "core/ordered_json.h"
#include "vault_item_type.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>

namespace vesk {

// One item of the personal vault, kept in the preferences store in this JSON form.
struct VaultItemEntity
{
    QString id;
    QString title;
    QString content;
    VaultItemType type = VaultItemType::note;
    std::optional<QString> url;
    std::optional<QString> fileName;
    std::optional<qint64> fileSize;
    bool isCompleted = false;
    bool isPersonal = true;
    QString workspaceId = QStringLiteral("default");
    QDateTime createdAt;

    VaultItemEntity copyWith(std::optional<bool> completed) const
    {
        VaultItemEntity copy = *this;
        copy.isCompleted = completed.value_or(isCompleted);
        return copy;
    }

    // Empty without a text "id" or with a value of the wrong JSON type.
    static std::optional<VaultItemEntity> fromJson(const QJsonObject &json, QString *error = nullptr);
    OrderedJsonObject toJson() const;

    bool operator==(const VaultItemEntity &) const = default;
};

} // namespace vesk
