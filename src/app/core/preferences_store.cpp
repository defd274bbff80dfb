/*
 * Keeps preferences as a QJsonObject in memory and writes the whole object back after each change.
 * open loads the file once and picks a state: a missing file gives an empty store, an unreadable
 * one gives a store whose saves always fail, and a damaged one gives an empty store after the file
 * is copied aside. setValue and remove update memory first, then call save, then emit
 * valueChanged. save skips stores with no path and reports a failing write through writeFailed
 * only when saving starts to fail.
 */
#include "preferences_store.h"

#include "log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

namespace vesk {

std::unique_ptr<PreferencesStore> PreferencesStore::open(const QString &filePath)
{
    std::unique_ptr<PreferencesStore> store(new PreferencesStore(filePath));
    QFile file(filePath);
    // No file yet: the first successful save creates it.
    if (!file.exists())
        return store;
    if (!file.open(QIODevice::ReadOnly)) {
        // What the file holds is unknown, so this run must not replace it: changes stay in memory.
        logLine("PreferencesStore",
                QStringLiteral("cannot read %1: %2; changes will not be saved this run")
                    .arg(filePath, file.errorString()));
        store->_unreadable = true;
        return store;
    }
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (!document.isObject()) {
        // Start empty but keep the damaged file aside rather than losing it at the next write.
        logLine("PreferencesStore",
                QStringLiteral("%1 is not a JSON object (%2); starting empty")
                    .arg(filePath, error.errorString()));
        // QFile::copy does not overwrite an existing target, so the older copy is removed first.
        QFile::remove(filePath + QStringLiteral(".damaged"));
        QFile::copy(filePath, filePath + QStringLiteral(".damaged"));
        return store;
    }
    store->_values = document.object();
    return store;
}

std::unique_ptr<PreferencesStore> PreferencesStore::inMemory()
{
    // An empty path makes every save succeed without touching disk.
    return std::unique_ptr<PreferencesStore>(new PreferencesStore(QString()));
}

QString PreferencesStore::stringValue(const QString &key, const QString &fallback) const
{
    const QJsonValue v = _values.value(key);
    return v.isString() ? v.toString() : fallback;
}

bool PreferencesStore::boolValue(const QString &key, bool fallback) const
{
    const QJsonValue v = _values.value(key);
    return v.isBool() ? v.toBool() : fallback;
}

qint64 PreferencesStore::intValue(const QString &key, qint64 fallback) const
{
    const QJsonValue v = _values.value(key);
    // toInteger gives the fallback for a number that is not whole, so 2.5 reads as the fallback.
    return v.isDouble() ? v.toInteger(fallback) : fallback;
}

bool PreferencesStore::setValue(const QString &key, const QJsonValue &value)
{
    // After a failed save the file is behind memory: the same value is written again.
    if (_values.value(key) == value && _values.contains(key) && !_failing)
        return true;
    _values.insert(key, value);
    const bool saved = save();
    // Emitted whether or not the save worked, since memory already holds the change.
    Q_EMIT valueChanged(key);
    return saved;
}

bool PreferencesStore::remove(const QString &key)
{
    // Removing a missing key is a no-op unless the file is known to be behind memory.
    if (!_values.contains(key) && !_failing)
        return true;
    _values.remove(key);
    const bool saved = save();
    Q_EMIT valueChanged(key);
    return saved;
}

bool PreferencesStore::save()
{
    if (_filePath.isEmpty())
        return true;
    // A file that could not be read is never replaced, so this store reports every save as failed.
    if (_unreadable)
        return false;
    const FileWriteResult result = write();
    if (result.ok()) {
        _failing = false;
        return true;
    }
    logLine("PreferencesStore", QStringLiteral("cannot write %1: %2").arg(_filePath, result.reason()));
    // writeFailed fires only on the first failure after a success; later failures are only logged.
    if (!_failing) {
        _failing = true;
        Q_EMIT writeFailed(result);
    }
    return false;
}

FileWriteResult PreferencesStore::write() const
{
    // Parent folders are created first, since the application-data folder may not exist yet.
    if (!QDir().mkpath(QFileInfo(_filePath).absolutePath()))
        return FileWriteResult::failed(0, QStringLiteral("the folder cannot be created"));
    return writeFileAtomically(_filePath, QJsonDocument(_values).toJson(QJsonDocument::Compact));
}

} // namespace vesk
