#pragma once

#include <QString>

namespace vesk {

// A microphone as the audio recorder lists it; `id` is what `preferred_microphone_id` stores.
struct AudioInputDevice
{
    QString id;
    QString label;

    bool operator==(const AudioInputDevice &) const = default;
};

} // namespace vesk
