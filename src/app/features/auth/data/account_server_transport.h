#pragma once

#include "core/outcome.h"
#include "core/services/secure_session_storage.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QUrl>
#include <chrono>
#include <qcoro/qcorotask.h>

namespace vesk {

class HttpClient;
struct HttpResponse;

// The account server's GraphQL endpoint: one POST per document, with the stored token when asked, and
// the rule that turns an answer into its `data` object or a failure text.
class AccountServerTransport : public QObject
{
    Q_OBJECT

public:
    // `defaultDeadline` applies to every request that names none.
    AccountServerTransport(HttpClient &http, SecureSessionStorage session, QUrl accountServer,
                           std::chrono::milliseconds defaultDeadline, QObject *parent = nullptr);

    // Whether any `errors` member fails an operation, or only a non-empty list of errors.
    enum ErrorRule { ErrorList, AnyErrors };

    QCoro::Task<HttpResponse> post(QString document, QJsonObject variables = {}, bool withToken = true,
                                   std::chrono::milliseconds deadline = std::chrono::milliseconds(0),
                                   QList<std::pair<QByteArray, QByteArray>> headers = {});
    // The `data` object of an operation's answer, or its failure text: the transport's, an answer that
    // is not JSON, or the server's first error (else `fallback`).
    QCoro::Task<Outcome<QJsonObject>> operation(QString document, QJsonObject variables, QString fallback,
                                                ErrorRule rule = ErrorList);

    HttpClient &http() const { return _http; }
    const SecureSessionStorage &session() const { return _session; }

private:
    HttpClient &_http;
    SecureSessionStorage _session;
    QUrl _graphql;
    std::chrono::milliseconds _defaultDeadline;
};

} // namespace vesk
