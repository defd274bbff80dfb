#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>

namespace vesk {

// Reads typed fields of one JSON object with the records' shared rule: a missing key or null takes the
// default, a value of another JSON type is an error that fails the whole read. The first error is kept;
// later reads still return their defaults so the caller can finish and check ok() once.
class JsonFieldReader
{
public:
    explicit JsonFieldReader(const QJsonObject &object)
        : _object(object)
    { }

    bool has(QLatin1String key) const;
    // The raw value; undefined when the key is missing.
    QJsonValue value(QLatin1String key) const;
    QString text(QLatin1String key, const QString &fallback = {});
    std::optional<QString> optionalText(QLatin1String key);
    // Qt keeps no distinction between 2 and 2.0 once parsed, so only non-integral numbers (and numbers
    // outside the 64-bit range) can be refused where an integer is expected.
    std::optional<qint64> optionalInteger(QLatin1String key);
    qint64 integer(QLatin1String key, qint64 fallback);
    bool flag(QLatin1String key, bool fallback);
    // Milliseconds since the epoch as local time; out of the representable range is an error.
    std::optional<QDateTime> optionalEpochMs(QLatin1String key);

    bool ok() const { return _error.isEmpty(); }
    const QString &error() const { return _error; }
    void fail(const QString &message);

    // The number as an integer when it is one; used where a value arrives outside an object too.
    static std::optional<qint64> integralValue(const QJsonValue &value);
    static std::optional<QDateTime> dateTimeFromEpochMs(qint64 ms);

private:
    void wrongType(QLatin1String key, const char *expected);

    QJsonObject _object;
    QString _error;
};

} // namespace vesk
