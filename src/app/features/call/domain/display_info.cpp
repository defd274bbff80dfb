/*
 * Converts a shareable display between the engine's JSON and the struct. Reading goes through
 * JsonRead, so absent or null keys take the defaults and any mistyped key drops the whole record.
 * Writing uses the same keys.
 */
#include "display_info.h"

#include "features/call/domain/json_read.h"

namespace vesk {

std::optional<DisplayInfo> DisplayInfo::fromJson(const QJsonObject &json)
{
    JsonRead read(json);
    DisplayInfo info {read.integer(QStringLiteral("id"), 0),
                      read.text(QStringLiteral("name"), QStringLiteral("Display")),
                      read.integer(QStringLiteral("width"), 0), read.integer(QStringLiteral("height"), 0),
                      read.boolean(QStringLiteral("is_primary"), false)};
    if (!read.ok())
        return std::nullopt;
    return info;
}

QJsonObject DisplayInfo::toJson() const
{
    return {{QStringLiteral("id"), id},
            {QStringLiteral("name"), name},
            {QStringLiteral("width"), width},
            {QStringLiteral("height"), height},
            {QStringLiteral("is_primary"), isPrimary}};
}

} // namespace vesk
