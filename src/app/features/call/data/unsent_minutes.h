#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace vesk {

// Huddle recordings the meeting-minutes service has not taken yet, kept in the app's data folder (not
// the temporary one, which can be emptied) beside what their upload names, until it accepts them.
class UnsentMinutes
{
public:
    struct Entry
    {
        QString audioPath;
        // The chat identity the recording was made under: only that user's session sends it.
        QString user;
        QString channelId;
        std::optional<QString> scope;
        // The JSON array of the upload's "participants" field, as text.
        QString participants;
        qint64 seconds = 0;
    };

    // The app's data folder when `folder` is empty.
    explicit UnsentMinutes(QString folder = {});

    // Moves the finished recording in with its fields; the kept entry, or nothing (logged) when it
    // cannot be kept, and the file then stays where it was.
    std::optional<Entry> keep(const QString &finishedPath, Entry fields) const;
    // The kept recordings of `user`, oldest first; an unreadable description is logged and skipped.
    QList<Entry> of(const QString &user) const;
    // The service took it: the file and its description go.
    void remove(const Entry &entry) const;

private:
    QString folder() const;

    QString _folder;
};

} // namespace vesk
