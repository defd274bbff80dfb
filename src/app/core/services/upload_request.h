#pragma once

#include "core/services/http_client.h"

#include <QUrl>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace vesk {

// What an upload came back with. `error` is set when nothing was stored for a reason other than the
// server's answer (no source file, no connection); `storedUrl` only for a 200 whose `url` is a path.
struct UploadResult
{
    int status = 0;
    QByteArray body;
    QString error;
    std::optional<QUrl> storedUrl;
    // The caller's cancel token stopped it before an answer came.
    bool cancelled = false;

    bool stored() const { return storedUrl.has_value(); }
};

// The one request form every upload uses: a multipart POST to the chat server's "/api/upload". Only
// 200 counts as stored, and only an answer whose `url` is a path beginning with a single "/" names
// the stored file, joined onto the chat server's base address; anything else is a failed upload.
class UploadRequest
{
public:
    static QCoro::Task<UploadResult> send(HttpClient &http, QUrl chatBase, std::optional<QString> token,
                                          QList<MultipartPart> parts,
                                          std::function<void(qint64, qint64)> progress = {},
                                          QPointer<HttpCancelToken> cancel = {});

    // The stored file's address: `base` followed directly by the path, or nothing when `url` is not a
    // text path of the base's own server.
    static std::optional<QUrl> joinStoredPath(const QUrl &base, const QJsonValue &url);
};

} // namespace vesk
