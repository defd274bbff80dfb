#pragma once

#include <QString>
#include <QStringList>
#include <string>
#include <vector>

namespace vesk::host {

// Where the host finds what the app module needs: everything sits in `data` next to the program.
struct ProjectPaths
{
    QString dataDir;
    QString assetsDir;
    QString appModule;
};

ProjectPaths resolveProjectPaths(const QString &executableDir);

// The arguments handed to the app module: every argument after the program path, as UTF-8.
std::vector<std::string> collectEntryArguments(const QStringList &arguments);

} // namespace vesk::host
