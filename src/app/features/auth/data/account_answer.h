#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>

namespace vesk {

struct HttpResponse;

// How the account server's answers are read: GraphQL bodies, their errors, and the texts of failures.
namespace account_answer {

// The body as a JSON object, or nothing when it is not one.
std::optional<QJsonObject> parseObject(const QByteArray &body);
// The server's first error message, or `fallback` when the first error carries none.
QString firstError(const QJsonObject &body, const QString &fallback);
bool hasErrorList(const QJsonObject &body);
QJsonValue dataField(const QJsonObject &body, const QString &field);
// A member "as text": strings as they are, numbers and flags spelled out, anything else absent.
std::optional<QString> textOf(const QJsonValue &value);
QString transportError(const HttpResponse &response);
QString decodeError(const QByteArray &body);
// The transport's failure, or a body that could not be read.
QString describeFailure(const HttpResponse &response);

// Answer of a request whose repository was destroyed while it waited.
inline const QString kClosed = QStringLiteral("Falha de conexão com o servidor.");

} // namespace account_answer
} // namespace vesk
