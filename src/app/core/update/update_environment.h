#pragma once

#include "core/outcome.h"

#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>

namespace vesk {

// What the update dialog touches outside itself; tests replace each part.
struct UpdateEnvironment
{
    // The download site: its manifest and its downloads page.
    QUrl downloadSite;
    // Where installers are saved; empty takes the user's downloads folder, else the private
    // temporary folder.
    QString downloadFolder;
    // The keyring installers are verified with (absolute; empty: nothing is ever run).
    QString keyring;
    QString gpgvProgram = QStringLiteral("/usr/bin/gpgv");
    // A download fails when no byte has arrived for this long.
    std::chrono::milliseconds stallLimit = std::chrono::seconds(60);
    std::chrono::milliseconds exitDelay = std::chrono::milliseconds(1500);
    // A press of "Abrir Instalador" this soon after the last one that went on is the same press.
    std::chrono::milliseconds samePress = std::chrono::seconds(2);
    qint64 maxInstallerBytes = qint64(2) * 1024 * 1024 * 1024;
    // Starts a verified installer detached, with no arguments.
    std::function<Outcome<Done>(const QString &path)> launch;
    // Ends every window of the client with exit code 0.
    std::function<void()> exitApplication;
    // Opens an address in the system's browser.
    std::function<void(const QUrl &url)> openUrl;

    // The build's download site and keyring, the real folders, process start, exit and browser.
    static UpdateEnvironment fromBuild(QUrl downloadSite);
};

} // namespace vesk
