/*
 * Turns one listed entry of the plug-in into an id and a display name.
 */
#include "windows_media_camera_device.h"

namespace vesk {

namespace {

QString textOf(const QVariant &value, const QString &fallback)
{
    // Absent or null values take the fallback; byte arrays are read as UTF-8.
    if (!value.isValid() || value.isNull())
        return fallback;
    if (value.typeId() == QMetaType::QByteArray)
        return QString::fromUtf8(value.toByteArray());
    return value.toString();
}

} // namespace

WindowsMediaCameraDevice WindowsMediaCameraDevice::fromMap(const QVariantMap &map)
{
    return {textOf(map.value(QStringLiteral("id")), QString()),
            textOf(map.value(QStringLiteral("name")), QStringLiteral("Webcam"))};
}

} // namespace vesk
