#include "authenticated_media.h"

#include "core/app_paths.h"
#include "core/services/http_client.h"
#include "core/services/http_response.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

namespace vesk {

namespace {

std::optional<QString> storedToken(const std::optional<QString> &token)
{
    if (!token || token->isEmpty())
        return std::nullopt;
    return token;
}

} // namespace

AuthenticatedMedia::AuthenticatedMedia(HttpClient &http, SecureSessionStorage session, QString cacheDir,
                                       std::chrono::milliseconds deadline)
    : _http(&http)
    , _session(std::move(session))
    , _cacheDir(std::move(cacheDir))
    , _deadline(deadline)
{ }

QString AuthenticatedMedia::cacheDir() const
{
    if (!_cacheDir.isEmpty())
        return _cacheDir;
    return AppPaths::tempDir() + QStringLiteral("/media");
}

QString AuthenticatedMedia::cacheFileName(const QUrl &url, const QString &prefix)
{
    const QByteArray whole = url.toString(QUrl::FullyEncoded).toUtf8();
    QString name = AppPaths::safeFileName(prefix) + QLatin1Char('_')
        + QString::fromLatin1(QCryptographicHash::hash(whole, QCryptographicHash::Sha256).toHex().left(32));
    const QString lastSegment = url.path().section(QLatin1Char('/'), -1);
    static const QRegularExpression plainExtension(QStringLiteral("\\.([A-Za-z0-9]{1,8})$"));
    const QRegularExpressionMatch extension = plainExtension.match(lastSegment);
    if (extension.hasMatch())
        name += QLatin1Char('.') + extension.captured(1).toLower();
    return name;
}

QCoro::Task<AuthenticatedMedia::Headers> AuthenticatedMedia::mediaAuthHeaders(QUrl url) const
{
    const QPointer<HttpClient> http = _http;
    const SecureSessionStorage session = _session;
    const std::optional<QString> stored = co_await session.read(SecureSessionStorage::kAuthToken);
    const std::optional<QString> token = storedToken(stored);
    Headers headers;
    if (token && http && http->isTrustedOrigin(url))
        headers.append({QByteArrayLiteral("X-Auth-Token"), token->toUtf8()});
    co_return headers;
}

QCoro::Task<std::optional<QString>> AuthenticatedMedia::downloadToCache(QString url, QString prefix) const
{
    const QUrl address(url.trimmed(), QUrl::StrictMode);
    // Addresses come from messages: only web addresses are fetched, never a local or other scheme.
    if (!address.isValid() || address.host().isEmpty()
        || (address.scheme() != QLatin1String("http") && address.scheme() != QLatin1String("https")))
        co_return std::nullopt;
    const QString folder = cacheDir();
    if (!AppPaths::ensurePrivateDir(folder))
        co_return std::nullopt;
    const QString filePath = folder + QLatin1Char('/') + cacheFileName(address, prefix);
    if (QFileInfo(filePath).size() > 0)
        co_return filePath;
    Download download {_http, _session, _deadline, address, filePath};
    co_return co_await fetch(std::move(download));
}

QCoro::Task<std::optional<QString>> AuthenticatedMedia::fetch(Download download)
{
    const std::optional<QString> stored = co_await download.session.read(SecureSessionStorage::kAuthToken);
    const std::optional<QString> token = storedToken(stored);
    if (!download.http)
        co_return std::nullopt;
    HttpRequestOptions options;
    options.token = token;
    options.deadline = download.deadline;
    // Pictures, clips and videos: larger than any this client sends, small enough to hold in memory.
    options.maxAnswerBytes = 256ll * 1024 * 1024;
    const HttpResponse response = co_await download.http->get(download.url, options);
    if (response.status != 200 || response.body.isEmpty())
        co_return std::nullopt;
    // Written whole or not at all: a reader never finds half a file under the cache name.
    QSaveFile file(download.filePath);
    if (!file.open(QIODevice::WriteOnly))
        co_return std::nullopt;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (file.write(response.body) != response.body.size() || !file.commit())
        co_return std::nullopt;
    co_return download.filePath;
}

} // namespace vesk
