/*
 * Resolves the client's folders from Qt's standard locations and keeps each one private to the
 * current user: a folder is created with its parents, accepted only when it is a real directory
 * (not a link) owned by this uid, and only then set to owner-only permissions. The temporary
 * folder is remembered across calls and rechecked on each read, and the recordings folder lives
 * inside it. safeFileName and clipExtension turn names from outside into names fit to place in
 * these folders.
 */
#include "app_paths.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <sys/stat.h>
#include <unistd.h>

namespace vesk {

namespace {

constexpr QFileDevice::Permissions kOwnerOnly
    = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

// A folder another user made (or a link planted) at our fixed name is not ours to write into.
bool isOwnPlainDir(const QString &path)
{
    struct stat info
    { };
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode)
        && info.st_uid == ::getuid();
}

} // namespace

bool AppPaths::ensurePrivateDir(const QString &path)
{
    // mkpath also succeeds on a path that already exists, so the ownership check is what rejects a
    // folder someone else made; permissions are tightened only once the folder is known to be
    // ours.
    if (!QDir().mkpath(path) || !isOwnPlainDir(path))
        return false;
    return QFile::setPermissions(path, kOwnerOnly);
}

QString AppPaths::appDataDir()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    ensurePrivateDir(dir);
    return dir;
}

QString AppPaths::logsDir()
{
    const QString dir = appDataDir() + QStringLiteral("/logs");
    ensurePrivateDir(dir);
    return dir;
}

QString AppPaths::preferencesFile()
{
    return appDataDir() + QStringLiteral("/preferences.json");
}

QString AppPaths::tempDir()
{
    // Remembered across calls; the lstat check on every read means a folder removed or replaced
    // since then is set up again.
    static QString dir;
    if (!dir.isEmpty() && isOwnPlainDir(dir))
        return dir;
    // The numeric uid is appended, so each user gets a fixed name of their own, e.g. uid 1000 ends
    // in "-1000".
    dir = QDir::tempPath() + QStringLiteral("/vesk-%1").arg(::getuid());
    if (!ensurePrivateDir(dir)) {
        // The shared name is taken by someone else: fall back to a fresh unique folder.
        QByteArray pattern = QFile::encodeName(QDir::tempPath() + QStringLiteral("/vesk-XXXXXX"));
        // mkdtemp fills in the Xs in place and creates the folder with mode 0700; on failure the
        // result is empty, and the next call tries again because an empty cached path is not
        // reused.
        dir = ::mkdtemp(pattern.data()) ? QFile::decodeName(pattern) : QString();
    }
    return dir;
}

QString AppPaths::recordingsDir()
{
    const QString dir = tempDir() + QStringLiteral("/recordings");
    ensurePrivateDir(dir);
    return dir;
}

bool AppPaths::isInRecordingsDir(const QString &path)
{
    // canonicalFilePath is empty for a path that does not exist, and an empty root makes the final
    // check fail.
    const QString root = QFileInfo(recordingsDir()).canonicalFilePath();
    const QFileInfo info(path);
    QString file = info.canonicalFilePath();
    // A file not written yet: its folder must resolve inside, and its name must be a plain name.
    if (file.isEmpty() && !info.exists() && !info.isSymLink() && info.fileName() != QLatin1String("..")
        && info.fileName() != QLatin1String(".") && !info.fileName().isEmpty()) {
        // Only the folder is resolved, so links and ".." in it are followed, while the name itself
        // has already been required not to be "." or "..".
        const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
        if (!folder.isEmpty())
            file = folder + QLatin1Char('/') + info.fileName();
    }
    // The trailing slash keeps a sibling such as "recordings2" from matching and keeps the root
    // itself from counting as inside.
    return !root.isEmpty() && !file.isEmpty() && file.startsWith(root + QLatin1Char('/'));
}

QString AppPaths::clipExtension(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    // Only the file's own name is searched, e.g. "/tmp/a.b/clip" has no dot in "clip" and so gets
    // "m4a".
    if (!name.contains(QLatin1Char('.')))
        return QStringLiteral("m4a");
    // The text after the last dot, with its case kept: "a.tar.GZ" gives "GZ"; a name ending in "."
    // gives an empty segment, which safeFileName turns into a hash.
    return safeFileName(name.section(QLatin1Char('.'), -1));
}

QString AppPaths::safeFileName(const QString &outsideName)
{
    // Both separators are cut, so "..\x/../run.sh" keeps only "run.sh".
    QString name = outsideName.section(QLatin1Char('/'), -1).section(QLatin1Char('\\'), -1);
    for (QChar &c : name) {
        const bool ok = (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.')
            || c == QLatin1Char('-') || c == QLatin1Char('_');
        if (!ok)
            c = QLatin1Char('_');
    }
    // Stripped after the replacement, so "..hidden" becomes "hidden" and no hidden file or
    // "."/".." name can result.
    while (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    name.truncate(100);
    // A name of underscores alone kept nothing of the input, e.g. two non-ASCII characters become
    // "__"; it is replaced by the first 32 hex digits of the input's SHA-256.
    if (name.isEmpty() || name.count(QLatin1Char('_')) == name.size())
        return QString::fromLatin1(
            QCryptographicHash::hash(outsideName.toUtf8(), QCryptographicHash::Sha256).toHex().left(32));
    return name;
}

} // namespace vesk
