/*
 * Type-checked getters over one JSON object. Each getter returns the value when its key holds the
 * expected type and the fallback when the key is absent or null. Any other type returns the
 * fallback and clears a flag that stays cleared, so a caller reads every field and checks ok once.
 */
#include "json_read.h"

#include <cmath>

namespace vesk {

QJsonValue JsonRead::take(const QString &key)
{
    return _object.value(key);
}

QString JsonRead::text(const QString &key, const QString &fallback)
{
    const QJsonValue value = take(key);
    if (value.isUndefined() || value.isNull())
        return fallback;
    if (!value.isString()) {
        _ok = false;
        return fallback;
    }
    return value.toString();
}

qint64 JsonRead::integer(const QString &key, qint64 fallback)
{
    const QJsonValue value = take(key);
    if (value.isUndefined() || value.isNull())
        return fallback;
    const double number = value.toDouble();
    // JSON has one number type; an integer field must hold a whole number in range.
    if (!value.isDouble() || std::trunc(number) != number || std::abs(number) > 9007199254740992.0) {
        _ok = false;
        return fallback;
    }
    return qint64(number);
}

bool JsonRead::boolean(const QString &key, bool fallback)
{
    const QJsonValue value = take(key);
    if (value.isUndefined() || value.isNull())
        return fallback;
    if (!value.isBool()) {
        _ok = false;
        return fallback;
    }
    return value.toBool();
}

} // namespace vesk
