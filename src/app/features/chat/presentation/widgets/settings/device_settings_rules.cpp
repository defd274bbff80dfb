/*
 * Stateless rules for the device settings: which microphone starts selected, how raw 16-bit PCM
 * becomes a peak dBFS and then a 0 to 1 bar fill, and which recording quality is shown.
 */
#include "device_settings_rules.h"

#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace vesk::device_settings {

std::optional<AudioInputDevice> initialMicrophone(const QList<AudioInputDevice> &devices,
                                                  const QString &storedId)
{
    if (!storedId.isEmpty()) {
        for (const AudioInputDevice &device : devices) {
            if (device.id == storedId)
                return device;
        }
    }
    for (const AudioInputDevice &device : devices) {
        if (device.bluetooth)
            return device;
    }
    if (devices.isEmpty())
        return std::nullopt;
    return devices.first();
}

qreal levelFromDbfs(qreal dbfs)
{
    if (std::isnan(dbfs))
        return 0;
    // For example, -30 dBFS gives (−30 + 60) / 60 = 0.5, and -75 clamps to 0.
    return std::clamp((dbfs + 60.0) / 60.0, 0.0, 1.0);
}

std::optional<qreal> peakDbfs(const QByteArray &pcm16)
{
    int peak = 0;
    const auto *bytes = reinterpret_cast<const uchar *>(pcm16.constData());
    // Two bytes per sample; a trailing odd byte is skipped.
    for (qsizetype i = 0; i + 1 < pcm16.size(); i += 2)
        peak = std::max(peak, std::abs(int(qFromLittleEndian<qint16>(bytes + i))));
    if (peak == 0)
        return std::nullopt;
    // The magnitude of -32768 is 32768, so it is capped to give 0 dBFS. A peak of 16384 gives
    // about -6 dBFS.
    return 20.0 * std::log10(std::min(peak, 32767) / 32767.0);
}

QString shownQuality(const QString &stored)
{
    for (const char *quality : kQualities) {
        if (stored == QLatin1String(quality))
            return stored;
    }
    return QStringLiteral("720p");
}

} // namespace vesk::device_settings
