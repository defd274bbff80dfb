#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

namespace vesk {

// A top-level window the engine can share; its id also travels as "display_id".
struct WindowInfo
{
    qint64 id = 0;
    QString title = QStringLiteral("Window");
    QString ownerName;
    qint64 width = 0;
    qint64 height = 0;

    static std::optional<WindowInfo> fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    bool operator==(const WindowInfo &) const = default;
};

} // namespace vesk
