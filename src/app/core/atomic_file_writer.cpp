/*
 * Replaces a file through a hidden temporary sibling made by mkstemp, checking each POSIX call and
 * keeping only the first error in a FileWriteResult. commit syncs, closes and renames; discard
 * removes whatever is left, and the destructor calls it, so an abandoned writer leaves the target
 * untouched. writeFileAtomically is the one-call form, and the result turns ENOSPC and EDQUOT into
 * the disk-full message.
 */
#include "atomic_file_writer.h"

#include "disk_full.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vesk {

bool FileWriteResult::diskFull() const
{
    return _errorCode == ENOSPC || _errorCode == EDQUOT;
}

QString FileWriteResult::userMessage(const QString &text) const
{
    if (!diskFull() || text.isEmpty())
        return text;
    // The first letter is lower-cased so the text reads on after the prefix, e.g. "Could not save"
    // becomes "could not save".
    return diskFullText(text.front().toLower() + text.mid(1));
}

AtomicFileWriter::AtomicFileWriter(QString targetPath, int mode)
    : _targetPath(std::move(targetPath))
{
    // Same folder as the target, so the final rename never crosses file systems.
    const QFileInfo target(_targetPath);
    // e.g. "/d/prefs.json" becomes "/d/.prefs.json.XXXXXX"; mkstemp rewrites the Xs in place, so
    // _tempPath then names the real file.
    _tempPath = QFile::encodeName(target.absolutePath() + QStringLiteral("/.") + target.fileName()
                                  + QStringLiteral(".XXXXXX"));
    _fd = ::mkstemp(_tempPath.data());
    if (_fd < 0) {
        fail(errno);
        // Cleared so that discard never unlinks a path that was never created.
        _tempPath.clear();
        return;
    }
    // The requested mode is set before any content is written; a failure here is recorded and
    // stops every later step.
    if (::fchmod(_fd, mode_t(mode)) != 0)
        fail(errno);
}

AtomicFileWriter::~AtomicFileWriter()
{
    discard();
}

bool AtomicFileWriter::write(const QByteArray &bytes)
{
    const char *next = bytes.constData();
    qsizetype left = bytes.size();
    while (_result.ok() && left > 0) {
        // write may take fewer bytes than asked, so the loop advances by what was taken; a return
        // of zero counts as EIO so the loop cannot spin.
        const ssize_t done = ::write(_fd, next, size_t(left));
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0) {
            fail(done < 0 ? errno : EIO);
            break;
        }
        next += done;
        left -= done;
    }
    return _result.ok();
}

FileWriteResult AtomicFileWriter::commit()
{
    if (_result.ok() && ::fsync(_fd) != 0)
        fail(errno);
    if (_result.ok()) {
        const int fd = _fd;
        // _fd is cleared before close so that discard never closes it a second time, even when
        // close fails.
        _fd = -1;
        if (::close(fd) != 0)
            fail(errno);
    }
    if (_result.ok() && ::rename(_tempPath.constData(), QFile::encodeName(_targetPath).constData()) != 0)
        fail(errno);
    // Clearing the path after a successful rename keeps discard from unlinking the file now at the
    // target.
    if (_result.ok())
        _tempPath.clear();
    discard();
    return _result;
}

void AtomicFileWriter::fail(int errorCode)
{
    // Only the first failure is kept; errors that follow from it never replace it.
    if (_result.ok())
        _result = FileWriteResult::failed(errorCode, QString::fromLocal8Bit(std::strerror(errorCode)));
}

void AtomicFileWriter::discard()
{
    if (_fd >= 0) {
        ::close(_fd);
        _fd = -1;
    }
    if (!_tempPath.isEmpty()) {
        ::unlink(_tempPath.constData());
        _tempPath.clear();
    }
}

FileWriteResult writeFileAtomically(const QString &targetPath, const QByteArray &content, int mode)
{
    AtomicFileWriter writer(targetPath, mode);
    writer.write(content);
    return writer.commit();
}

} // namespace vesk
