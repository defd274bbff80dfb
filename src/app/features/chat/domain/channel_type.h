#pragma once

#include <QString>

namespace vesk {

// Only text, voiceHuddle and board have a wire name: direct messages and the vault are the client's own
// entries and travel as "text".
enum class ChannelType { text, voiceHuddle, board, directMessage, selfVault };

QString channelTypeWireName(ChannelType type);
ChannelType channelTypeFromWireName(const QString &name);

} // namespace vesk
