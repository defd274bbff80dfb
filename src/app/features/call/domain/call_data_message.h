#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

namespace vesk {

// One message received on the peer connection's data channel.
struct CallDataMessage
{
    QString label = QStringLiteral("default");
    QString payload;

    static std::optional<CallDataMessage> fromJson(const QJsonObject &json);
    bool operator==(const CallDataMessage &) const = default;
};

} // namespace vesk
