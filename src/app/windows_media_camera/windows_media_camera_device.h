#pragma once

#include <QString>
#include <QVariant>

namespace vesk {

// A camera the plug-in lists.
struct WindowsMediaCameraDevice
{
    QString id;
    QString name;

    // "id" (empty when absent) and "name" ("Webcam" when absent); other values in their text form.
    static WindowsMediaCameraDevice fromMap(const QVariantMap &map);
    bool operator==(const WindowsMediaCameraDevice &) const = default;
};

} // namespace vesk
