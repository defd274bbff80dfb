/*
 * Writes dates as local time with milliseconds and no zone, and absent dates as JSON null.
 */
#include "family_json_writer.h"

namespace vesk {

QString familyDateText(const QDateTime &date)
{
    return date.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

QJsonValue jsonOrNull(const std::optional<QDateTime> &date)
{
    return date ? QJsonValue(familyDateText(*date)) : QJsonValue(QJsonValue::Null);
}

} // namespace vesk
