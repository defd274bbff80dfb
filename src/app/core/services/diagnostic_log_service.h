#pragma once

#include "core/outcome.h"
#include "core/services/secure_session_storage.h"

#include <QPointer>
#include <QString>
#include <QUrl>
#include <optional>
#include <qcoro/qcorotask.h>

namespace vesk {

class DiagnosticLogSink;
class HttpClient;

// Sends the diagnostic log (this run's and the previous run's) to the chat server for support, through
// the common upload request, under a name made of the caller's label and the current time.
class DiagnosticLogService
{
public:
    // `sink` names the two log files; the token comes from `session`.
    DiagnosticLogService(HttpClient &http, SecureSessionStorage session, QUrl chatServer,
                         const DiagnosticLogSink &sink);

    // The name the current log was sent under; fails with "Nenhum log encontrado nesta máquina
    // ainda." when there is none, "Falha ao enviar o log (<status>)" when the server refused it, and
    // with the request's own error when no answer came.
    QCoro::Task<Outcome<QString>> sendCurrentLog(QString label) const;
    // The name the previous run's log was sent under, or nothing (no request) when there is none.
    QCoro::Task<Outcome<std::optional<QString>>> sendPreviousLogIfAny(QString label) const;

    // `label` with every character but ASCII letters, digits, "_", "." and "-" replaced by "_".
    static QString safeLabel(const QString &label);

private:
    struct Upload
    {
        QPointer<HttpClient> http;
        SecureSessionStorage session;
        QUrl chatServer;
        QString path;
        QString fileName;
    };
    // Runs on its own copy of what it needs, so it survives the service that began it.
    static QCoro::Task<Outcome<QString>> upload(Upload upload);
    Upload prepare(const QString &path, const QString &label, const QString &suffix) const;

    QPointer<HttpClient> _http;
    SecureSessionStorage _session;
    QUrl _chatServer;
    QString _currentLog;
    QString _previousLog;
};

} // namespace vesk
