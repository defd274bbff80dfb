/*
 * Shared helpers behind file choosing, plus a process-wide picker slot. instance() returns
 * whatever an Override has put in place, or else a static DialogFilePicker. Override remembers the
 * previous picker and puts it back when destroyed, so nested overrides unwind in reverse order.
 */
#include "file_picker.h"

#include "dialog_file_picker.h"

#include <QFileInfo>
#include <QImageReader>

namespace vesk {

FilePicker::~FilePicker() = default;

const QStringList &FilePicker::imageSuffixes()
{
    // Only the kinds this machine's image readers decode: a picture it cannot show (a HEIC photo without
    // its plug-in) is no photo to send.
    static const QStringList suffixes = [] {
        // Built once, on the first call; with readers for only png and jpeg, the list is png,
        // jpeg.
        const QList<QByteArray> readable = QImageReader::supportedImageFormats();
        QStringList offered;
        for (const char *suffix : {"png", "jpg", "jpeg", "gif", "webp", "bmp", "heic"}) {
            if (readable.contains(QByteArray(suffix)))
                offered << QString::fromLatin1(suffix);
        }
        return offered;
    }();
    return suffixes;
}

bool FilePicker::isPicture(const QString &path)
{
    // The lower-cased suffix must be offered, so PHOTO.PNG passes, and the reader must also accept
    // the file's contents.
    return imageSuffixes().contains(QFileInfo(path).suffix().toLower()) && QImageReader(path).canRead();
}

std::optional<PickedFile> FilePicker::describe(const QString &path)
{
    const QFileInfo info(path);
    // Empty paths, folders and unreadable files all give nothing.
    if (path.isEmpty() || !info.isFile() || !info.isReadable())
        return std::nullopt;
    return PickedFile {info.fileName(), info.absoluteFilePath(), info.size()};
}

FilePicker *&FilePicker::current()
{
    // A reference to this static, so Override can both read and replace it.
    static FilePicker *picker = nullptr;
    return picker;
}

FilePicker &FilePicker::instance()
{
    if (FilePicker *picker = current())
        return *picker;
    static DialogFilePicker dialogs;
    return dialogs;
}

FilePicker::Override::Override(FilePicker &picker)
    : _previous(current())
{
    current() = &picker;
}

FilePicker::Override::~Override()
{
    current() = _previous;
}

} // namespace vesk
