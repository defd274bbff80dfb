#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

namespace vesk {

// One connection-state report of the call engine.
struct CallStateChange
{
    QString connectionState = QStringLiteral("unknown");

    // Nothing when a key holds a value of the wrong JSON type.
    static std::optional<CallStateChange> fromJson(const QJsonObject &json);
    bool operator==(const CallStateChange &) const = default;
};

} // namespace vesk
