#pragma once

#include <QString>

class QFileDevice;

namespace vesk {

// Whether the last failed write of `file` found the disk out of room.
bool ranOutOfSpace(const QFileDevice &file);

// What the user reads when something could not be written to disk: `what` after "Sem espaço em disco: "
// when the disk is full, after "Não foi possível gravar no disco: " for any other failure.
QString diskWriteFailureText(bool outOfSpace, const QString &what);
// `what` after "Sem espaço em disco: ".
QString diskFullText(const QString &what);

} // namespace vesk
