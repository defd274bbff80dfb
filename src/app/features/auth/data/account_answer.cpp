/*
 * Reads the account server's GraphQL answers and turns failures into the Portuguese texts shown to
 * the user. describeFailure uses the transport text when no HTTP status arrived, which is status
 * 0. Otherwise it uses decodeError, which parses the body again only to obtain the parser's error
 * text.
 */
#include "account_answer.h"

#include "core/services/http_client.h"
#include "core/services/http_response.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>

namespace vesk::account_answer {

std::optional<QJsonObject> parseObject(const QByteArray &body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject())
        return std::nullopt;
    return document.object();
}

QString firstError(const QJsonObject &body, const QString &fallback)
{
    const QJsonArray errors = body.value(QStringLiteral("errors")).toArray();
    // Only the first error is read. An empty list, or a first error whose message is not a string,
    // gives `fallback`.
    const QJsonValue message
        = errors.isEmpty() ? QJsonValue() : errors.first().toObject().value(QStringLiteral("message"));
    return message.isString() ? message.toString() : fallback;
}

bool hasErrorList(const QJsonObject &body)
{
    // A missing, null or non-array "errors" turns into an empty array, so only a non-empty list
    // counts.
    return !body.value(QStringLiteral("errors")).toArray().isEmpty();
}

QJsonValue dataField(const QJsonObject &body, const QString &field)
{
    // A missing or non-object "data" gives an empty object, and the field is then undefined.
    return body.value(QStringLiteral("data")).toObject().value(field);
}

std::optional<QString> textOf(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble()) {
        const double d = value.toDouble();
        // Only a whole number within range is converted; a larger one would not fit the integer.
        if (std::abs(d) < 9.0e18 && d == std::trunc(d))
            return QString::number(qint64(d));
        return QString::number(d);
    }
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return std::nullopt;
}

QString transportError(const HttpResponse &response)
{
    // A timeout takes precedence over any error text the response carries.
    if (response.timedOut)
        return QStringLiteral("Tempo de resposta esgotado.");
    return response.errorText.isEmpty() ? QStringLiteral("Falha de conexão com o servidor.")
                                        : response.errorText;
}

QString decodeError(const QByteArray &body)
{
    QJsonParseError error {};
    QJsonDocument::fromJson(body, &error);
    return QStringLiteral("Resposta inválida do servidor: %1").arg(error.errorString());
}

QString describeFailure(const HttpResponse &response)
{
    return response.status == 0 ? transportError(response) : decodeError(response.body);
}

} // namespace vesk::account_answer
