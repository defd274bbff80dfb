#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <qcoro/qcorotask.h>

class QWidget;

namespace vesk {

// A file the user chose.
struct PickedFile
{
    QString name;
    QString path;
    qint64 size = 0;

    bool operator==(const PickedFile &) const = default;
};

// Choosing one local file. Screens ask FilePicker::instance(); tests put a scripted picker in its place
// with FilePicker::Override.
class FilePicker
{
public:
    enum class Filter { Images, AnyFile };

    virtual ~FilePicker();

    // Nothing when the user cancelled. Never blocks the event loop.
    virtual QCoro::Task<std::optional<PickedFile>> pickFile(QWidget *parent, Filter filter) = 0;

    // The suffixes (lower case, no dot) the image filter offers: the picture kinds decoded here.
    static const QStringList &imageSuffixes();
    // A file of those kinds that its reader takes for a picture: what is sent as a photo, dropped or
    // chosen.
    static bool isPicture(const QString &path);
    // The chosen file's name, path and size; nothing for a path that is not a readable file.
    static std::optional<PickedFile> describe(const QString &path);

    static FilePicker &instance();

    // Replaces the instance while it lives.
    class Override
    {
    public:
        explicit Override(FilePicker &picker);
        ~Override();
        Override(const Override &) = delete;
        Override &operator=(const Override &) = delete;

    private:
        FilePicker *_previous;
    };

private:
    static FilePicker *&current();
};

} // namespace vesk
