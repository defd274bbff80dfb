/*
 * Builds the environment for a real run: the given download site and the build's keyring, with
 * real process start, exit and browser callbacks.
 */
#include "update_environment.h"

#include "core/build_settings.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QProcess>

namespace vesk {

UpdateEnvironment UpdateEnvironment::fromBuild(QUrl downloadSite)
{
    UpdateEnvironment environment;
    environment.downloadSite = std::move(downloadSite);
    environment.keyring = BuildSettings::updateKeyring();
    environment.launch = [](const QString &path) {
        // When startDetached returns false, the result is a failure whose text names the path.
        if (QProcess::startDetached(path, {}))
            return Outcome<Done>::success(Done {});
        return Outcome<Done>::failure(QStringLiteral("o sistema não iniciou ") + path);
    };
    // Exit code 0 goes to the application's event loop, which ends every window.
    environment.exitApplication = [] { QCoreApplication::exit(0); };
    environment.openUrl = [](const QUrl &url) { QDesktopServices::openUrl(url); };
    return environment;
}

} // namespace vesk
