#pragma once

#include <QJsonValue>
#include <QString>
#include <optional>

namespace vesk {

// JSON's null for a value that is not there, the value otherwise.
inline QJsonValue orNull(const std::optional<QString> &text)
{
    return text ? QJsonValue(*text) : QJsonValue();
}

inline QJsonValue orNull(std::optional<qint64> number)
{
    return number ? QJsonValue(*number) : QJsonValue();
}

} // namespace vesk
