#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace vesk {

// The capture dialog's starting mode; the user may switch inside it.
enum class CameraCaptureMode { photo, video };

// What the user confirmed in the capture dialog: a photo as the camera's encoded bytes, or a video
// as its file in the temporary folder.
struct CameraCaptureResult
{
    std::optional<QString> videoPath;
    std::optional<QByteArray> photoBytes;
    bool isVideo = false;

    bool operator==(const CameraCaptureResult &) const = default;
};

} // namespace vesk
