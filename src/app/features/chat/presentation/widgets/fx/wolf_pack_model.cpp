/*
 * Pure helpers for the war-room effect: a sawtooth brightness for the pulsing frame, the banner
 * sentence, and the channel the join button enters. Each result is computed from the arguments
 * alone, with no shared state.
 */
#include "features/chat/presentation/widgets/fx/wolf_pack_model.h"

#include <cmath>

namespace vesk {

qreal WolfPackModel::pulse(qreal t)
{
    // With t running over 0..1, the integer part of 12·t counts finished pulses and the fractional
    // part places t inside the current one. For example, t = 0.125 gives cycles 1.5, fraction 0.5
    // and result 0.75.
    const qreal cycles = 12 * t;
    const qreal fraction = cycles - std::floor(cycles);
    return qBound(0.0, (1 - fraction) * 0.5 + 0.5, 1.0);
}

QString WolfPackModel::callLine(const std::optional<QString> &channelName)
{
    if (!channelName)
        return QStringLiteral("🚨 WAR ROOM CONVOCADA: Todos para o Huddle!");
    return QStringLiteral("🚨 WAR ROOM CONVOCADA em #") + *channelName
        + QStringLiteral(": Todos para o Huddle!");
}

std::optional<QString> WolfPackModel::joinTarget(const std::optional<QString> &channelId,
                                                 const QList<ChannelEntity> &channels)
{
    // A channel id from the caller wins without being looked up in the list.
    if (channelId)
        return channelId;
    for (const ChannelEntity &channel : channels) {
        if (channel.type == ChannelType::voiceHuddle)
            return channel.id;
    }
    if (!channels.isEmpty())
        return channels.first().id;
    return std::nullopt;
}

} // namespace vesk
