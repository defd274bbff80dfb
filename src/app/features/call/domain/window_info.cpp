/*
 * Converts shareable windows from and to the engine's JSON through JsonRead, and builds a window's
 * shown name from its owner and title.
 */
#include "window_info.h"

#include "features/call/domain/json_read.h"

namespace vesk {

std::optional<WindowInfo> WindowInfo::fromJson(const QJsonObject &json)
{
    JsonRead read(json);
    WindowInfo info {read.integer(QStringLiteral("id"), 0),
                     read.text(QStringLiteral("title"), QStringLiteral("Window")),
                     read.text(QStringLiteral("owner_name"), QString()),
                     read.integer(QStringLiteral("width"), 0), read.integer(QStringLiteral("height"), 0)};
    if (!read.ok())
        return std::nullopt;
    return info;
}

QString WindowInfo::nameOf(const QString &ownerName, const QString &title)
{
    const QString owner = ownerName.trimmed();
    const QString shown = title.trimmed();
    // When either part is blank after trimming, the other stands alone. (" Editor ", "") gives
    // "Editor", and two blanks give empty text.
    if (owner.isEmpty() || shown.isEmpty())
        return owner.isEmpty() ? shown : owner;
    return owner + QStringLiteral(" — ") + shown;
}

QJsonObject WindowInfo::toJson() const
{
    return {{QStringLiteral("id"), id},
            {QStringLiteral("title"), title},
            {QStringLiteral("owner_name"), ownerName},
            {QStringLiteral("width"), width},
            {QStringLiteral("height"), height}};
}

} // namespace vesk
