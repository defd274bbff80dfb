#include "call_binary_locator.h"

#include "core/build_settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <sys/stat.h>
#include <unistd.h>

namespace vesk {

namespace {

constexpr int kWalkUpFolders = 10;

QString engineFolderBin(const QString &dir)
{
    return dir + QStringLiteral("/corvanek_call_engine/bin/");
}

QString codecRelativePath()
{
    return QStringLiteral("openh264/linux_amd64/") + BuildSettings::codecLibraryFileName();
}

QString firstTrusted(const QStringList &candidates, bool mustBeExecutable)
{
    for (const QString &candidate : candidates) {
        if (CallBinaryLocator::isTrustedFile(candidate, mustBeExecutable))
            return QFileInfo(candidate).absoluteFilePath();
    }
    return {};
}

} // namespace

QString CallBinaryLocator::findBinary()
{
    return findBinary(QCoreApplication::applicationDirPath());
}

QString CallBinaryLocator::findBinary(const QString &executableDir)
{
    const QString name = BuildSettings::callEngineFileName();
    QStringList candidates {executableDir + u'/' + name,
                            executableDir + QStringLiteral("/data/assets/bin/") + name};
    for (const QString &dir : walkUp(executableDir, kWalkUpFolders))
        candidates << engineFolderBin(dir) + name;
    return firstTrusted(candidates, true);
}

QString CallBinaryLocator::findOpenH264Library()
{
    return findOpenH264Library(QCoreApplication::applicationDirPath());
}

QString CallBinaryLocator::findOpenH264Library(const QString &executableDir)
{
    const QString relative = codecRelativePath();
    QStringList candidates {executableDir + u'/' + BuildSettings::codecLibraryFileName(),
                            executableDir + u'/' + relative,
                            executableDir + QStringLiteral("/data/assets/bin/") + relative};
    for (const QString &dir : walkUp(executableDir, kWalkUpFolders))
        candidates << engineFolderBin(dir) + relative;
    return firstTrusted(candidates, false);
}

QStringList CallBinaryLocator::engineArguments(const QString &codecLibraryPath)
{
    if (codecLibraryPath.isEmpty())
        return {};
    return {QStringLiteral("--openh264-lib"), codecLibraryPath};
}

bool CallBinaryLocator::isTrustedFile(const QString &path, bool mustBeExecutable)
{
    struct stat info
    { };
    // stat follows links, so a link is judged by the file it names.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    if (info.st_mode & (S_IWGRP | S_IWOTH))
        return false;
    if (info.st_uid != ::getuid() && info.st_uid != 0)
        return false;
    return !mustBeExecutable || ::access(QFile::encodeName(path).constData(), X_OK) == 0;
}

QStringList CallBinaryLocator::walkUp(const QString &dir, int folders)
{
    // Near the root the root repeats; the list keeps each folder once since the result is the same.
    QStringList result;
    QDir current(QDir::cleanPath(QDir(dir).absolutePath()));
    for (int i = 0; i < folders; ++i) {
        const QString path = current.absolutePath();
        if (!result.contains(path))
            result << (path == QStringLiteral("/") ? QString() : path);
        if (!current.cdUp())
            break;
    }
    return result;
}

} // namespace vesk
