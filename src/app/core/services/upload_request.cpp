/*
 * Sends files to the chat server's "/api/upload" as a multipart POST and turns the response into
 * an UploadResult. Before any request, send checks that each file part can be read. It then builds
 * the address from the chat base and, on a 200, hands the body's url to joinStoredPath, which
 * accepts only a path on the base's own server. A status of 0 means no answer came, and
 * noAnswerText gives the reason.
 */
#include "upload_request.h"

#include "core/log.h"
#include "http_response.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace vesk {

namespace {

QString noAnswerText(const HttpResponse &response)
{
    // The order matters: when several flags are set, cancellation outranks a stall and a stall
    // outranks a timeout, so only the first one is reported.
    if (response.cancelled)
        return QStringLiteral("envio cancelado");
    if (response.stalled)
        return QStringLiteral("o envio parou de avançar e foi cancelado");
    if (response.timedOut)
        return QStringLiteral("o servidor não respondeu a tempo");
    return QStringLiteral("sem resposta do servidor");
}

} // namespace

std::optional<QUrl> UploadRequest::joinStoredPath(const QUrl &base, const QJsonValue &url)
{
    const QString path = url.toString();
    // "//host/x" would name another server; a path with a scheme or a backslash is not ours either.
    if (!url.isString() || !path.startsWith(QLatin1Char('/')) || path.startsWith(QStringLiteral("//"))
        || path.contains(QLatin1Char('\\')))
        return std::nullopt;
    // For example, a base whose path is "/app/" gives a root ending in "/app", and the path
    // "/files/a.png" then joins to ".../app/files/a.png"; the base's query and fragment are
    // dropped.
    QString root = base.toString(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::StripTrailingSlash);
    const QUrl joined(root + path, QUrl::StrictMode);
    // A joined text that StrictMode rejects, or that parses to another scheme, host or port, is
    // refused.
    if (!joined.isValid() || joined.scheme() != base.scheme() || joined.host() != base.host()
        || joined.port() != base.port())
        return std::nullopt;
    return joined;
}

QCoro::Task<UploadResult> UploadRequest::send(HttpClient &http, QUrl chatBase, std::optional<QString> token,
                                              QList<MultipartPart> parts,
                                              std::function<void(qint64, qint64)> progress,
                                              QPointer<HttpCancelToken> cancel)
{
    for (const MultipartPart &part : parts) {
        // A part with an empty filePath skips this check.
        if (!part.filePath.isEmpty() && !QFileInfo(part.filePath).isReadable())
            co_return UploadResult {
                0, {}, QStringLiteral("arquivo indisponível: %1").arg(part.fileName), {}, false};
    }
    QUrl address = chatBase;
    // One trailing slash is dropped before the suffix is added, so "/chat/" and "/chat" both give
    // "/chat/api/upload". setPath leaves chatBase's query in place.
    address.setPath(address.path().chopped(address.path().endsWith(QLatin1Char('/')) ? 1 : 0)
                    + QStringLiteral("/api/upload"));
    HttpRequestOptions options;
    options.token = std::move(token);
    options.uploadProgress = std::move(progress);
    options.cancel = std::move(cancel);
    const HttpResponse response = co_await http.postMultipart(address, std::move(parts), options);

    UploadResult result {response.status, response.body, {}, {}, response.cancelled};
    // A status of 0 means no answer from the server at all.
    if (response.status == 0) {
        // The network's own words (English) go to the log; the user reads what happened in Portuguese.
        if (!response.errorText.isEmpty())
            logLine("UploadRequest", QStringLiteral("upload failed: ") + response.errorText);
        result.error = noAnswerText(response);
        co_return result;
    }
    // Any status other than 0 or 200 returns with its status and body but no error text and no
    // storedUrl, so stored() is false.
    if (response.status == 200) {
        const QJsonDocument document = QJsonDocument::fromJson(response.body);
        // A body that is not a JSON object gives an empty object, whose missing url joinStoredPath
        // refuses.
        result.storedUrl = joinStoredPath(chatBase, document.object().value(QStringLiteral("url")));
        if (!result.storedUrl)
            result.error = QStringLiteral("resposta de upload sem endereço válido");
    }
    co_return result;
}

} // namespace vesk
