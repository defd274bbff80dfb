#pragma once

#include "core/atomic_file_writer.h"
#include "core/services/user_session_entity.h"

#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace vesk {

class DataProtector;

// The session file `.zorp_session.json`: one JSON object of texts (token and the user's identity),
// sealed by a DataProtector, written atomically with mode 0600 in the 0700 application-data folder.
// Every operation works on the file itself, with no copy kept in memory, so windows that only read
// always see what the main window wrote last. A file that cannot be read, unsealed or decoded as a
// JSON object reads as an empty store; the next write replaces it.
class SecureSessionStorage
{
public:
    static const QString kUserId;
    static const QString kUserEmail;
    static const QString kUserName;
    static const QString kAuthToken;
    static const QString kUserRole;
    static const QString kCompanyName;
    static const QString kCorporationId;
    static const QString kPersonId;
    static const QString kAvatarUrl;
    // The nine keys of a signed-in session.
    static const QStringList &sessionKeys();
    // The session-file members of `session`: every present field under its key, an empty corporation
    // id or photo URL left out. Fields left out are removed from the file at sign-in.
    static QHash<QString, QString> storedValues(const UserSessionEntity &session);

    // The user's session file, sealed with the desktop's secret service.
    SecureSessionStorage();
    // Where the user's session file lives.
    static QString defaultFilePath();
    SecureSessionStorage(QString filePath, std::shared_ptr<DataProtector> protector);

    const QString &filePath() const { return _filePath; }

    // The text stored under `key`; nothing when it is missing, not a text, or the store is unreadable.
    QCoro::Task<std::optional<QString>> read(QString key) const;
    // Reads the whole store, sets the member and writes it back; a failure keeps the file as it was.
    QCoro::Task<FileWriteResult> write(QString key, QString value) const;
    // Removes the member, writing the file only when it was there.
    QCoro::Task<FileWriteResult> remove(QString key) const;
    // A sign-in's session: the nine session keys become exactly `values` (a key not given is removed,
    // so nothing of an earlier account survives), other members are kept. One write.
    QCoro::Task<FileWriteResult> replaceSession(QHash<QString, QString> values) const;
    // Sign-out: every session key removed.
    QCoro::Task<FileWriteResult> clearSession() const;

private:
    struct Location
    {
        QString filePath;
        std::shared_ptr<DataProtector> protector;
    };
    // Both run on copies of the location, so an operation survives the storage object that began it.
    static QCoro::Task<QJsonObject> readStore(Location location);
    static QCoro::Task<FileWriteResult> writeStore(Location location, QJsonObject store);
    Location location() const { return {_filePath, _protector}; }

    QString _filePath;
    std::shared_ptr<DataProtector> _protector;
};

} // namespace vesk
