#pragma once

#include "core/platform/file_picker.h"

#include <QList>
#include <optional>

namespace vesk::testsupport {

// A file picker that answers what the test scripted, one answer per request and a turn of the event
// loop later, as a dialog would; nothing (cancelled) once the script is used up.
class FakeFilePicker final : public FilePicker
{
public:
    // Queues the answer of the next request: a file's path, or nothing for a cancelled dialog.
    void answerNext(const std::optional<QString> &path);

    QCoro::Task<std::optional<PickedFile>> pickFile(QWidget *parent, Filter filter) override;

    // The filters asked for, in order.
    const QList<Filter> &requests() const { return _requests; }

private:
    QList<std::optional<QString>> _answers;
    QList<Filter> _requests;
};

} // namespace vesk::testsupport
