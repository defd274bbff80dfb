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

// A field of /proc/self/status ("VmRSS:", "VmHWM:"), in bytes; -1 when it cannot be read.
inline qint64 processStatusBytes(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return -1;
}

// Resident memory in MB. malloc_trim(0) first hands freed heap pages back to the system (unless `trim`
// is false), so memory the client gave back is not counted as kept because the allocator still holds it.
inline double residentMb(bool trim = true)
{
    if (trim)
        malloc_trim(0);
    const qint64 bytes = processStatusBytes("VmRSS:");
    return bytes < 0 ? 0 : double(bytes) / (1024.0 * 1024.0);
}
