#pragma once

#include <QByteArray>
#include <QVariant>
#include <optional>

namespace vesk {

// One frame of the plug-in's stream: 32-bit pixels, rows `bytesPerRow` apart.
struct WindowsMediaCameraFrame
{
    int width = 0;
    int height = 0;
    int bytesPerRow = 0;
    QByteArray bytes;

    // Reads one stream event: not a map, or "bytes" neither bytes nor a list of integers, gives
    // nothing; a missing size is the camera's (`width` × `height`), a missing stride width × 4.
    static std::optional<WindowsMediaCameraFrame> fromEvent(const QVariant &event, int width, int height);
};

} // namespace vesk
