#pragma once

#include "features/chat/domain/channel_entity.h"

#include <QList>
#include <QString>
#include <optional>

namespace vesk {

// The war room's pulse, its call line and the channel whose huddle the join button enters.
class WolfPackModel
{
public:
    static constexpr int kDurationMs = 6000;

    // Twelve pulses over the clock, each falling linearly from 1 to 0.5.
    static qreal pulse(qreal t);
    static QString callLine(const std::optional<QString> &channelName);
    // The given channel, else the first voice room, else the first channel; none when there is none.
    static std::optional<QString> joinTarget(const std::optional<QString> &channelId,
                                             const QList<ChannelEntity> &channels);
};

} // namespace vesk
