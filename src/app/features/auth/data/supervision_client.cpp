/*
 * Sends each supervision and pairing request as one GraphQL operation through the shared
 * transport, using its default error rule, and turns the returned data object into the caller's
 * type. Each method has its own fallback text, used both when the transport has no more specific
 * failure text and when the data lacks the expected shape. The two list queries share
 * listOperation, which sends no variables and reads one array field.
 */
#include "supervision_client.h"

#include "account_answer.h"
#include "account_documents.h"
#include "account_server_transport.h"

#include <QJsonArray>

namespace vesk {

using namespace account_answer;

SupervisionClient::SupervisionClient(AccountServerTransport &transport)
    : _transport(transport)
{ }

QCoro::Task<Outcome<QString>> SupervisionClient::createPairingCode(QString dependentName,
                                                                   QString dependentType)
{
    const QString fallback = QStringLiteral("Não foi possível gerar o código.");
    const QJsonObject variables {{QStringLiteral("dependentType"), dependentType},
                                 {QStringLiteral("dependentName"), dependentName}};
    const auto data
        = co_await _transport.operation(account_documents::createPairingCode, variables, fallback);
    if (!data.ok())
        co_return Outcome<QString>::failure(data.error());
    // textOf yields nothing when createPairingCode.code is absent or not text, and that becomes
    // the fallback; only the code itself is returned to the caller.
    const auto code = textOf(
        data.value().value(QStringLiteral("createPairingCode")).toObject().value(QStringLiteral("code")));
    if (!code)
        co_return Outcome<QString>::failure(fallback);
    co_return Outcome<QString>::success(*code);
}

QCoro::Task<Outcome<Done>> SupervisionClient::releaseDependent(QString dependentUserId)
{
    const QJsonObject variables {{QStringLiteral("dependentUserId"), dependentUserId}};
    const QString fallback = QStringLiteral("Não foi possível liberar essa conta.");
    const auto data = co_await _transport.operation(account_documents::releaseDependent, variables, fallback);
    // Only success or failure matters here; the returned data is not read.
    if (!data.ok())
        co_return Outcome<Done>::failure(data.error());
    co_return Outcome<Done>::success({});
}

QCoro::Task<Outcome<QJsonObject>> SupervisionClient::setSupervisionLevel(QString dependentUserId, int level)
{
    const QString fallback = QStringLiteral("Não foi possível atualizar o nível.");
    const QJsonObject variables {{QStringLiteral("dependentUserId"), dependentUserId},
                                 {QStringLiteral("level"), level}};
    const auto data
        = co_await _transport.operation(account_documents::setSupervisionLevel, variables, fallback);
    // A failure already has this Outcome type, so it is returned unchanged.
    if (!data.ok())
        co_return data;
    const QJsonValue result = data.value().value(QStringLiteral("setSupervisionLevel"));
    // The caller gets the whole setSupervisionLevel object; anything else, including null, becomes
    // the fallback.
    if (!result.isObject())
        co_return Outcome<QJsonObject>::failure(fallback);
    co_return Outcome<QJsonObject>::success(result.toObject());
}

QCoro::Task<Outcome<Done>> SupervisionClient::respondSupervisionLevel(bool approve, QString requestId)
{
    const QJsonObject variables {{QStringLiteral("requestId"), requestId},
                                 {QStringLiteral("approve"), approve}};
    const QString fallback = QStringLiteral("Não foi possível responder à solicitação.");
    const auto data
        = co_await _transport.operation(account_documents::respondSupervisionLevel, variables, fallback);
    // As in releaseDependent, only failure is checked, so any data the server returns is ignored.
    if (!data.ok())
        co_return Outcome<Done>::failure(data.error());
    co_return Outcome<Done>::success({});
}

QCoro::Task<Outcome<QList<QJsonObject>>> SupervisionClient::listOperation(QString document, QString field,
                                                                          QString fallback)
{
    const auto data = co_await _transport.operation(document, {}, fallback);
    if (!data.ok())
        co_return Outcome<QList<QJsonObject>>::failure(data.error());
    QList<QJsonObject> list;
    // A missing or non-array field reads as an empty array and succeeds with an empty list.
    for (const QJsonValue &element : data.value().value(field).toArray()) {
        // A single non-object element fails the whole list and drops the elements already read.
        // Example: [{...}, 3] gives the fallback, not a one-element list.
        if (!element.isObject())
            co_return Outcome<QList<QJsonObject>>::failure(fallback);
        list.append(element.toObject());
    }
    co_return Outcome<QList<QJsonObject>>::success(list);
}

QCoro::Task<Outcome<QList<QJsonObject>>> SupervisionClient::pendingSupervisionRequests()
{
    return listOperation(account_documents::pendingSupervisionRequests,
                         QStringLiteral("pendingSupervisionRequests"),
                         QStringLiteral("Não foi possível carregar as solicitações."));
}

QCoro::Task<Outcome<QList<QJsonObject>>> SupervisionClient::myDependents()
{
    return listOperation(account_documents::myDependents, QStringLiteral("myDependents"),
                         QStringLiteral("Não foi possível carregar seus dependentes."));
}

} // namespace vesk
