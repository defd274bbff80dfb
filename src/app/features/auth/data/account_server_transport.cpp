/*
 * Sends GraphQL requests to the server's /graphql endpoint. post builds the JSON body, headers and
 * deadline, optionally awaits the stored token, and hands the request to HttpClient. operation
 * adds answer checking on top, returning either the data object or a failure text.
 */
#include "account_server_transport.h"

#include "account_answer.h"
#include "core/services/http_client.h"
#include "core/services/http_response.h"

#include <QJsonDocument>
#include <QPointer>

namespace vesk {

using namespace account_answer;

AccountServerTransport::AccountServerTransport(HttpClient &http, SecureSessionStorage session,
                                               QUrl accountServer, std::chrono::milliseconds defaultDeadline,
                                               QObject *parent)
    : QObject(parent)
    , _http(http)
    , _session(std::move(session))
    , _graphql(accountServer.resolved(QUrl(QStringLiteral("/graphql"))))
    , _defaultDeadline(defaultDeadline)
{ }

QCoro::Task<HttpResponse> AccountServerTransport::post(QString document, QJsonObject variables,
                                                       bool withToken, std::chrono::milliseconds deadline,
                                                       QList<std::pair<QByteArray, QByteArray>> headers)
{
    QJsonObject body {{QStringLiteral("query"), document}};
    // Empty variables leave out the "variables" member entirely.
    if (!variables.isEmpty())
        body.insert(QStringLiteral("variables"), variables);
    HttpRequestOptions options;
    // A zero or negative deadline means the transport's default.
    options.deadline = deadline.count() > 0 ? deadline : _defaultDeadline;
    options.headers = std::move(headers);
    // Content-Type is appended after the caller's headers.
    options.headers.append(std::pair<QByteArray, QByteArray>("Content-Type", "application/json"));
    if (withToken) {
        const QPointer<AccountServerTransport> self(this);
        options.token = co_await _session.read(SecureSessionStorage::kAuthToken);
        // If the transport was destroyed during the token read, a cancelled response carrying
        // kClosed is returned without using _http.
        if (!self) {
            HttpResponse closed;
            closed.error = QNetworkReply::OperationCanceledError;
            closed.errorText = kClosed;
            co_return closed;
        }
    }
    co_return co_await _http.postJson(_graphql, QJsonDocument(body).toJson(QJsonDocument::Compact), options);
}

QCoro::Task<Outcome<QJsonObject>> AccountServerTransport::operation(QString document, QJsonObject variables,
                                                                    QString fallback, ErrorRule rule)
{
    const HttpResponse response = co_await post(document, variables);
    // Only a missing HTTP answer fails here. Any status, 500 included, goes on to body parsing and
    // is judged by its errors.
    if (response.status == 0)
        co_return Outcome<QJsonObject>::failure(transportError(response));
    const auto body = parseObject(response.body);
    if (!body)
        co_return Outcome<QJsonObject>::failure(decodeError(response.body));
    // With AnyErrors, an "errors" member fails the call even when it is null or empty. Otherwise
    // only a non-empty list fails, so {"errors":[]} fails under AnyErrors alone.
    const bool failed = rule == AnyErrors ? body->contains(QStringLiteral("errors")) : hasErrorList(*body);
    if (failed)
        co_return Outcome<QJsonObject>::failure(firstError(*body, fallback));
    // A missing "data" gives success with an empty object.
    co_return Outcome<QJsonObject>::success(body->value(QStringLiteral("data")).toObject());
}

} // namespace vesk
