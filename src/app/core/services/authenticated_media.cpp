#include "authenticated_media.h"

#include "core/app_paths.h"
#include "core/disk_full.h"
#include "core/log.h"
#include "core/services/http_client.h"
#include "core/services/http_response.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>

namespace vesk {

namespace {

std::optional<QString> storedToken(const std::optional<QString> &token)
{
    if (!token || token->isEmpty())
        return std::nullopt;
    return token;
}

// Beside the cache name, so that the finished file is renamed in place.
QString partialTemplate(const QString &filePath)
{
    return filePath + QStringLiteral(".XXXXXX.part");
}

void logFailure(const QString &reason)
{
    logLine("AuthenticatedMedia", QStringLiteral("download failed: ") + reason);
}

// Why a whole answer did not come, or nothing when it did.
std::optional<QString> transferFailure(const HttpResponse &response)
{
    if (!response.errorText.isEmpty())
        return response.errorText;
    if (response.error != QNetworkReply::NoError)
        return QStringLiteral("network error %1").arg(int(response.error));
    if (response.status != 200)
        return QStringLiteral("status %1").arg(response.status);
    return std::nullopt;
}

// Why the written file cannot be kept, or nothing when it can.
std::optional<QString> fileFailure(QTemporaryFile &partial)
{
    if (!partial.flush() || partial.error() != QFileDevice::NoError)
        return QStringLiteral("cannot write the file: ") + partial.errorString();
    if (partial.size() == 0)
        return QStringLiteral("empty answer");
    return std::nullopt;
}

// Takes the whole partial file as the cache file, replacing an empty one of that name.
bool keepWhole(QTemporaryFile &partial, const QString &filePath)
{
    QFile::remove(filePath);
    if (!partial.rename(filePath)) {
        logFailure(QStringLiteral("cannot keep the file: ") + partial.errorString());
        return false;
    }
    partial.setAutoRemove(false);
    return true;
}

} // namespace

AuthenticatedMedia::AuthenticatedMedia(HttpClient &http, SecureSessionStorage session, QUrl server,
                                       QString cacheDir, std::chrono::milliseconds deadline)
    : _http(&http)
    , _session(std::move(session))
    , _server(std::move(server))
    , _cacheDir(std::move(cacheDir))
    , _deadline(deadline)
{ }

std::optional<QUrl> AuthenticatedMedia::resolve(const QString &url) const
{
    QUrl address(url.trimmed());
    if (address.isRelative())
        address = _server.resolved(address);
    // Addresses come from messages: only web addresses are fetched, never a local or other scheme.
    if (!address.isValid() || address.host().isEmpty()
        || (address.scheme() != QLatin1String("http") && address.scheme() != QLatin1String("https")))
        return std::nullopt;
    return address;
}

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

QString AuthenticatedMedia::sessionFolderName(const std::optional<QString> &token)
{
    if (!token)
        return QStringLiteral("anonymous");
    return QStringLiteral("session-")
        + QString::fromLatin1(
               QCryptographicHash::hash(token->toUtf8(), QCryptographicHash::Sha256).toHex().left(32));
}

QCoro::Task<std::optional<QString>> AuthenticatedMedia::downloadToCache(QString url, QString prefix,
                                                                        Watch watch) const
{
    const std::optional<QUrl> resolved = resolve(url);
    if (!resolved)
        co_return std::nullopt;
    const QUrl address = *resolved;
    // Everything of this object is copied before the first wait: it may be gone after it.
    const QString root = cacheDir();
    const std::shared_ptr<QSet<QString>> folders = _sessionFolders;
    Download download {_http, _session, _deadline, address, {}, std::nullopt};
    const std::optional<QString> stored = co_await download.session.read(SecureSessionStorage::kAuthToken);
    download.token = storedToken(stored);
    const QString folder = root + QLatin1Char('/') + sessionFolderName(download.token);
    if (!AppPaths::ensurePrivateDir(root) || !AppPaths::ensurePrivateDir(folder))
        co_return std::nullopt;
    folders->insert(folder);
    download.filePath = folder + QLatin1Char('/') + cacheFileName(address, prefix);
    if (QFileInfo(download.filePath).size() > 0)
        co_return download.filePath;
    co_return co_await fetch(std::move(download), std::move(watch));
}

void AuthenticatedMedia::clearSessionFiles()
{
    for (const QString &folder : std::as_const(*_sessionFolders))
        QDir(folder).removeRecursively();
    _sessionFolders->clear();
}

QCoro::Task<std::optional<QString>> AuthenticatedMedia::fetch(Download download, Watch watch)
{
    if (!download.http)
        co_return std::nullopt;
    // Removed with this frame unless it became the cache file: a failed, cancelled or abandoned download
    // leaves nothing, and a reader never finds half a file under the cache name.
    QTemporaryFile partial(partialTemplate(download.filePath));
    if (!partial.open()) {
        logFailure(partial.errorString());
        co_return std::nullopt;
    }
    HttpDownloadOptions options;
    options.token = download.token;
    options.inactivity = download.deadline;
    options.maxBytes = HttpRequestOptions::kMediaAnswerBytes;
    options.progress = std::move(watch.progress);
    options.cancel = watch.cancel;
    const HttpResponse response = co_await download.http->download(download.url, &partial, options);
    std::optional<QString> failure = transferFailure(response);
    if (!failure)
        failure = fileFailure(partial);
    if (failure) {
        // A cancel is the user's choice, not a fault.
        if (!watch.cancel || !watch.cancel->isCancelled())
            logFailure(*failure);
        if (ranOutOfSpace(partial) && watch.outOfSpace)
            watch.outOfSpace();
        co_return std::nullopt;
    }
    partial.close();
    // Signed out (or in as someone else) meanwhile: the answer was for a session that is over.
    const std::optional<QString> now = co_await download.session.read(SecureSessionStorage::kAuthToken);
    if (storedToken(now) != download.token || !keepWhole(partial, download.filePath))
        co_return std::nullopt;
    co_return download.filePath;
}

} // namespace vesk
