#include "json_field_reader.h"

#include <QTimeZone>
#include <limits>

namespace vesk {

namespace {

// The widest instant the service's own clients can represent: 100 000 000 days either side of the epoch.
constexpr qint64 maxEpochMs = 8'640'000'000'000'000;

// The local offset at an instant, remembered for the span between the zone's transitions around it.
// Messages come in runs of near times, and asking the zone (or the C library, which reads the zone file
// again on every call) for each of them costs more than all the rest of a message.
int localOffsetAt(qint64 ms)
{
    static const QTimeZone zone = QTimeZone::systemTimeZone();
    static qint64 spanStart = 1;
    static qint64 spanEnd = 0;
    static int offset = 0;
    if (ms >= spanStart && ms < spanEnd)
        return offset;
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
    offset = zone.offsetFromUtc(at);
    const QTimeZone::OffsetData previous = zone.previousTransition(at.addMSecs(1));
    const QTimeZone::OffsetData next = zone.nextTransition(at);
    spanStart
        = previous.atUtc.isValid() ? previous.atUtc.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
    spanEnd = next.atUtc.isValid() ? next.atUtc.toMSecsSinceEpoch() : std::numeric_limits<qint64>::max();
    return offset;
}

bool isAbsent(const QJsonValue &value)
{
    return value.isNull() || value.isUndefined();
}

} // namespace

QJsonValue JsonFieldReader::value(QLatin1String key) const
{
    return _object.value(key);
}

bool JsonFieldReader::has(QLatin1String key) const
{
    return !isAbsent(value(key));
}

void JsonFieldReader::fail(const QString &message)
{
    if (_error.isEmpty())
        _error = message;
}

void JsonFieldReader::wrongType(QLatin1String key, const char *expected)
{
    fail(QStringLiteral("\"%1\" is not %2").arg(key, QLatin1String(expected)));
}

QString JsonFieldReader::text(QLatin1String key, const QString &fallback)
{
    return optionalText(key).value_or(fallback);
}

std::optional<QString> JsonFieldReader::optionalText(QLatin1String key)
{
    const QJsonValue value = this->value(key);
    if (isAbsent(value))
        return std::nullopt;
    if (!value.isString()) {
        wrongType(key, "a string");
        return std::nullopt;
    }
    return value.toString();
}

std::optional<qint64> JsonFieldReader::integralValue(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    // toInteger gives its default for non-integral or out-of-range numbers: two defaults tell them apart.
    const qint64 first = value.toInteger(0);
    if (first != value.toInteger(1))
        return std::nullopt;
    return first;
}

std::optional<qint64> JsonFieldReader::optionalInteger(QLatin1String key)
{
    const QJsonValue value = this->value(key);
    if (isAbsent(value))
        return std::nullopt;
    const auto number = integralValue(value);
    if (!number)
        wrongType(key, "an integer");
    return number;
}

qint64 JsonFieldReader::integer(QLatin1String key, qint64 fallback)
{
    return optionalInteger(key).value_or(fallback);
}

bool JsonFieldReader::flag(QLatin1String key, bool fallback)
{
    const QJsonValue value = this->value(key);
    if (isAbsent(value))
        return fallback;
    if (!value.isBool()) {
        wrongType(key, "a flag");
        return fallback;
    }
    return value.toBool();
}

std::optional<QDateTime> JsonFieldReader::dateTimeFromEpochMs(qint64 ms)
{
    if (ms > maxEpochMs || ms < -maxEpochMs)
        return std::nullopt;
    QDateTime time = QDateTime::fromMSecsSinceEpoch(ms, Qt::OffsetFromUTC, localOffsetAt(ms));
    if (!time.isValid())
        return std::nullopt;
    return time;
}

std::optional<QDateTime> JsonFieldReader::optionalEpochMs(QLatin1String key)
{
    const auto ms = optionalInteger(key);
    if (!ms)
        return std::nullopt;
    auto time = dateTimeFromEpochMs(*ms);
    if (!time)
        fail(QStringLiteral("\"%1\" is out of range").arg(key));
    return time;
}

} // namespace vesk
