#pragma once

#include "core/update/update_environment.h"
#include "core/update/update_info.h"

#include <QObject>
#include <QUrl>
#include <optional>
#include <qcoro/qcorotask.h>

class QWidget;

namespace vesk {

class HttpClient;
struct HttpRequestOptions;
struct HttpResponse;

// Asks the download site whether a newer client exists and offers it in the update dialog. The main
// window checks once after its first frame and again, forced, whenever it returns to the foreground.
class UpdateService : public QObject
{
    Q_OBJECT

public:
    UpdateService(HttpClient &http, UpdateEnvironment environment, QObject *parent = nullptr);

    // Checks unless already checked and not forced, and opens the dialog over `context` when a newer
    // version exists. Never fails; completes once the dialog is open.
    QCoro::Task<> checkAndPrompt(QWidget *context, bool force = false);
    // The offered version when it is newer than the running one.
    QCoro::Task<std::optional<UpdateInfo>> checkForUpdates();
    void showUpdateDialog(QWidget *context, const UpdateInfo &info);

    QUrl manifestUrl() const;
    bool hasCheckedThisSession() const { return _checked; }
    const UpdateEnvironment &environment() const { return _environment; }

private:
    HttpRequestOptions manifestRequest(const QUrl &url) const;
    std::optional<UpdateInfo> readManifest(const HttpResponse &answer) const;
    void logCheckStart(bool force) const;

    HttpClient &_http;
    UpdateEnvironment _environment;
    bool _checked = false;
};

} // namespace vesk
