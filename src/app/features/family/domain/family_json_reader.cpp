/*
 * Each accessor looks up one key of the wrapped object and, on a wrong JSON type, clears _ok and
 * returns empty, none or the fallback. Nothing sets _ok back, so callers read every field and
 * check ok() once at the end.
 */
#include "family_json_reader.h"

#include <QVariant>
#include <limits>

namespace vesk {

// A non-object value fails at once and leaves an empty object, so every required read fails too.
FamilyJsonReader::FamilyJsonReader(const QJsonValue &value)
    : _object(value.toObject())
    , _ok(value.isObject())
{ }

QString FamilyJsonReader::requiredString(const QString &key)
{
    const QJsonValue v = _object.value(key);
    if (!v.isString()) {
        _ok = false;
        return {};
    }
    return v.toString();
}

std::optional<QString> FamilyJsonReader::optionalString(const QString &key)
{
    const QJsonValue v = _object.value(key);
    if (isMissing(v))
        return std::nullopt;
    if (!v.isString()) {
        _ok = false;
        return std::nullopt;
    }
    return v.toString();
}

std::optional<int> FamilyJsonReader::optionalInt(const QString &key)
{
    const QJsonValue v = _object.value(key);
    if (isMissing(v))
        return std::nullopt;
    // The JSON parser keeps whole numbers as integers; anything else is a fraction or out of range.
    const QVariant number = v.toVariant();
    // Example: 3 reads as 3 while 3.5 fails here; whole numbers outside int fail the range check
    // below.
    if (!v.isDouble() || number.typeId() != QMetaType::LongLong) {
        _ok = false;
        return std::nullopt;
    }
    const qlonglong whole = number.toLongLong();
    if (whole < std::numeric_limits<int>::min() || whole > std::numeric_limits<int>::max()) {
        _ok = false;
        return std::nullopt;
    }
    return static_cast<int>(whole);
}

std::optional<double> FamilyJsonReader::optionalNumber(const QString &key)
{
    const QJsonValue v = _object.value(key);
    if (isMissing(v))
        return std::nullopt;
    if (!v.isDouble()) {
        _ok = false;
        return std::nullopt;
    }
    return v.toDouble();
}

bool FamilyJsonReader::boolOr(const QString &key, bool fallback)
{
    const QJsonValue v = _object.value(key);
    if (isMissing(v))
        return fallback;
    if (!v.isBool()) {
        _ok = false;
        return fallback;
    }
    return v.toBool();
}

QDateTime FamilyJsonReader::requiredDate(const QString &key, const QDateTime &unparsable)
{
    // _ok also reflects earlier reads, so a record that has already failed gets an invalid date
    // here without parsing.
    const QString text = requiredString(key);
    if (!_ok)
        return {};
    return parseDate(text).value_or(unparsable);
}

std::optional<QDateTime> FamilyJsonReader::optionalDate(const QString &key)
{
    // Unlike requiredDate, text that is no date reads as none here without failing the record.
    const std::optional<QString> text = optionalString(key);
    if (!text)
        return std::nullopt;
    return parseDate(*text);
}

std::optional<QDateTime> FamilyJsonReader::parseDate(const QString &text)
{
    // Text with milliseconds and an optional zone is accepted, and the result is converted to
    // local time.
    const QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid())
        return std::nullopt;
    return parsed.toLocalTime();
}

} // namespace vesk
