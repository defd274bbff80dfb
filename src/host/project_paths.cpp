/*
 * Works out the data paths beside the executable and turns Qt's argument list into UTF-8 strings
 * for the app module.
 */
#include "project_paths.h"

#include "wide_to_utf8.h"

#include <QDir>

namespace vesk::host {

ProjectPaths resolveProjectPaths(const QString &executableDir)
{
    const QString data = QDir(executableDir).filePath(QStringLiteral("data"));
    // For an executable directory "/opt/v", this gives "/opt/v/data", "/opt/v/data/assets" and
    // "/opt/v/data/libapp.so".
    return {data, data + QStringLiteral("/assets"), data + QStringLiteral("/libapp.so")};
}

std::vector<std::string> collectEntryArguments(const QStringList &arguments)
{
    std::vector<std::string> result;
    // Starts at index 1 to skip the program path; an argument that wideToUtf8 rejects becomes an
    // empty string.
    for (qsizetype i = 1; i < arguments.size(); ++i)
        result.push_back(wideToUtf8(reinterpret_cast<const char16_t *>(arguments[i].utf16())));
    return result;
}

} // namespace vesk::host
