/*
 * Splits the engine's standard output into lines and decodes each one into an EngineLine: strict
 * UTF-8 first, then a JSON object whose "type" field picks response, event or other. The response
 * and port helpers turn decoded fields into results, refusing fields of the wrong type instead of
 * coercing them.
 */
#include "engine_lines.h"

#include <QJsonDocument>
#include <QStringDecoder>

namespace vesk {

namespace {

EngineLine unreadable(const QString &error)
{
    EngineLine line;
    line.kind = EngineLine::Kind::Unreadable;
    line.error = error;
    return line;
}

} // namespace

QList<QByteArray> takeEngineLines(QByteArray &buffer)
{
    QList<QByteArray> lines;
    qsizetype start = 0;
    // CR and LF both end a line and empty pieces are skipped, so "a\r\nb\n" yields "a" and "b".
    for (qsizetype i = 0; i < buffer.size(); ++i) {
        const char c = buffer.at(i);
        if (c == '\n' || c == '\r') {
            if (i > start)
                lines.append(buffer.mid(start, i - start));
            start = i + 1;
        }
    }
    // Only the consumed bytes are removed; an unterminated tail stays in the buffer for the next
    // read.
    buffer.remove(0, start);
    return lines;
}

std::optional<QString> decodeStrictUtf8(const QByteArray &bytes)
{
    // Stateless makes an incomplete multi-byte sequence at the end an error instead of state kept
    // for a later call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

EngineLine decodeEngineLine(const QByteArray &bytes)
{
    const std::optional<QString> text = decodeStrictUtf8(bytes);
    if (!text)
        return unreadable(
            QStringLiteral("Engine stdout error: line of %1 bytes is not UTF-8").arg(bytes.size()));
    // A whitespace-only line gives the default Blank kind.
    if (text->trimmed().isEmpty())
        return {};
    QJsonParseError error {};
    // The raw bytes are parsed, now known to be valid UTF-8.
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        const QString reason
            = error.error != QJsonParseError::NoError ? error.errorString() : QStringLiteral("not an object");
        return unreadable(QStringLiteral("Failed to parse engine message: ") + reason
                          + QStringLiteral(" | line of %1 bytes").arg(bytes.size()));
    }
    EngineLine line;
    line.message = document.object();
    const QString type = line.message.value(QStringLiteral("type")).toString();
    if (type == QStringLiteral("response")) {
        line.kind = EngineLine::Kind::Response;
        line.name = line.message.value(QStringLiteral("id")).toString();
    } else if (type == QStringLiteral("event")) {
        const QJsonValue name = line.message.value(QStringLiteral("event"));
        const QJsonValue payload = line.message.value(QStringLiteral("payload"));
        // An event needs a string name; its payload may be absent or null, and otherwise must be
        // an object.
        if (!name.isString() || !absentOr(payload, &QJsonValue::isObject))
            return unreadable(
                QStringLiteral("Failed to parse engine message: event without a name or an object payload"));
        line.kind = EngineLine::Kind::Event;
        line.name = name.toString();
        line.payload = payload.toObject();
    } else {
        // A missing or unknown type is still kept, with its whole message.
        line.kind = EngineLine::Kind::Other;
    }
    return line;
}

Outcome<QJsonObject> engineResponseResult(const QJsonObject &message, const QString &method)
{
    const QJsonValue payload = message.value(QStringLiteral("payload"));
    const QJsonValue error = message.value(QStringLiteral("error"));
    const QJsonValue errorText = error.toObject().value(QStringLiteral("message"));
    if (!absentOr(payload, &QJsonValue::isObject) || !absentOr(error, &QJsonValue::isObject)
        || !absentOr(errorText, &QJsonValue::isString))
        return Outcome<QJsonObject>::failure(malformedResponseText(method));
    // An error object wins over a payload when both are present.
    if (error.isObject()) {
        // The call state shows the text after its own prefix, so a failure never reads empty.
        QString text = errorText.toString();
        if (text.isEmpty())
            text = QStringLiteral("Unknown error");
        return Outcome<QJsonObject>::failure(text);
    }
    return Outcome<QJsonObject>::success(payload.toObject());
}

bool absentOr(const QJsonValue &value, bool (QJsonValue::*check)() const)
{
    // Absent and null both pass, so callers check an optional field's type only when it is there.
    return value.isUndefined() || value.isNull() || (value.*check)();
}

QString malformedResponseText(const QString &method)
{
    return QStringLiteral("Malformed response to ") + method;
}

bool readEnginePort(const QJsonObject &payload, std::optional<quint16> &port)
{
    const QJsonValue value = payload.value(QStringLiteral("port"));
    // An absent or null port leaves `port` untouched and still succeeds.
    if (value.isUndefined() || value.isNull())
        return true;
    const double number = value.toDouble();
    // The range is checked before the conversion: a huge number does not fit an integer.
    if (!value.isDouble() || number < 1 || number > 65535 || number != double(int(number)))
        return false;
    // Only a whole number from 1 to 65535 reaches here: 8080.0 becomes 8080, while 5.5 or 0
    // returned false above.
    port = quint16(number);
    return true;
}

} // namespace vesk
