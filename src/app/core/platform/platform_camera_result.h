#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace vesk {

// What a capture gave: a photo as encoded bytes without a path, a video as a file without bytes.
struct PlatformCameraResult
{
    std::optional<QString> path;
    std::optional<QByteArray> bytes;
    bool isVideo = false;

    bool operator==(const PlatformCameraResult &) const = default;
};

} // namespace vesk
