#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

namespace vesk {

// A display the engine can share; `id` is what "screen.start" takes as "display_id".
struct DisplayInfo
{
    qint64 id = 0;
    QString name = QStringLiteral("Display");
    qint64 width = 0;
    qint64 height = 0;
    bool isPrimary = false;

    static std::optional<DisplayInfo> fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    bool operator==(const DisplayInfo &) const = default;
};

} // namespace vesk
