/*
 * Parses one stream event into a frame, with the camera's size as fallback.
 */
#include "windows_media_camera_frame.h"

namespace vesk {

namespace {

std::optional<QByteArray> bytesOf(const QVariant &value)
{
    if (value.typeId() == QMetaType::QByteArray)
        return value.toByteArray();
    if (value.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    const QVariantList list = value.toList();
    QByteArray bytes;
    bytes.reserve(list.size());
    for (const QVariant &entry : list) {
        const auto type = entry.typeId();
        if (type != QMetaType::LongLong && type != QMetaType::Int)
            return std::nullopt;
        // Each integer keeps only its low 8 bits, e.g. 256 becomes 0 and -1 becomes 0xFF; a single
        // non-integer entry rejects the whole list.
        bytes.append(char(entry.toLongLong() & 0xFF));
    }
    return bytes;
}

int intOr(const QVariant &value, int fallback)
{
    const auto type = value.typeId();
    if (type != QMetaType::LongLong && type != QMetaType::Int)
        return fallback;
    const qint64 number = value.toLongLong();
    // Values outside 0 to 1 << 20 (1048576) take the fallback, e.g. -5 or 2000000.
    return (number >= 0 && number <= (1 << 20)) ? int(number) : fallback;
}

} // namespace

std::optional<WindowsMediaCameraFrame> WindowsMediaCameraFrame::fromEvent(const QVariant &event, int width,
                                                                          int height)
{
    if (event.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap map = event.toMap();
    // A frame without usable bytes is dropped, whatever its size fields say.
    const auto bytes = bytesOf(map.value(QStringLiteral("bytes")));
    if (!bytes)
        return std::nullopt;
    WindowsMediaCameraFrame frame;
    frame.width = intOr(map.value(QStringLiteral("width")), width);
    frame.height = intOr(map.value(QStringLiteral("height")), height);
    // The default stride uses the width already resolved, e.g. 640 gives 2560 bytes per row.
    frame.bytesPerRow = intOr(map.value(QStringLiteral("bytesPerRow")), frame.width * 4);
    frame.bytes = *bytes;
    return frame;
}

} // namespace vesk
