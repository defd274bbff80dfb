#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <malloc.h>
#include <stdexcept>

// What the benchmarks that drive the signed-in window share: a step that did not show what it drove
// ends the run, and the resident memory they print.

// A step that did not show what it drove ends the run.
struct NotShown : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

inline void require(bool shown, const QString &what)
{
    if (!shown)
        throw NotShown(what.toStdString());
}

// Resident memory in MB. malloc_trim(0) first hands freed heap pages back to the system (unless `trim`
// is false), so memory the client gave back is not counted as kept because the allocator still holds it.
inline double residentMb(bool trim = true)
{
    if (trim)
        malloc_trim(0);
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}
