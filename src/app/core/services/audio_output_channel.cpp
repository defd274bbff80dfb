/*
 * Wraps one host method channel and asks it for the default audio output's name, answering through
 * a callback.
 */
#include "audio_output_channel.h"

#include "runtime/method_channel.h"

namespace vesk {

AudioOutputChannel::AudioOutputChannel(BinaryMessenger *messenger)
    : _channel(std::make_unique<MethodChannel>(QString::fromLatin1(kChannel), messenger))
{ }

AudioOutputChannel::~AudioOutputChannel() = default;

void AudioOutputChannel::getDefaultOutputDeviceName(std::function<void(std::optional<QString>)> onName) const
{
    _channel->invokeMethod(QStringLiteral("getDefaultOutputDeviceName"), QVariant(),
                           [onName = std::move(onName)](const MethodResult &result) {
                               // A success whose value is not a string, such as null when the host
                               // has no device, reports nothing just like a failure.
                               if (result.isSuccess() && result.value.typeId() == QMetaType::QString)
                                   onName(result.value.toString());
                               else
                                   onName(std::nullopt);
                           });
}

} // namespace vesk
