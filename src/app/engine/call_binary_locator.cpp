/*
 * Tries a fixed list of candidate paths in order and returns the first that passes the ownership
 * and permission checks, as an absolute path, or an empty string if none does. The candidates sit
 * next to the program, under its data/assets/bin folder, and in a corvanek_call_engine/bin folder
 * in each folder walkUp yields from the program's own folder upward. Each candidate file must
 * pass, and so must every folder from it up to the folder its search started from.
 */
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

// dir is empty for the root, which gives "/corvanek_call_engine/bin/" with a single slash.
QString engineFolderBin(const QString &dir)
{
    return dir + QStringLiteral("/corvanek_call_engine/bin/");
}

QString codecRelativePath()
{
    return QStringLiteral("openh264/linux_amd64/") + BuildSettings::codecLibraryFileName();
}

// A folder someone else could write to lets them swap what is inside it.
bool isTrustedFolder(const QString &path)
{
    struct stat info
    { };
    // A failed stat and a path that is not a folder both count as untrusted.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        return false;
    if (info.st_mode & (S_IWGRP | S_IWOTH))
        return false;
    return info.st_uid == ::getuid() || info.st_uid == 0;
}

// Every folder from the file's own up to `base`, the folder its search started from.
bool foldersTrusted(const QString &file, const QString &base)
{
    // An empty base stands for the root. For example, a file in /opt/app/corvanek_call_engine/bin
    // with base /opt/app checks bin, corvanek_call_engine and app, then stops. A base the walk
    // never reaches ends it at the root.
    const QString top = QDir::cleanPath(QDir(base.isEmpty() ? QStringLiteral("/") : base).absolutePath());
    QDir folder = QFileInfo(file).absoluteDir();
    for (;;) {
        const QString path = QDir::cleanPath(folder.absolutePath());
        if (!isTrustedFolder(path))
            return false;
        if (path == top || !folder.cdUp())
            return true;
    }
}

struct Candidate
{
    QString path;
    QString base;
};

QString firstTrusted(const QList<Candidate> &candidates, bool mustBeExecutable)
{
    for (const Candidate &candidate : candidates) {
        if (CallBinaryLocator::isTrustedFile(candidate.path, mustBeExecutable)
            && foldersTrusted(candidate.path, candidate.base))
            return QFileInfo(candidate.path).absoluteFilePath();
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
    // The first two candidates are the program's own folder and its data/assets/bin, both checked
    // up to the program's folder. The walked-up folders follow, each checked only up to itself.
    QList<Candidate> candidates {{executableDir + u'/' + name, executableDir},
                                 {executableDir + QStringLiteral("/data/assets/bin/") + name, executableDir}};
    for (const QString &dir : walkUp(executableDir, kWalkUpFolders))
        candidates.append({engineFolderBin(dir) + name, dir});
    return firstTrusted(candidates, true);
}

QString CallBinaryLocator::findOpenH264Library()
{
    return findOpenH264Library(QCoreApplication::applicationDirPath());
}

QString CallBinaryLocator::findOpenH264Library(const QString &executableDir)
{
    const QString relative = codecRelativePath();
    QList<Candidate> candidates {
        {executableDir + u'/' + BuildSettings::codecLibraryFileName(), executableDir},
        {executableDir + u'/' + relative, executableDir},
        {executableDir + QStringLiteral("/data/assets/bin/") + relative, executableDir}};
    for (const QString &dir : walkUp(executableDir, kWalkUpFolders))
        candidates.append({engineFolderBin(dir) + relative, dir});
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
    // access tests execute permission for the real user.
    return !mustBeExecutable || ::access(QFile::encodeName(path).constData(), X_OK) == 0;
}

QStringList CallBinaryLocator::walkUp(const QString &dir, int folders)
{
    // Near the root the root repeats; the list keeps each folder once since the result is the same.
    QStringList result;
    // For example, from /opt/app the list is /opt/app, /opt, then the root, stored as an empty
    // string.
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
