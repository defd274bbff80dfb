/*
 * Reads file-manager drags: a quick check for any local address, the readable files a drop names
 * as absolute paths, and the answer that takes a drop as a copy.
 */
#include "dropped_files.h"

#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>
#include <algorithm>

namespace vesk::droppedFiles {

bool namesLocalFiles(const QMimeData *mime)
{
    // Null data, or data without addresses, names nothing.
    if (!mime || !mime->hasUrls())
        return false;
    const QList<QUrl> urls = mime->urls();
    return std::any_of(urls.cbegin(), urls.cend(), [](const QUrl &url) { return url.isLocalFile(); });
}

QStringList of(const QMimeData *mime)
{
    if (!mime || !mime->hasUrls())
        return {};
    return of(mime->urls());
}

QStringList of(const QList<QUrl> &urls)
{
    QStringList files;
    for (const QUrl &url : urls) {
        if (!url.isLocalFile())
            continue;
        // Folders are not sent.
        const QFileInfo info(url.toLocalFile());
        // Unreadable files are left out silently rather than failing the whole list.
        if (info.isFile() && info.isReadable())
            files << info.absoluteFilePath();
    }
    return files;
}

bool takeAsCopy(QDropEvent *event)
{
    // The event is ignored, so the source sees the drop refused.
    if (!(event->possibleActions() & Qt::CopyAction)) {
        event->ignore();
        return false;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    return true;
}

} // namespace vesk::droppedFiles
