#pragma once

#include <QList>
#include <QString>

namespace vesk {

// A microphone as the audio recorder lists it; `id` is what `preferred_microphone_id` stores.
struct AudioInputDevice
{
    QString id;
    QString label;
    // A Bluetooth headset (PulseAudio names them "bluez_...").
    bool bluetooth = false;
    // Rates the device records at, in Hz, the one it prefers first.
    QList<int> sampleRates = {};

    bool operator==(const AudioInputDevice &) const = default;
};

} // namespace vesk
