/*
 * Uploads multipart parts through the HTTP client, with the session's auth token when one is
 * stored, and turns the result into a stored URL or an error text. upload reads the token first
 * and then sends, using the client and base URL it copied at its start.
 */
#include "chat_uploader.h"

#include "core/services/http_client.h"
#include "core/services/upload_request.h"

namespace vesk {

namespace {

QString failureText(const UploadResult &result)
{
    // A status of 0 or 200 carries no HTTP refusal, so the transport error is used. For example, a
    // 413 gives "Upload falhou (HTTP 413): " followed by the body.
    if (result.status != 0 && result.status != 200)
        return QStringLiteral("Upload falhou (HTTP ") + QString::number(result.status) + QStringLiteral("): ")
            + QString::fromUtf8(result.body);
    return QStringLiteral("Upload falhou: ") + result.error;
}

} // namespace

ChatUploader::ChatUploader(HttpClient *http, QUrl chatServer, std::optional<SecureSessionStorage> session)
    : _http(http)
    , _chatServer(std::move(chatServer))
    , _session(std::move(session))
{ }

QCoro::Task<std::optional<QString>> ChatUploader::readToken() const
{
    if (!_session)
        co_return std::nullopt;
    // Copied before the wait, so the read does not depend on this uploader still existing.
    const SecureSessionStorage session = *_session;
    std::optional<QString> token = co_await session.read(SecureSessionStorage::kAuthToken);
    // An empty stored token is treated as no token.
    if (token && token->isEmpty())
        token.reset();
    co_return token;
}

QCoro::Task<ChatUploader::Outcome> ChatUploader::upload(QList<MultipartPart> parts,
                                                        std::function<void(qint64, qint64)> progress,
                                                        QPointer<HttpCancelToken> cancel) const
{
    // Copied before the first wait: the uploader's owner may be gone when it ends.
    const QPointer<HttpClient> http = _http;
    const QUrl base = _chatServer;
    const std::optional<QString> token = co_await readToken();
    Outcome outcome;
    // Checked after the wait: if the client is gone by then, the upload fails without being sent.
    if (!http) {
        outcome.error = QStringLiteral("sem conexão com o servidor de arquivos");
        co_return outcome;
    }
    const UploadResult result = co_await UploadRequest::send(*http, base, token, std::move(parts),
                                                             std::move(progress), std::move(cancel));
    outcome.cancelled = result.cancelled;
    if (result.stored())
        outcome.url = result.storedUrl;
    else
        outcome.error = failureText(result);
    co_return outcome;
}

} // namespace vesk
