#pragma once

#include <QByteArray>

namespace vesk {

// One frame of a camera's live stream: 32-bit pixels, rows `bytesPerRow` apart.
struct PlatformCameraFrame
{
    int width = 0;
    int height = 0;
    int bytesPerRow = 0;
    QByteArray bytes;
};

} // namespace vesk
