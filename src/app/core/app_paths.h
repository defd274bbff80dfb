#pragma once

#include <QString>

namespace vesk {

// Where the client keeps its files. Every folder is created on first use, private to the user (0700).
class AppPaths
{
public:
    // Application data: the session file, the preferences store, logs/.
    static QString appDataDir();
    static QString logsDir();
    static QString preferencesFile();
    // A per-user private temporary folder for media and downloads, and inside it the one folder every
    // recorder of the client writes to (voice clips, huddle recordings, device tests).
    static QString tempDir();
    static QString recordingsDir();

    // True when `path` names a file inside the recordings folder (after resolving "..", links).
    static bool isInRecordingsDir(const QString &path);

    // A file name made from outside input: its last path segment reduced to [A-Za-z0-9._-], no leading
    // dot, at most 100 characters; a hash of the input when nothing usable is left.
    static QString safeFileName(const QString &outsideName);
    // The extension a voice clip is stored under: what follows the last "." of the file's own name
    // (never of a folder above it), made safe; "m4a" when the name has none.
    static QString clipExtension(const QString &path);

    // Creates `path` (and its parents) with mode 0700; false when it cannot be made private.
    static bool ensurePrivateDir(const QString &path);
};

} // namespace vesk
