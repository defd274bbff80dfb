#pragma once

#include <QJsonValue>
#include <QString>
#include <optional>

namespace vesk {

// The text form of any JSON value: a text as it is, numbers and flags written out, arrays and objects as
// compact JSON; nothing for null or a missing value.
std::optional<QString> jsonTextForm(const QJsonValue &value);

} // namespace vesk
