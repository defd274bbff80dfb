/*
 * Checks for a newer client in three steps. checkAndPrompt keeps the once-per-session rule,
 * checkForUpdates fetches the manifest with a four-second deadline, and readManifest turns the
 * answer into an UpdateInfo only when it is well formed and newer than the running version. Every
 * failure is logged and ends with no dialog rather than an error. QPointers taken before each
 * await let the coroutine stop quietly when the service or the context widget is destroyed
 * meanwhile.
 */
#include "update_service.h"

#include "core/constants/app_constants.h"
#include "core/log.h"
#include "core/services/http_client.h"
#include "core/services/http_response.h"
#include "core/update/update_dialog.h"
#include "tulvane/tulvane_overlay.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QStringDecoder>
#include <QWidget>

namespace vesk {

namespace {

const char *boolText(bool value)
{
    return value ? "true" : "false";
}

// The body in the character set the answer names; without one, UTF-8 for JSON and Latin-1 otherwise.
std::optional<QString> decodeBody(const HttpResponse &answer)
{
    // For example, "Application/JSON; Charset=\"UTF-8\"" is lowercased and split at ';'. The text
    // after the 8-character "charset=" has its quotes removed, giving utf-8. A later charset
    // parameter overrides an earlier one.
    const QByteArray contentType = answer.header("Content-Type").toLower();
    QByteArray charset;
    for (const QByteArray &parameter : contentType.split(';')) {
        const QByteArray trimmed = parameter.trimmed();
        if (trimmed.startsWith("charset="))
            charset = trimmed.mid(8).trimmed().replace('"', "");
    }
    if (charset.isEmpty())
        charset = contentType.contains("json") ? QByteArray("utf-8") : QByteArray("iso-8859-1");
    // A name QStringDecoder does not know makes the decoder invalid. That is reported as nullopt,
    // so readManifest can log the content type.
    QStringDecoder decoder(charset.constData());
    if (!decoder.isValid())
        return std::nullopt;
    return decoder(answer.body);
}

void note(const char *text)
{
    logLine("UpdateService", QString::fromUtf8(text));
}

std::optional<UpdateInfo> checkFailed(const QString &why)
{
    logLine("UpdateService", QStringLiteral("Check failed: ") + why);
    return std::nullopt;
}

} // namespace

UpdateService::UpdateService(HttpClient &http, UpdateEnvironment environment, QObject *parent)
    : QObject(parent)
    , _http(http)
    , _environment(std::move(environment))
{ }

QUrl UpdateService::manifestUrl() const
{
    // An absolute path replaces whatever path the download site carries, while its scheme and host
    // are kept.
    return _environment.downloadSite.resolved(QUrl(QStringLiteral("/downloads/version.json")));
}

void UpdateService::logCheckStart(bool force) const
{
    logLine("UpdateService",
            QStringLiteral("checkAndPrompt called (force=%1, hasCheckedThisSession=%2)")
                .arg(QLatin1String(boolText(force)), QLatin1String(boolText(_checked))));
}

QCoro::Task<> UpdateService::checkAndPrompt(QWidget *context, bool force)
{
    logCheckStart(force);
    if (_checked && !force) {
        note("skipped — already checked this session and not forced");
        co_return;
    }
    // Set before the await, so a second unforced call made while this check still waits is skipped
    // too.
    _checked = true;
    const QPointer<QWidget> screen(context);
    const QPointer<UpdateService> alive(this);
    const std::optional<UpdateInfo> info = co_await checkForUpdates();
    if (!alive)
        co_return;
    if (!info) {
        note("no update to show (checkForUpdates returned null)");
        co_return;
    }
    if (!screen) {
        note("update available but context no longer mounted — dialog skipped");
        co_return;
    }
    showUpdateDialog(screen, *info);
}

QCoro::Task<std::optional<UpdateInfo>> UpdateService::checkForUpdates()
{
    const QUrl url = manifestUrl();
    const HttpRequestOptions options = manifestRequest(url);
    const QPointer<UpdateService> alive(this);
    const HttpResponse answer = co_await _http.get(url, options);
    if (!alive)
        co_return std::nullopt;
    co_return readManifest(answer);
}

HttpRequestOptions UpdateService::manifestRequest(const QUrl &url) const
{
    logLine(
        "UpdateService",
        QStringLiteral("fetching %1 (local version=%2)").arg(url.toString(), AppConstants::runningVersion()));
    HttpRequestOptions options;
    options.deadline = std::chrono::seconds(4);
    return options;
}

std::optional<UpdateInfo> UpdateService::readManifest(const HttpResponse &answer) const
{
    // Status 0 means no HTTP answer arrived, and errorText holds the cause. Any other status than
    // 200 ends without a dialog once the status is logged.
    if (answer.status == 0)
        return checkFailed(answer.errorText);
    logLine("UpdateService", QStringLiteral("response status=%1").arg(answer.status));
    if (answer.status != 200)
        return std::nullopt;
    const std::optional<QString> text = decodeBody(answer);
    if (!text)
        return checkFailed(QStringLiteral("unknown character set in ")
                           + QString::fromUtf8(answer.header("Content-Type")));
    QJsonParseError parseError;
    // The decoded text is encoded back to UTF-8, the form fromJson reads, so a Latin-1 body parses
    // as well.
    const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8(), &parseError);
    if (!document.isObject())
        return checkFailed(
            QStringLiteral("the manifest is not a JSON object (%1)").arg(parseError.errorString()));
    const Outcome<UpdateInfo> info = UpdateInfo::fromJson(document.object());
    if (!info.ok())
        return checkFailed(info.error());
    const QString running = AppConstants::runningVersion();
    const bool newer = isNewerVersion(info.value().version, running);
    logLine("UpdateService",
            QStringLiteral("remote version=%1, local version=%2, isNewer=%3")
                .arg(info.value().version, running, QLatin1String(boolText(newer))));
    if (!newer)
        return std::nullopt;
    return info.value();
}

void UpdateService::showUpdateDialog(QWidget *context, const UpdateInfo &info)
{
    logLine("UpdateService", QStringLiteral("showing update dialog for v") + info.version);
    UpdateDialog::open(context, _http, info, _environment);
}

} // namespace vesk
