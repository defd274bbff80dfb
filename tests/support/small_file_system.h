#pragma once

#include <QString>
#include <QTemporaryDir>
#include <sys/resource.h>

namespace vesk::testsupport {

// A folder whose writes stop at a small capacity: a full downloads disk. Where the suite may mount
// (as root), it is a tmpfs of that size, mounted in a mount namespace of the test's own thread so
// nothing outside the test sees it, and full from the start. Elsewhere it is an ordinary folder and
// limitWrites() makes the process unable to write a file past the capacity (a file-size limit) until
// unlimitWrites() or the end of this object.
class SmallFileSystem
{
public:
    explicit SmallFileSystem(qint64 capacity);
    ~SmallFileSystem();
    SmallFileSystem(const SmallFileSystem &) = delete;
    SmallFileSystem &operator=(const SmallFileSystem &) = delete;

    bool isValid() const { return _dir.isValid(); }
    bool isMounted() const { return _mounted; }
    QString path() const { return _dir.path(); }

    // Without a mount, from now on no file of the process may grow past the capacity.
    bool limitWrites();
    void unlimitWrites();
    // From now on not one more byte fits: a filler file takes what the tmpfs has left, or without a
    // mount no file of the process may grow at all. makeRoom() undoes it.
    bool fill();
    void makeRoom();

private:
    bool limitFileSize(qint64 bytes);

    QTemporaryDir _dir;
    qint64 _capacity;
    bool _mounted = false;
    bool _limited = false;
    rlimit _previousLimit {};
    void (*_previousHandler)(int) = nullptr;
};

} // namespace vesk::testsupport
