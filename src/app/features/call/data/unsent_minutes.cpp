/*
 * Keeps finished huddle recordings in a private folder, each WAV beside a JSON description with
 * the same base name that holds its upload fields. keep writes the description first and then
 * moves the audio in. of lists the folder's WAVs by name and reads each description, skipping
 * those whose user does not match. remove deletes both files. The folder is worked out again on
 * every call.
 */
#include "unsent_minutes.h"

#include "core/app_paths.h"
#include "core/atomic_file_writer.h"
#include "core/log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace vesk {

namespace {

const char *const kUnsentLog = "MeetingMinutes";

QString descriptionOf(const QString &audioPath)
{
    // Swaps the suffix for "json": "/k/huddle_170.wav" loses "wav" and becomes
    // "/k/huddle_170.json". A path with no suffix gets "json" appended straight after its name,
    // with no dot.
    return audioPath.chopped(QFileInfo(audioPath).suffix().size()) + QStringLiteral("json");
}

QString normalised(const QString &user)
{
    // Users are compared without outer spaces or case, so a stored user that differs only in those
    // still matches.
    return user.trimmed().toLower();
}

} // namespace

UnsentMinutes::UnsentMinutes(QString folder)
    : _folder(std::move(folder))
{ }

QString UnsentMinutes::folder() const
{
    // An empty folder given to the constructor means "unsent_minutes" under the app data folder.
    // The path goes through AppPaths::ensurePrivateDir on each call, not once at construction.
    const QString dir
        = _folder.isEmpty() ? AppPaths::appDataDir() + QStringLiteral("/unsent_minutes") : _folder;
    AppPaths::ensurePrivateDir(dir);
    return dir;
}

std::optional<UnsentMinutes::Entry> UnsentMinutes::keep(const QString &finishedPath, Entry fields) const
{
    // The kept file keeps its own name inside the folder, and the returned entry carries this new
    // path instead of finishedPath.
    fields.audioPath = folder() + QLatin1Char('/') + QFileInfo(finishedPath).fileName();
    QJsonObject description {{QStringLiteral("user"), fields.user},
                             {QStringLiteral("channel_id"), fields.channelId},
                             {QStringLiteral("participants"), fields.participants},
                             {QStringLiteral("duration"), fields.seconds}};
    // "scope" is written only when set, and of reads it back only when it is a string.
    if (fields.scope)
        description.insert(QStringLiteral("scope"), *fields.scope);
    // The description first: a kept file without one could never be sent again.
    const FileWriteResult written
        = writeFileAtomically(descriptionOf(fields.audioPath), QJsonDocument(description).toJson());
    if (!written.ok()) {
        logLine(kUnsentLog,
                QStringLiteral("❌ Could not keep the recording for a later upload: ") + written.reason());
        return std::nullopt;
    }
    // QFile::rename does not overwrite, so a kept file with the same name also makes it fail. The
    // description just written is then removed so it cannot describe a missing recording, and the
    // audio stays at finishedPath.
    if (!QFile::rename(finishedPath, fields.audioPath)) {
        logLine(kUnsentLog,
                QStringLiteral("❌ Could not keep the recording for a later upload: ") + fields.audioPath);
        QFile::remove(descriptionOf(fields.audioPath));
        return std::nullopt;
    }
    return fields;
}

QList<UnsentMinutes::Entry> UnsentMinutes::of(const QString &user) const
{
    QList<Entry> entries;
    const QDir dir(folder());
    // Sorted by file name. This puts the recorder's huddle_<epoch ms> names in time order as long
    // as their numbers have the same count of digits.
    for (const QString &name : dir.entryList({QStringLiteral("*.wav")}, QDir::Files, QDir::Name)) {
        const QString audioPath = dir.filePath(name);
        QFile file(descriptionOf(audioPath));
        QJsonParseError error {};
        // A description that cannot be opened or parsed gives a null document, which fails the
        // isObject check below like any other malformed one.
        const QJsonDocument document = file.open(QIODevice::ReadOnly)
            ? QJsonDocument::fromJson(file.readAll(), &error)
            : QJsonDocument();
        const QJsonObject description = document.object();
        // Only user and channel_id are required. A missing participants reads as empty text, and a
        // missing or non-integer duration reads as 0.
        if (!document.isObject() || !description.value(QLatin1String("user")).isString()
            || !description.value(QLatin1String("channel_id")).isString()) {
            logLine(kUnsentLog,
                    QStringLiteral("⚠️ Kept recording without a readable description, left as it is: ")
                        + audioPath);
            continue;
        }
        // Another user's recordings are skipped without a log, so they stay on disk for that
        // user's session.
        if (normalised(description.value(QLatin1String("user")).toString()) != normalised(user))
            continue;
        // Filled in Entry's field order: audio path, user, channel, scope (set just below),
        // participants, seconds.
        Entry entry {audioPath,
                     description.value(QLatin1String("user")).toString(),
                     description.value(QLatin1String("channel_id")).toString(),
                     std::nullopt,
                     description.value(QLatin1String("participants")).toString(),
                     description.value(QLatin1String("duration")).toInteger()};
        if (description.value(QLatin1String("scope")).isString())
            entry.scope = description.value(QLatin1String("scope")).toString();
        entries.append(entry);
    }
    return entries;
}

void UnsentMinutes::remove(const Entry &entry) const
{
    // Neither result is checked, so remove behaves the same whether or not the files still
    // existed.
    QFile::remove(descriptionOf(entry.audioPath));
    QFile::remove(entry.audioPath);
}

} // namespace vesk
