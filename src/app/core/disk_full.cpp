#include "disk_full.h"

#include <QFileDevice>

namespace vesk {

bool ranOutOfSpace(const QFileDevice &file)
{
    // Qt reports ENOSPC, and only it, as a resource error of a write.
    return file.error() == QFileDevice::ResourceError;
}

QString diskWriteFailureText(bool outOfSpace, const QString &what)
{
    if (outOfSpace)
        return diskFullText(what);
    return QStringLiteral("Não foi possível gravar no disco: ") + what;
}

QString diskFullText(const QString &what)
{
    return QStringLiteral("Sem espaço em disco: ") + what;
}

} // namespace vesk
