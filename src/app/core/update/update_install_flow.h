#pragma once

#include "core/services/http_download.h"
#include "core/update/update_environment.h"
#include "core/update/update_info.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTemporaryDir>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace vesk {

class HttpClient;

// What the update dialog shows of a download.
struct UpdateDownloadState
{
    bool downloading = false;
    // A signature is being checked: of the finished download (the installer is not kept yet), or of the
    // kept installer before "Abrir Instalador" starts it.
    bool verifying = false;
    bool installerReady = false;
    double progress = 0.0;
    QString statusText;
    std::optional<QString> installerPath;
    // The last attempt failed: the status line is its reason, and no progress is shown.
    bool failed = false;

    bool operator==(const UpdateDownloadState &) const = default;
};

// Downloads the offered installer with its signature into a folder of its own, verifies it there, moves
// it to the downloads folder, starts it and ends the client. Owned by the dialog: destroying it (the
// dialog closed) cancels a download under way and removes whatever was not verified yet, so nothing runs
// later; an installer already started still ends the client.
class UpdateInstallFlow : public QObject
{
    Q_OBJECT

public:
    // Assumed when the server declares no length.
    static constexpr qint64 kAssumedInstallerBytes = qint64(53) * 1024 * 1024;

    UpdateInstallFlow(HttpClient &http, UpdateInfo info, UpdateEnvironment environment,
                      QObject *parent = nullptr);

    const UpdateDownloadState &state() const { return _state; }
    const UpdateInfo &info() const { return _info; }

    // "Atualizar Agora": without an installer address opens the downloads page and asks to close.
    QCoro::Task<> startUpdate();
    // "Abrir Instalador": verifies and starts the downloaded installer again; never exits.
    QCoro::Task<> openInstaller();
    // Stops a download under way.
    void cancel();

    // The status line while `received` of `total` bytes have arrived.
    static QString progressText(qint64 received, qint64 total);

Q_SIGNALS:
    void stateChanged();
    void closeRequested();

private:
    void setState(const UpdateDownloadState &state);
    HttpDownloadOptions downloadOptions(qint64 maxBytes, bool withProgress);
    void scheduleExit();
    void onProgress(qint64 received, qint64 declared);
    // Shows `reason` (Portuguese) and logs `detail`, the technical cause, when there is one.
    void failDownload(const QString &reason, const QString &detail);
    // The current state turned into a failure with `statusText`.
    UpdateDownloadState failed(const QString &statusText) const;
    // Prepares the private folder and the target in the downloads folder; the failure's reason otherwise.
    std::optional<QString> prepareTarget(const QUrl &address);
    // Puts the verified installer in the downloads folder, whole or not at all; the reason otherwise.
    std::optional<QString> finishTarget();
    QCoro::Task<bool> fetchSignature(QUrl address);
    // Checks `path` against the signature; false (with the status set and the file gone) when it fails.
    QCoro::Task<bool> verify(QString path);
    // Starts the verified installer in the downloads folder; false (with the status set) when it failed.
    bool launch();
    void reportLaunchFailure(const QString &error);
    void reportVerifyFailure(const QString &path, const QString &error);

    HttpClient &_http;
    UpdateInfo _info;
    UpdateEnvironment _environment;
    UpdateDownloadState _state;
    QPointer<HttpCancelToken> _cancel;
    QElapsedTimer _sinceRefresh;
    // Since the last press of "Abrir Instalador" that went on to check and start the installer.
    QElapsedTimer _lastPress;
    bool _refreshed = false;
    QString _targetPath;
    // The download and its signature live in a folder of this flow's own, removed with it: nothing
    // unverified reaches the downloads folder, and another download of the same installer (a second
    // client of the user) never writes or reads this one's files.
    std::unique_ptr<QTemporaryDir> _privateDir;
    QString _downloadPath;
    QString _signaturePath;
};

} // namespace vesk
