#pragma once

#include "core/platform/platform_camera_frame.h"

#include <QByteArray>
#include <optional>

namespace vesk {

// Turns a camera frame into what the engine's camera port takes: exactly 1280 × 720 packed 32-bit
// pixels, since no size travels on the wire. Other sizes are scaled to fit with black bars.
class CameraFramePacker
{
public:
    static constexpr int kWidth = 1280;
    static constexpr int kHeight = 720;

    // Nothing for a frame without a size, with rows shorter than width × 4, or with too few bytes.
    static std::optional<QByteArray> forEngine(const PlatformCameraFrame &frame);
    // The rows packed to width × 4 bytes (the bytes themselves when already packed).
    static std::optional<QByteArray> packRows(const PlatformCameraFrame &frame);
};

} // namespace vesk
