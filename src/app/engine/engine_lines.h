#pragma once

#include "core/outcome.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <optional>

namespace vesk {

// One line of the engine's standard output, decoded without acting on it, so the decoding can be
// exercised on its own.
struct EngineLine
{
    enum class Kind { Blank, Unreadable, Response, Event, Other };
    Kind kind = Kind::Blank;
    // Why an unreadable line was refused, as the log reports it.
    QString error;
    // The event's name; the response's id (empty when it has none or not a string).
    QString name;
    // The whole object of a response or of a line of another type.
    QJsonObject message;
    // The event's payload.
    QJsonObject payload;
};

// Cuts the complete lines (ended by LF, CR or both) off the front of `buffer`.
QList<QByteArray> takeEngineLines(QByteArray &buffer);
std::optional<QString> decodeStrictUtf8(const QByteArray &bytes);
EngineLine decodeEngineLine(const QByteArray &bytes);
// A response's outcome: its payload, its error text, or a failure when a field has the wrong type.
Outcome<QJsonObject> engineResponseResult(const QJsonObject &message, const QString &method);
// True when `value` is absent, null, or passes `check`.
bool absentOr(const QJsonValue &value, bool (QJsonValue::*check)() const);
// The failure text of an answer whose fields have the wrong types.
QString malformedResponseText(const QString &method);
// A port announced by the engine: true with nothing when absent, false when not a valid port number.
bool readEnginePort(const QJsonObject &payload, std::optional<quint16> &port);

// The records listed under `key` in a successful answer; one malformed item fails the whole answer.
template<typename Record>
Outcome<QList<Record>> readEngineRecords(const Outcome<QJsonObject> &result, const QString &key,
                                         const QString &method)
{
    if (!result.ok())
        return Outcome<QList<Record>>::failure(result.error());
    const QJsonValue value = result.value().value(key);
    if (value.isUndefined() || value.isNull())
        return Outcome<QList<Record>>::success({});
    const auto malformed = Outcome<QList<Record>>::failure(malformedResponseText(method));
    if (!value.isArray())
        return malformed;
    QList<Record> records;
    for (const QJsonValue &item : value.toArray()) {
        const std::optional<Record> record
            = item.isObject() ? Record::fromJson(item.toObject()) : std::nullopt;
        if (!record)
            return malformed;
        records.append(*record);
    }
    return Outcome<QList<Record>>::success(records);
}

} // namespace vesk
