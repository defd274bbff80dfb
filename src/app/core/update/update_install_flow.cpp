/*
 * Downloads, verifies and starts the installer the manifest names for this platform, reporting
 * each step through UpdateDownloadState and stateChanged. startUpdate fetches the installer and
 * its ".sig" into a fresh private temporary folder and checks the pair with InstallerVerifier. It
 * then copies the installer atomically into the downloads folder, launches it and schedules the
 * application's exit. Failures go through failed(), which clears the downloading and verifying
 * flags and sets the user's status text. openInstaller checks an installer already in place again
 * and starts it, and cancel stops the running transfer through the shared token.
 */
#include "update_install_flow.h"

#include "core/app_paths.h"
#include "core/atomic_file_writer.h"
#include "core/log.h"
#include "core/services/http_client.h"
#include "core/services/http_response.h"
#include "core/update/installer_verifier.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <qcoro/qcorotimer.h>

namespace vesk {

namespace {

// The signature fetch is capped at 64 KiB, far below the installer's own limit.
constexpr qint64 kMaxSignatureBytes = 64 * 1024;
// A progress update is passed on at most about every 80 ms, plus the final one, so stateChanged is
// not emitted for every network chunk.
constexpr qint64 kRefreshIntervalMs = 80;
// Copying in 1 MiB blocks means a multi-gigabyte installer is never held in memory whole.
constexpr qint64 kCopyBlockBytes = 1024 * 1024;

QString downloadFailure(const QString &reason)
{
    return QStringLiteral("Erro ao baixar: ") + reason;
}

QString verifyingText()
{
    return QStringLiteral("Verificando assinatura...");
}

QString doneText()
{
    return QStringLiteral("Download concluído! Abrindo instalador e encerrando o app...");
}

// What the user reads of a failed transfer; the toolkit's own (English) text goes to the log.
QString transferFailure(const HttpResponse &response)
{
    // The order of checks matters: a stall comes first, then 404, then any other non-200 status,
    // then status 0 for no answer. A 200 response carrying error text reaches the last case.
    if (response.timedOut)
        return QStringLiteral("o servidor de downloads parou de enviar dados");
    if (response.status == 404)
        return QStringLiteral("o instalador não foi encontrado no servidor");
    if (response.status != 0 && response.status != 200)
        return QStringLiteral("o servidor de downloads respondeu com um erro");
    if (response.status == 0)
        return QStringLiteral("não foi possível conectar ao servidor de downloads");
    return QStringLiteral("o download foi interrompido");
}

QString transferDetail(const HttpResponse &response)
{
    // For example, status 0 with "Connection refused" gives "HTTP 0, Connection refused" in the
    // log.
    QString detail = QStringLiteral("HTTP %1").arg(response.status);
    if (!response.errorText.isEmpty())
        detail += QStringLiteral(", ") + response.errorText;
    return detail;
}

QString cannotWrite(const QString &path)
{
    return QStringLiteral("não foi possível gravar o instalador em %1").arg(QDir::toNativeSeparators(path));
}

QString cannotWriteTemporary()
{
    return QStringLiteral("não foi possível gravar o download na pasta temporária");
}

bool isDownloadAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    // Only http and https addresses with a host are fetched, so a file or relative URL is refused.
    return url.isValid() && !url.host().isEmpty()
        && (scheme == QLatin1String("https") || scheme == QLatin1String("http"));
}

QString downloadsFolder(const QString &chosen)
{
    // The folder is chosen in this order: the configured folder, then the user's Downloads folder
    // if it exists or can be made, then the application's temporary folder.
    if (!chosen.isEmpty())
        return chosen;
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (!downloads.isEmpty() && QDir().mkpath(downloads))
        return downloads;
    return AppPaths::tempDir();
}

// After the installer has been started the client ends, whether or not the dialog is still open.
QCoro::Task<> exitAfter(std::chrono::milliseconds delay, std::function<void()> exitApplication)
{
    // The callback is held by value, so it still runs after the flow is gone.
    co_await QCoro::sleepFor(delay);
    if (exitApplication)
        exitApplication();
}

} // namespace

UpdateInstallFlow::UpdateInstallFlow(HttpClient &http, UpdateInfo info, UpdateEnvironment environment,
                                     QObject *parent)
    : QObject(parent)
    , _http(http)
    , _info(std::move(info))
    , _environment(std::move(environment))
{ }

QString UpdateInstallFlow::progressText(qint64 received, qint64 total)
{
    // total is never zero here, because onProgress puts kAssumedInstallerBytes in place of a
    // missing size. For example, 52428800 of 104857600 bytes gives "50.0 MB / 100.0 MB (50%)".
    const double progress = qBound(0.0, double(received) / double(total), 1.0);
    constexpr double mebibyte = 1024.0 * 1024.0;
    // Fixed "." decimals: the figures are not written in the Portuguese locale.
    return QStringLiteral("Baixando: %1 MB / %2 MB (%3%)")
        .arg(QString::number(double(received) / mebibyte, 'f', 1),
             QString::number(double(total) / mebibyte, 'f', 1), QString::number(int(progress * 100.0)));
}

void UpdateInstallFlow::setState(const UpdateDownloadState &state)
{
    // An equal state emits nothing, so a repeated identical update causes no repaint.
    if (state == _state)
        return;
    _state = state;
    Q_EMIT stateChanged();
}

void UpdateInstallFlow::cancel()
{
    // No token means no download has started yet, so there is nothing to stop.
    if (_cancel)
        _cancel->cancel();
}

void UpdateInstallFlow::onProgress(qint64 received, qint64 declared)
{
    // When the server declares no length, an assumed size still moves the bar, and the clamp holds
    // it at 1 if more bytes arrive than assumed.
    const qint64 total = declared >= 1 ? declared : kAssumedInstallerBytes;
    // An update goes out when it is the first one, after 80 ms, or once received reaches total, so
    // the final figure is always shown.
    if (_refreshed && _sinceRefresh.elapsed() <= kRefreshIntervalMs && received < total)
        return;
    _refreshed = true;
    _sinceRefresh.restart();
    UpdateDownloadState next = _state;
    next.progress = qBound(0.0, double(received) / double(total), 1.0);
    next.statusText = progressText(received, total);
    setState(next);
}

void UpdateInstallFlow::failDownload(const QString &reason, const QString &detail)
{
    if (!detail.isEmpty())
        logLine("UpdateInstallFlow", QStringLiteral("installer download failed: ") + detail);
    // Dropping the QTemporaryDir deletes the private folder along with any partial installer and
    // signature in it.
    _privateDir.reset();
    setState(failed(downloadFailure(reason)));
}

UpdateDownloadState UpdateInstallFlow::failed(const QString &statusText) const
{
    // The current state is the base, so installerReady and installerPath stay as they were unless
    // the caller clears them.
    UpdateDownloadState next = _state;
    next.downloading = false;
    next.verifying = false;
    next.failed = true;
    next.progress = 0.0;
    next.statusText = statusText;
    return next;
}

std::optional<QString> UpdateInstallFlow::prepareTarget(const QUrl &address)
{
    if (!isDownloadAddress(address))
        return QStringLiteral("endereço do instalador inválido");
    const QString folder = downloadsFolder(_environment.downloadFolder);
    QString name = address.fileName(QUrl::FullyDecoded);
    // Only an address with no path at all gets the default name; a path ending in "/" leaves the
    // name empty and is refused below.
    if (name.isEmpty() && address.path().isEmpty())
        name = QStringLiteral("vesk-installer");
    _targetPath = QDir(folder).filePath(name);
    // Names that would point at a folder are refused, as is an existing directory with the same
    // name in the target folder.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")
        || QFileInfo(_targetPath).isDir())
        return QStringLiteral("%1 é uma pasta, não um arquivo").arg(QDir::toNativeSeparators(_targetPath));
    // Each attempt gets a new uniquely named folder, so the NewOnly opens below never meet an
    // earlier attempt's files.
    _privateDir = std::make_unique<QTemporaryDir>(
        QDir(AppPaths::tempDir()).filePath(QStringLiteral("update-XXXXXX")));
    if (!_privateDir->isValid()) {
        logLine("UpdateInstallFlow",
                QStringLiteral("no private download folder: ") + _privateDir->errorString());
        return QStringLiteral("não foi possível criar a pasta temporária do download");
    }
    _downloadPath = _privateDir->filePath(name);
    _signaturePath = _downloadPath + QLatin1String(".sig");
    return std::nullopt;
}

std::optional<QString> UpdateInstallFlow::finishTarget()
{
    // Written beside the target under a temporary name and renamed over it only when whole: a full
    // disk leaves no partial installer, and the user's earlier one stays until the new one is complete.
    QFile source(_downloadPath);
    AtomicFileWriter target(_targetPath);
    bool readable = source.open(QIODevice::ReadOnly);
    while (readable && !source.atEnd()) {
        const QByteArray block = source.read(kCopyBlockBytes);
        // An empty read before atEnd counts as a read failure and ends the loop.
        readable = !block.isEmpty();
        // A write failure leaves the loop with readable still true, so the write error is reported
        // after commit.
        if (readable && !target.write(block))
            break;
    }
    if (!readable) {
        logLine("UpdateInstallFlow",
                QStringLiteral("cannot read %1: %2").arg(_downloadPath, source.errorString()));
        return cannotWrite(_targetPath);
    }
    const FileWriteResult written = target.commit();
    if (written.ok()) {
        // The private copy is removed once the installer is in place.
        source.remove();
        return std::nullopt;
    }
    logLine("UpdateInstallFlow", QStringLiteral("cannot write %1: %2").arg(_targetPath, written.reason()));
    return cannotWrite(_targetPath);
}

QCoro::Task<> UpdateInstallFlow::startUpdate()
{
    const std::optional<QString> address = _info.targetDownloadUrl();
    // With no installer for this platform, the site's downloads page is opened and the dialog
    // asked to close, rather than showing a failure.
    if (!address) {
        if (_environment.openUrl)
            _environment.openUrl(_environment.downloadSite.resolved(QUrl(QLatin1String("/downloads"))));
        Q_EMIT closeRequested();
        co_return;
    }
    // A build that cannot verify an installer never fetches one.
    if (const std::optional<QString> why = InstallerVerifier(_environment.keyring).unavailable()) {
        setState(failed(QStringLiteral("Não é possível atualizar por aqui: ") + *why
                        + QStringLiteral(". Nada foi baixado.")));
        co_return;
    }
    UpdateDownloadState starting = _state;
    starting.downloading = true;
    starting.failed = false;
    starting.installerReady = false;
    starting.progress = 0.0;
    starting.statusText = QLatin1String("Iniciando download...");
    setState(starting);
    // This makes the first progress callback always show, whatever the timer holds from an earlier
    // attempt.
    _refreshed = false;

    const QUrl url(*address);
    if (const std::optional<QString> failure = prepareTarget(url)) {
        failDownload(*failure, {});
        co_return;
    }
    QFile download(_downloadPath);
    // NewOnly refuses a file that already exists, and the permissions then limit the file to its
    // owner.
    if (!download.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        failDownload(cannotWriteTemporary(), download.errorString());
        co_return;
    }
    download.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    const HttpDownloadOptions options = downloadOptions(_environment.maxInstallerBytes, true);
    // The guard is checked after every await, since the flow may be destroyed while suspended.
    const QPointer<UpdateInstallFlow> alive(this);
    const HttpResponse answer = co_await _http.download(url, &download, options);
    download.close();
    // A flow gone took its folder, and the partial download in it, along.
    if (!alive)
        co_return;
    // A local write error is reported before the HTTP answer is examined.
    if (download.error() != QFileDevice::NoError) {
        failDownload(cannotWriteTemporary(), download.errorString());
        co_return;
    }
    // A non-200 status or any error text fails the download; a cancel also ends up here.
    if (answer.status != 200 || !answer.errorText.isEmpty()) {
        failDownload(transferFailure(answer), transferDetail(answer));
        co_return;
    }
    const bool signatureFetched = co_await fetchSignature(url);
    if (!alive || !signatureFetched)
        co_return;

    UpdateDownloadState verifying = _state;
    verifying.downloading = false;
    verifying.verifying = true;
    // The bar is held full while the signature check runs.
    verifying.progress = 1.0;
    verifying.statusText = verifyingText();
    setState(verifying);
    const bool verified = co_await verify(_downloadPath);
    if (!alive || !verified)
        co_return;
    // Only an installer that passed verification is placed in the downloads folder.
    if (const std::optional<QString> failure = finishTarget()) {
        failDownload(*failure, {});
        co_return;
    }

    UpdateDownloadState ready = _state;
    ready.verifying = false;
    ready.installerReady = true;
    ready.installerPath = _targetPath;
    ready.statusText = doneText();
    setState(ready);
    // The exit is scheduled only after a successful start; a failed start leaves the application
    // running with its error shown.
    if (launch())
        scheduleExit();
}

void UpdateInstallFlow::scheduleExit()
{
    exitAfter(_environment.exitDelay, _environment.exitApplication);
}

HttpDownloadOptions UpdateInstallFlow::downloadOptions(qint64 maxBytes, bool withProgress)
{
    // One token, created on first use and parented to the flow, serves both downloads, so cancel
    // reaches whichever one is running.
    if (!_cancel)
        _cancel = new HttpCancelToken(this);
    HttpDownloadOptions options;
    options.inactivity = _environment.stallLimit;
    options.maxBytes = maxBytes;
    options.cancel = _cancel;
    if (withProgress)
        options.progress = [this](qint64 received, qint64 declared) { onProgress(received, declared); };
    return options;
}

QCoro::Task<bool> UpdateInstallFlow::fetchSignature(QUrl address)
{
    // The signature's address is the installer's address with ".sig" added to the path, keeping
    // the same host and query.
    address.setPath(address.path() + QLatin1String(".sig"));
    QFile signature(_signaturePath);
    if (!signature.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        failDownload(cannotWriteTemporary(), signature.errorString());
        co_return false;
    }
    const HttpDownloadOptions options = downloadOptions(kMaxSignatureBytes, false);
    const QPointer<UpdateInstallFlow> alive(this);
    const HttpResponse answer = co_await _http.download(address, &signature, options);
    signature.close();
    if (!alive)
        co_return false;
    // A failed signature fetch is not a failure here: the file is deleted so that verification
    // reports it missing. Only a cancel ends the flow at this point.
    if (answer.status != 200 || !answer.errorText.isEmpty()) {
        // Verification then reports the missing signature; a cancelled download stops here.
        QFile::remove(_signaturePath);
        if (_cancel && _cancel->isCancelled()) {
            failDownload(QStringLiteral("download cancelado"), transferDetail(answer));
            co_return false;
        }
    }
    co_return true;
}

void UpdateInstallFlow::reportVerifyFailure(const QString &path, const QString &error)
{
    // An installer that failed verification is never kept, nor is its signature.
    QFile::remove(path);
    // This also deletes the private folder and everything in it.
    _privateDir.reset();
    UpdateDownloadState next = failed(downloadFailure(error));
    // With installerReady cleared, openInstaller ignores any further presses.
    next.installerReady = false;
    next.installerPath.reset();
    setState(next);
}

void UpdateInstallFlow::reportLaunchFailure(const QString &error)
{
    logLine("UpdateService", QStringLiteral("Error opening installer: ") + error);
    setState(failed(QStringLiteral("Erro ao abrir o instalador: ") + error));
}

QCoro::Task<bool> UpdateInstallFlow::verify(QString path)
{
    // Both the check after download and the check before each later start use the environment's
    // keyring and gpgv program.
    const InstallerVerifier verifier(_environment.keyring, _environment.gpgvProgram);
    const QPointer<UpdateInstallFlow> alive(this);
    const Outcome<Done> verified = co_await verifier.verify(path, _signaturePath);
    if (!alive)
        co_return false;
    if (!verified.ok()) {
        reportVerifyFailure(path, verified.error());
        co_return false;
    }
    co_return true;
}

bool UpdateInstallFlow::launch()
{
    // The installer is made readable, writable and executable by its owner only, just before it is
    // started.
    QFile::setPermissions(_targetPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Without a launch callback, the start counts as failed.
    Outcome<Done> started = Outcome<Done>::failure(QLatin1String("nenhum inicializador"));
    if (_environment.launch)
        started = _environment.launch(_targetPath);
    if (!started.ok()) {
        reportLaunchFailure(started.error());
        return false;
    }
    return true;
}

QCoro::Task<> UpdateInstallFlow::openInstaller()
{
    // One start per press: a press while the installer is being checked adds nothing, nor does a
    // second press soon after (a double click, an impatient user), however quick the check was.
    if (!_state.installerReady || _targetPath.isEmpty() || _state.verifying)
        co_return;
    // A press within samePress (2 s by default) of the last accepted press is ignored; only
    // accepted presses restart the timer.
    if (_lastPress.isValid() && !_lastPress.hasExpired(_environment.samePress.count()))
        co_return;
    _lastPress.start();
    UpdateDownloadState checking = _state;
    checking.verifying = true;
    setState(checking);
    const QPointer<UpdateInstallFlow> alive(this);
    // The copy in the downloads folder is verified again before every start, and a failure deletes
    // it through reportVerifyFailure.
    const bool verified = co_await verify(_targetPath);
    if (!alive || !verified)
        co_return;
    UpdateDownloadState checked = _state;
    checked.verifying = false;
    setState(checked);
    if (!launch())
        co_return;
    // Started: an earlier failure to start it is no longer true.
    UpdateDownloadState started = _state;
    // A successful start clears the failure flag and status text that an earlier failed start left
    // behind.
    started.failed = false;
    started.progress = 1.0;
    started.statusText.clear();
    setState(started);
}

} // namespace vesk
