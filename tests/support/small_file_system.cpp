#include "support/small_file_system.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <csignal>
#include <sched.h>
#include <sys/mount.h>

namespace vesk::testsupport {

namespace {

// Once per process: a private copy of the mount table for the calling (GUI) thread, where the product
// does its file work, so a mount never reaches the machine's own table.
bool ownMountNamespace()
{
    static const bool own
        = unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    return own;
}

} // namespace

SmallFileSystem::SmallFileSystem(qint64 capacity)
    : _capacity(capacity)
{
    if (!_dir.isValid() || !ownMountNamespace())
        return;
    const QByteArray options = "size=" + QByteArray::number(capacity) + ",mode=0700";
    _mounted = mount("tmpfs", _dir.path().toLocal8Bit().constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                     options.constData())
        == 0;
}

SmallFileSystem::~SmallFileSystem()
{
    unlimitWrites();
    if (_mounted)
        umount2(_dir.path().toLocal8Bit().constData(), MNT_DETACH);
}

bool SmallFileSystem::limitWrites()
{
    return _mounted || limitFileSize(_capacity);
}

bool SmallFileSystem::fill()
{
    if (!_mounted)
        return limitFileSize(0);
    QFile filler(QDir(path()).filePath(QStringLiteral(".filler")));
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return false;
    const QByteArray block(4096, 'f');
    while (filler.write(block) == block.size()) { }
    // Smaller than a page: whatever is left of the last one.
    while (filler.write(block.left(1)) == 1) { }
    return true;
}

void SmallFileSystem::makeRoom()
{
    if (_mounted)
        QFile::remove(QDir(path()).filePath(QStringLiteral(".filler")));
    unlimitWrites();
}

bool SmallFileSystem::limitFileSize(qint64 bytes)
{
    if (_limited)
        return true;
    if (getrlimit(RLIMIT_FSIZE, &_previousLimit) != 0)
        return false;
    rlimit limit = _previousLimit;
    limit.rlim_cur = rlim_t(bytes);
    // A write past the limit then fails with EFBIG instead of ending the process.
    _previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    _limited = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    if (!_limited)
        std::signal(SIGXFSZ, _previousHandler);
    return _limited;
}

void SmallFileSystem::unlimitWrites()
{
    if (!_limited)
        return;
    setrlimit(RLIMIT_FSIZE, &_previousLimit);
    std::signal(SIGXFSZ, _previousHandler);
    _limited = false;
}

} // namespace vesk::testsupport
