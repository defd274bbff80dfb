#pragma once

#include <QString>
#include <QStringList>

namespace vesk {

// Finds the call engine and the codec library it can load. Only folders relative to the installed
// program are searched (never the working directory), and nothing is cached: every search tests the
// disk again.
class CallBinaryLocator
{
public:
    // `executableDir` is the folder of the running program; the defaults use the application's.
    static QString findBinary();
    static QString findBinary(const QString &executableDir);
    static QString findOpenH264Library();
    static QString findOpenH264Library(const QString &executableDir);

    // The arguments the engine is started with: the codec library when there is one, else none.
    static QStringList engineArguments(const QString &codecLibraryPath);

    // A file we may hand to the engine or start: a regular file owned by us or root that neither the
    // group nor others can write; an engine must also be executable.
    static bool isTrustedFile(const QString &path, bool mustBeExecutable);

private:
    static QStringList walkUp(const QString &dir, int folders);
};

} // namespace vesk
