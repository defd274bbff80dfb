#pragma once

#include <QByteArray>
#include <QString>

namespace vesk {

// How replacing a file ended: written whole, or why not (the system's own words, e.g. "No space left
// on device").
class FileWriteResult
{
public:
    // Written.
    FileWriteResult() = default;
    static FileWriteResult written() { return FileWriteResult(); }
    static FileWriteResult failed(int errorCode, QString reason)
    {
        return FileWriteResult(errorCode, std::move(reason));
    }

    bool ok() const { return _reason.isEmpty(); }
    explicit operator bool() const { return ok(); }
    const QString &reason() const { return _reason; }
    // The disk (or the user's share of it) has no room left.
    bool diskFull() const;
    // What the user reads about the failure: `text` itself, led by "Sem espaço em disco: " when the disk
    // is full.
    QString userMessage(const QString &text) const;

private:
    FileWriteResult(int errorCode, QString reason)
        : _errorCode(errorCode)
        , _reason(std::move(reason))
    { }

    int _errorCode = 0;
    QString _reason;
};

// Replaces a file only once its new content is known to be on the disk: the bytes go to a temporary
// file beside the target, every write, the sync and the close are checked, and only then is it renamed
// over the target. Until then, and whenever anything fails, the target keeps what it held. QSaveFile is
// not used because its commit reports success when the last flush failed on a full disk.
class AtomicFileWriter
{
public:
    explicit AtomicFileWriter(QString targetPath, int mode = 0600);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter &) = delete;
    AtomicFileWriter &operator=(const AtomicFileWriter &) = delete;

    // False once anything failed; later writes are ignored and commit() reports the first failure.
    bool write(const QByteArray &bytes);
    // Syncs, closes and renames over the target; the temporary file is gone afterwards either way.
    FileWriteResult commit();

private:
    void fail(int errorCode);
    void discard();

    QString _targetPath;
    QByteArray _tempPath;
    int _fd = -1;
    FileWriteResult _result = FileWriteResult::written();
};

// The whole of `content` as the new content of `targetPath`, with `mode` (see AtomicFileWriter).
FileWriteResult writeFileAtomically(const QString &targetPath, const QByteArray &content, int mode = 0600);

} // namespace vesk
