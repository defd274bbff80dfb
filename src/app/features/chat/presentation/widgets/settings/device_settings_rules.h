#pragma once

#include "features/call/domain/audio_input_device.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace vesk::device_settings {

// The microphone shown as chosen when the dialog opens: the stored one while present, else the first
// Bluetooth one, else the first; none for an empty list. Nothing is written for it.
std::optional<AudioInputDevice> initialMicrophone(const QList<AudioInputDevice> &devices,
                                                  const QString &storedId);

// The bar's fill for a level in dBFS: -60 and below empty, 0 full, linear between.
qreal levelFromDbfs(qreal dbfs);
// The loudest sample of 16-bit little-endian PCM in dBFS; nothing for silence or no samples.
std::optional<qreal> peakDbfs(const QByteArray &pcm16);
// Above this the bar turns red (about -9 dBFS).
inline constexpr qreal kLoudLevel = 0.85;

// The three recording qualities, in the drop-down's order; a stored value outside them shows "720p".
inline constexpr const char *kQualities[] = {"1080p", "720p", "480p"};
QString shownQuality(const QString &stored);

} // namespace vesk::device_settings
