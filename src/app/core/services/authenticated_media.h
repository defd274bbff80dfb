#pragma once

#include "core/services/http_download.h"
#include "core/services/secure_session_storage.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <utility>

namespace vesk {

class HttpClient;

// Files the chat server stores (attachments, voice clips, avatars), fetched with the session token and
// kept in a private cache folder. The token goes only where the HttpClient's origin rule lets it.
class AuthenticatedMedia
{
public:
    using Headers = QList<std::pair<QByteArray, QByteArray>>;

    // What a screen follows of one download: the bytes so far and the declared size (0 when the server
    // declared none), and a token that stops it.
    struct Watch
    {
        std::function<void(qint64 received, qint64 total)> progress;
        QPointer<HttpCancelToken> cancel;
        // Called when the file could not be written for want of disk space (the download then yields
        // nothing).
        std::function<void()> outOfSpace;
    };

    // `server` is where relative addresses ("/uploads/...") point, normally the chat server. `cacheDir`
    // empty: the "media" folder inside the private temporary folder. A download fails once no byte has
    // arrived for `deadline`: a large file on a slow line still arrives.
    AuthenticatedMedia(HttpClient &http, SecureSessionStorage session, QUrl server, QString cacheDir = {},
                       std::chrono::milliseconds deadline = std::chrono::seconds(15));

    // The web address (http or https) a request for `url` goes to, a relative one being on the server;
    // nothing for any other address. Every fetch of a stored file or picture goes through this, so an
    // address loads everywhere or nowhere.
    std::optional<QUrl> resolve(const QString &url) const;

    // {X-Auth-Token: token} for an address of a configured server when a non-empty token is stored,
    // otherwise no header: for screens that load an image straight from an address.
    QCoro::Task<Headers> mediaAuthHeaders(QUrl url) const;

    // The local copy of the file at `url` (http or https, or relative to the server), fetched once and reused
    // while the cached file is not empty; nothing when it could not be had (no byte for the deadline, a
    // status other than 200, an empty body, a file that cannot be written, a cancel). `prefix` names the
    // use ("download", "cache", ...). Each session keeps its copies in a folder of its own, named after its
    // token: a copy fetched for one user is never handed to the next one, and a download that ends after
    // the session changed keeps nothing. The body goes to disk as it arrives, under a temporary name that
    // becomes the cache name only once it is whole.
    QCoro::Task<std::optional<QString>> downloadToCache(QString url, QString prefix, Watch watch = {}) const;
    // Sign-out: removes the session folders this object has filled.
    void clearSessionFiles();

    // The cache file's name: prefix, "_", a hash of the whole address, and the address's extension when
    // it is a plain one, so two addresses that end in the same name never share a file.
    static QString cacheFileName(const QUrl &url, const QString &prefix);
    QString cacheDir() const;

private:
    struct Download
    {
        QPointer<HttpClient> http;
        SecureSessionStorage session;
        std::chrono::milliseconds deadline;
        QUrl url;
        QString filePath;
        std::optional<QString> token;
    };
    static QCoro::Task<std::optional<QString>> fetch(Download download, Watch watch);
    static QString sessionFolderName(const std::optional<QString> &token);

    QPointer<HttpClient> _http;
    SecureSessionStorage _session;
    QUrl _server;
    QString _cacheDir;
    std::chrono::milliseconds _deadline;
    // Shared with the downloads under way, which may outlive this object.
    std::shared_ptr<QSet<QString>> _sessionFolders = std::make_shared<QSet<QString>>();
};

} // namespace vesk
