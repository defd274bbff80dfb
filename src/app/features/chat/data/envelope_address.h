#pragma once

#include <QString>
#include <optional>

namespace vesk {

// Where an outbound envelope goes: "channel_id" and "target_id" are written as null when absent,
// "sender_id" is left out.
struct EnvelopeAddress
{
    std::optional<QString> channelId;
    std::optional<QString> targetId;
    std::optional<QString> senderId;
};

} // namespace vesk
