#include "preferences_store.h"

#include "log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>

namespace vesk {

std::unique_ptr<PreferencesStore> PreferencesStore::open(const QString &filePath)
{
    std::unique_ptr<PreferencesStore> store(new PreferencesStore(filePath));
    QFile file(filePath);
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
        QFile::remove(filePath + QStringLiteral(".damaged"));
        QFile::copy(filePath, filePath + QStringLiteral(".damaged"));
        return store;
    }
    store->_values = document.object();
    return store;
}

std::unique_ptr<PreferencesStore> PreferencesStore::inMemory()
{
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
    return v.isDouble() ? v.toInteger(fallback) : fallback;
}

bool PreferencesStore::setValue(const QString &key, const QJsonValue &value)
{
    if (_values.value(key) == value && _values.contains(key))
        return true;
    _values.insert(key, value);
    const bool saved = save();
    Q_EMIT valueChanged(key);
    return saved;
}

bool PreferencesStore::remove(const QString &key)
{
    if (!_values.contains(key))
        return true;
    _values.remove(key);
    const bool saved = save();
    Q_EMIT valueChanged(key);
    return saved;
}

bool PreferencesStore::save() const
{
    if (_filePath.isEmpty())
        return true;
    if (_unreadable)
        return false;
    QDir().mkpath(QFileInfo(_filePath).absolutePath());
    QSaveFile file(_filePath);
    if (!file.open(QIODevice::WriteOnly)) {
        logLine("PreferencesStore", QStringLiteral("cannot write %1: %2").arg(_filePath, file.errorString()));
        return false;
    }
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(QJsonDocument(_values).toJson(QJsonDocument::Compact));
    if (!file.commit()) {
        logLine("PreferencesStore", QStringLiteral("cannot write %1: %2").arg(_filePath, file.errorString()));
        return false;
    }
    return true;
}

} // namespace vesk
