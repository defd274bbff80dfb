#pragma once

#include "core/atomic_file_writer.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QString>
#include <memory>

namespace vesk {

// The user's choices: one JSON object file in the application-data folder, keys kept verbatim, read
// once at start and written atomically (mode 0600) on every change. The in-memory variant serves
// tests and keeps the same behaviour without a file.
class PreferencesStore : public QObject
{
    Q_OBJECT

public:
    static std::unique_ptr<PreferencesStore> open(const QString &filePath);
    static std::unique_ptr<PreferencesStore> inMemory();

    bool contains(const QString &key) const { return _values.contains(key); }
    QJsonValue value(const QString &key) const { return _values.value(key); }
    QString stringValue(const QString &key, const QString &fallback = {}) const;
    bool boolValue(const QString &key, bool fallback = false) const;
    qint64 intValue(const QString &key, qint64 fallback = 0) const;
    QStringList keys() const { return _values.keys(); }

    // Each returns false when the file could not be written; the value is then still held in memory.
    bool setValue(const QString &key, const QJsonValue &value);
    bool remove(const QString &key);

    const QString &filePath() const { return _filePath; }

Q_SIGNALS:
    void valueChanged(const QString &key);
    // The file could not be written, emitted once until a later write succeeds again.
    void writeFailed(const FileWriteResult &result);

private:
    explicit PreferencesStore(QString filePath)
        : _filePath(std::move(filePath))
    { }
    bool save();
    FileWriteResult write() const;

    QString _filePath;
    QJsonObject _values;
    // The file exists but could not be read: it is never overwritten.
    bool _unreadable = false;
    bool _failing = false;
};

} // namespace vesk
