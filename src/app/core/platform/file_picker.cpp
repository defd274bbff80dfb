#include "file_picker.h"

#include "dialog_file_picker.h"

#include <QFileInfo>

namespace vesk {

FilePicker::~FilePicker() = default;

const QStringList &FilePicker::imageSuffixes()
{
    static const QStringList suffixes {QStringLiteral("png"), QStringLiteral("jpg"),  QStringLiteral("jpeg"),
                                       QStringLiteral("gif"), QStringLiteral("webp"), QStringLiteral("bmp"),
                                       QStringLiteral("heic")};
    return suffixes;
}

bool FilePicker::isImagePath(const QString &path)
{
    return imageSuffixes().contains(QFileInfo(path).suffix().toLower());
}

std::optional<PickedFile> FilePicker::describe(const QString &path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile() || !info.isReadable())
        return std::nullopt;
    return PickedFile {info.fileName(), info.absoluteFilePath(), info.size()};
}

FilePicker *&FilePicker::current()
{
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
