#pragma once

#include <QString>
#include <optional>

namespace vesk {

// Where an outbound envelope goes: "channel_id" and "target_id" are written as null when absent,
// "sender_id" is left out.
struct EnvelopeAddress
{
    std::optional<QString> channelId = std::nullopt;
    std::optional<QString> targetId = std::nullopt;
    std::optional<QString> senderId = std::nullopt;
};

} // namespace vesk
