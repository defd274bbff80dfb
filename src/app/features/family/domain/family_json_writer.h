#pragma once

#include <QDateTime>
#include <QJsonValue>
#include <QString>
#include <optional>

namespace vesk {

// Values of the stored family forms: none is written as null, dates as local ISO-8601 without a zone.
template<typename T> QJsonValue jsonOrNull(const std::optional<T> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

QString familyDateText(const QDateTime &date);
QJsonValue jsonOrNull(const std::optional<QDateTime> &date);

} // namespace vesk
