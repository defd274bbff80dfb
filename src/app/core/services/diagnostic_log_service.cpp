/*
 * Uploads one diagnostic log file to the chat server as a single multipart part. `prepare` copies
 * what an upload needs into an `Upload` together with the name "diagnostic_<label>_<ms since
 * epoch><suffix>.log"; the two send methods check that their file exists and hand that copy to the
 * static `upload`, which reads the token, takes a snapshot of the file and turns the answer's
 * status into an outcome.
 */
#include "diagnostic_log_service.h"

#include "core/diagnostic_log_sink.h"
#include "core/services/http_client.h"
#include "core/services/http_response.h"
#include "core/services/upload_request.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

namespace vesk {

DiagnosticLogService::DiagnosticLogService(HttpClient &http, SecureSessionStorage session, QUrl chatServer,
                                           const DiagnosticLogSink &sink)
    : _http(&http)
    , _session(std::move(session))
    , _chatServer(std::move(chatServer))
    , _currentLog(sink.currentLogPath())
    , _previousLog(sink.previousLogPath())
{ }

QString DiagnosticLogService::safeLabel(const QString &label)
{
    // Each UTF-16 unit is checked alone, so "João 2" becomes "Jo_o_2" and a character outside the
    // BMP becomes "__".
    QString safe = label;
    for (QChar &c : safe) {
        const bool kept = (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_')
            || c == QLatin1Char('.') || c == QLatin1Char('-');
        if (!kept)
            c = QLatin1Char('_');
    }
    return safe;
}

DiagnosticLogService::Upload DiagnosticLogService::prepare(const QString &path, const QString &label,
                                                           const QString &suffix) const
{
    // `safeLabel` removes "%", so the label cannot carry a marker that a later `arg` would fill.
    // With label "x" at time 123 and suffix "_previous": "diagnostic_x_123_previous.log".
    const QString fileName = QStringLiteral("diagnostic_%1_%2%3.log")
                                 .arg(safeLabel(label))
                                 .arg(QDateTime::currentMSecsSinceEpoch())
                                 .arg(suffix);
    return Upload {_http, _session, _chatServer, path, fileName};
}

QCoro::Task<Outcome<QString>> DiagnosticLogService::sendCurrentLog(QString label) const
{
    if (!QFileInfo::exists(_currentLog))
        co_return Outcome<QString>::failure(QStringLiteral("Nenhum log encontrado nesta máquina ainda."));
    const QString suffix;
    Upload job = prepare(_currentLog, label, suffix);
    co_return co_await upload(std::move(job));
}

QCoro::Task<Outcome<std::optional<QString>>> DiagnosticLogService::sendPreviousLogIfAny(QString label) const
{
    using Result = Outcome<std::optional<QString>>;
    // A missing previous log is a success with no name, and no request is made.
    if (!QFileInfo::exists(_previousLog))
        co_return Result::success(std::nullopt);
    const QString suffix = QStringLiteral("_previous");
    Upload job = prepare(_previousLog, label, suffix);
    const Outcome<QString> sent = co_await upload(std::move(job));
    // The upload's own error text is passed on unchanged.
    if (!sent.ok())
        co_return Result::failure(sent.error());
    co_return Result::success(sent.value());
}

QCoro::Task<Outcome<QString>> DiagnosticLogService::upload(Upload upload)
{
    // A stored token goes along even when empty; no stored token, no header.
    const std::optional<QString> token = co_await upload.session.read(SecureSessionStorage::kAuthToken);
    QFile file(upload.path);
    if (!file.open(QIODevice::ReadOnly))
        co_return Outcome<QString>::failure(file.errorString());
    // The log keeps growing while it is sent; what it holds now is what goes.
    const QByteArray content = file.readAll();
    file.close();
    // Checked after the token wait: the client may have been destroyed meanwhile, and the QPointer
    // is then null.
    if (!upload.http)
        co_return Outcome<QString>::failure(QStringLiteral("sem conexão"));
    QList<MultipartPart> parts {
        MultipartPart::bytes(QStringLiteral("file"), upload.fileName, content, "text/plain")};
    const UploadResult result = co_await UploadRequest::send(*upload.http, upload.chatServer, token, parts);
    if (result.status == 200)
        co_return Outcome<QString>::success(upload.fileName);
    // Status 0 means no answer came, so the request's error text is the reason; any other status
    // is reported by its number.
    if (result.status == 0)
        co_return Outcome<QString>::failure(result.error);
    co_return Outcome<QString>::failure(QStringLiteral("Falha ao enviar o log (%1)").arg(result.status));
}

} // namespace vesk
