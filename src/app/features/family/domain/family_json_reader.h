#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>

namespace vesk {

// Reads one stored family record strictly: a required key that is missing or null, or any value of the
// wrong JSON type, marks the whole read failed; absent or null optional values read as none.
class FamilyJsonReader
{
public:
    explicit FamilyJsonReader(const QJsonValue &value);

    bool ok() const { return _ok; }
    QJsonValue value(const QString &key) const { return _object.value(key); }

    QString requiredString(const QString &key);
    std::optional<QString> optionalString(const QString &key);
    std::optional<int> optionalInt(const QString &key);
    // Integer or floating point, read as floating point.
    std::optional<double> optionalNumber(const QString &key);
    bool boolOr(const QString &key, bool fallback);
    // A text that is no date gives `unparsable`.
    QDateTime requiredDate(const QString &key, const QDateTime &unparsable);
    std::optional<QDateTime> optionalDate(const QString &key);

    // Dates are kept as local time; a text with a zone is converted.
    static std::optional<QDateTime> parseDate(const QString &text);

private:
    bool isMissing(const QJsonValue &value) const { return value.isUndefined() || value.isNull(); }

    QJsonObject _object;
    bool _ok;
};

} // namespace vesk
