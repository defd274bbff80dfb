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
        return QStringLiteral("Sem espaço em disco: ") + what;
    return QStringLiteral("Não foi possível gravar no disco: ") + what;
}

} // namespace vesk
