#pragma once

#include "features/chat/domain/message_entity.h"

#include <QList>
#include <QMetaType>
#include <QString>

namespace vesk {

// A channel's stored messages, as the server answers a join.
struct ChannelHistoryEvent
{
    QString channelId;
    QList<MessageEntity> messages;

    bool operator==(const ChannelHistoryEvent &) const = default;
};

} // namespace vesk

Q_DECLARE_METATYPE(vesk::ChannelHistoryEvent)
