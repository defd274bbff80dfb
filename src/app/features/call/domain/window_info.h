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
    // "Owner — Title" for people; a part the system left empty (a window with no owning program) is
    // left out with its dash.
    static QString nameOf(const QString &ownerName, const QString &title);
    QString name() const { return nameOf(ownerName, title); }
    QJsonObject toJson() const;
    bool operator==(const WindowInfo &) const = default;
};

} // namespace vesk
