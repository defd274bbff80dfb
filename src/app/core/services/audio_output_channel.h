#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace vesk {

class BinaryMessenger;
class MethodChannel;

// Asks the host for the name of the default audio output on "corvanek_zorp/audio_output".
class AudioOutputChannel
{
public:
    static constexpr const char *kChannel = "corvanek_zorp/audio_output";

    explicit AudioOutputChannel(BinaryMessenger *messenger);
    ~AudioOutputChannel();

    // The answer arrives later: the device's name, or nothing when there is none or the host fails.
    void getDefaultOutputDeviceName(std::function<void(std::optional<QString>)> onName) const;

private:
    std::unique_ptr<MethodChannel> _channel;
};

} // namespace vesk
