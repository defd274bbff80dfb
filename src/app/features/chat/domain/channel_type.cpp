/*
 * Maps ChannelType to and from its wire name; directMessage and selfVault are written as "text",
 * and any unknown or empty name reads back as text, so those two never survive a round trip.
 */
#include "channel_type.h"

namespace vesk {

QString channelTypeWireName(ChannelType type)
{
    switch (type) {
    case ChannelType::voiceHuddle:
        return QStringLiteral("voice_huddle");
    case ChannelType::board:
        return QStringLiteral("board");
    case ChannelType::text:
    case ChannelType::directMessage:
    case ChannelType::selfVault:
        break;
    }
    return QStringLiteral("text");
}

ChannelType channelTypeFromWireName(const QString &name)
{
    if (name == QLatin1String("voice_huddle"))
        return ChannelType::voiceHuddle;
    if (name == QLatin1String("board"))
        return ChannelType::board;
    return ChannelType::text;
}

} // namespace vesk
