#pragma once

#include "core/services/http_download.h"
#include "core/services/secure_session_storage.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace vesk {

class HttpClient;
struct MultipartPart;

// Uploads files to the chat server's file store for messages and the vault, with the token of the
// session file. The server's refusals come back as text for the log and the user.
class ChatUploader
{
public:
    struct Outcome
    {
        // The stored file's address; nothing when the upload failed.
        std::optional<QUrl> url;
        QString error;
        // The caller's cancel token stopped it; nothing was stored for the message.
        bool cancelled = false;
    };

    // Without an HTTP client every upload fails.
    ChatUploader(HttpClient *http, QUrl chatServer, std::optional<SecureSessionStorage> session);

    QCoro::Task<Outcome> upload(QList<MultipartPart> parts, std::function<void(qint64, qint64)> progress = {},
                                QPointer<HttpCancelToken> cancel = {}) const;

private:
    QCoro::Task<std::optional<QString>> readToken() const;

    QPointer<HttpClient> _http;
    QUrl _chatServer;
    std::optional<SecureSessionStorage> _session;
};

} // namespace vesk
