/*
 * Keeps the session as one sealed JSON object in a file, which every operation reads and rewrites
 * whole. Each public call copies the path and protector into a Location and reads through
 * readStore (unprotect, then decode). It then changes members and writes through writeStore
 * (protect, refuse a sealed-to-plain downgrade, make the folder private, write atomically). A
 * store that is unreadable or cannot be unsealed reads as empty. Refused or failed writes are
 * logged and returned as a FileWriteResult.
 */
#include "secure_session_storage.h"

#include "core/app_paths.h"
#include "core/log.h"
#include "core/services/aes_gcm_sealer.h"
#include "core/services/data_protector.h"
#include "core/services/keychain_data_protector.h"
#include "core/services/session_file_content.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

namespace vesk {

namespace {

// One per process, so the key is fetched from the secret service once, whichever window asks.
std::shared_ptr<DataProtector> userProtector()
{
    // A function-local static is built once, even if threads race, and is shared by every storage
    // made with the default constructor.
    static const std::shared_ptr<DataProtector> protector = std::make_shared<KeychainDataProtector>();
    return protector;
}

} // namespace

SecureSessionStorage::SecureSessionStorage()
    : SecureSessionStorage(defaultFilePath(), userProtector())
{ }

QString SecureSessionStorage::defaultFilePath()
{
    return AppPaths::appDataDir() + QStringLiteral("/.zorp_session.json");
}

SecureSessionStorage::SecureSessionStorage(QString filePath, std::shared_ptr<DataProtector> protector)
    : _filePath(std::move(filePath))
    , _protector(std::move(protector))
{ }

namespace {

bool isSealedOnDisk(const QString &filePath)
{
    QFile file(filePath);
    // Only a 64-byte prefix goes to isSealed. A file that cannot be opened counts as not sealed.
    return file.open(QIODevice::ReadOnly) && AesGcmSealer::isSealed(file.read(64));
}

FileWriteResult notWritten(const QString &why)
{
    logLine("SecureSessionStorage", why);
    // The reason is both logged here and returned, so every refusal in writeStore reaches the log
    // and the caller.
    return FileWriteResult::failed(0, why);
}

} // namespace

QCoro::Task<QJsonObject> SecureSessionStorage::readStore(Location location)
{
    QFile file(location.filePath);
    // A missing or unopenable file is an empty store, so the first write creates it holding only
    // the new member.
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        co_return QJsonObject();
    const QByteArray stored = file.readAll();
    file.close();
    // A nullopt from the protector, meaning the bytes could not be unsealed, also reads as empty,
    // and the next write overwrites the file.
    const std::optional<QByteArray> plain = co_await location.protector->unprotect(stored);
    if (!plain)
        co_return QJsonObject();
    co_return SessionFileContent::decode(*plain);
}

QCoro::Task<FileWriteResult> SecureSessionStorage::writeStore(Location location, QJsonObject store)
{
    const std::optional<QByteArray> sealed
        = co_await location.protector->protect(QJsonDocument(store).toJson(QJsonDocument::Compact));
    if (!sealed)
        co_return notWritten(QStringLiteral("the session could not be sealed; nothing written"));
    // Unsealed output may replace an unsealed or absent file. Over a sealed file it is refused and
    // the old file stays.
    if (!AesGcmSealer::isSealed(*sealed) && isSealedOnDisk(location.filePath)) {
        // The secret service did not answer this time; a session stored sealed is never downgraded.
        co_return notWritten(
            QStringLiteral("the session is stored sealed and cannot be sealed now; nothing written"));
    }
    if (!AppPaths::ensurePrivateDir(QFileInfo(location.filePath).absolutePath()))
        co_return notWritten(QStringLiteral("the session folder cannot be made private"));
    // The file is reached only after every check has passed, so a refused write leaves the
    // previous contents in place.
    const FileWriteResult result = writeFileAtomically(location.filePath, *sealed);
    if (!result.ok()) {
        logLine("SecureSessionStorage",
                QStringLiteral("cannot write %1: %2").arg(location.filePath, result.reason()));
    }
    co_return result;
}

QCoro::Task<std::optional<QString>> SecureSessionStorage::read(QString key) const
{
    const QJsonObject store = co_await readStore(location());
    const QJsonValue value = store.value(key);
    if (!value.isString())
        co_return std::nullopt;
    co_return value.toString();
}

QCoro::Task<FileWriteResult> SecureSessionStorage::write(QString key, QString value) const
{
    const Location where = location();
    // The whole store is read first so other members survive. `where` keeps the read and the write
    // on the same file and protector.
    QJsonObject store = co_await readStore(where);
    store.insert(key, value);
    co_return co_await writeStore(where, store);
}

QCoro::Task<FileWriteResult> SecureSessionStorage::remove(QString key) const
{
    const Location where = location();
    QJsonObject store = co_await readStore(where);
    // An absent or null key counts as written without touching the file, so removing a key twice
    // succeeds.
    if (!store.contains(key) || store.value(key).isNull())
        co_return FileWriteResult::written();
    store.remove(key);
    co_return co_await writeStore(where, store);
}

QCoro::Task<FileWriteResult> SecureSessionStorage::replaceSession(QHash<QString, QString> values) const
{
    const Location where = location();
    QJsonObject store = co_await readStore(where);
    // Only session keys change. For example, values holding just kAuthToken set the token and
    // remove the other eight keys, while non-session members stay.
    for (const QString &key : sessionKeys()) {
        if (values.contains(key))
            store.insert(key, values.value(key));
        else
            store.remove(key);
    }
    co_return co_await writeStore(where, store);
}

QCoro::Task<FileWriteResult> SecureSessionStorage::clearSession() const
{
    // An empty map removes every session key in a single write.
    co_return co_await replaceSession({});
}

} // namespace vesk
