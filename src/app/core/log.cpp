/*
 * Writes one diagnostic line through Qt's info-level message stream.
 */
#include "log.h"

#include <QDebug>

namespace vesk {

void logLine(const char *className, const QString &text)
{
    // noquote keeps the text free of added quotes, and nospace stops spaces between the pieces.
    qInfo().noquote().nospace() << ">>> [" << className << "] " << text;
}

} // namespace vesk
