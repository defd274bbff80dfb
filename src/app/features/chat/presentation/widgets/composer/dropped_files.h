#pragma once

#include <QList>
#include <QStringList>

class QDropEvent;
class QMimeData;
class QUrl;

namespace vesk::droppedFiles {

// Whether `mime` is a list of addresses naming at least one local file or folder: a file manager's
// drag or copy, never text to type.
bool namesLocalFiles(const QMimeData *mime);

// The readable files `urls` (or `mime`) name, folders and remote addresses left out.
QStringList of(const QList<QUrl> &urls);
QStringList of(const QMimeData *mime);

// Answers the drag or drop of `event` as a copy, so that the program the files come from keeps them
// (a move would tell a file manager to delete them); a drag that offers no copy is refused. Whether it
// was taken.
bool takeAsCopy(QDropEvent *event);

} // namespace vesk::droppedFiles
