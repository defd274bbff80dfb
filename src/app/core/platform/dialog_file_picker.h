#pragma once

#include "file_picker.h"

namespace vesk {

// The toolkit's file dialog, opened window-modal with QFileDialog::open so the event loop keeps
// running (chat traffic, uploads in flight) while it is up.
class DialogFilePicker final : public FilePicker
{
public:
    QCoro::Task<std::optional<PickedFile>> pickFile(QWidget *parent, Filter filter) override;
};

} // namespace vesk
