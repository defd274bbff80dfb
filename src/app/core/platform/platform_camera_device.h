#pragma once

#include <QString>

namespace vesk {

enum class PlatformCameraDeviceType { video, audio };

// A camera as the camera controller hands it out.
struct PlatformCameraDevice
{
    QString id;
    QString name;

    bool operator==(const PlatformCameraDevice &) const = default;
};

} // namespace vesk
