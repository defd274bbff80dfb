#pragma once

#include "chat_state_port.h"
#include "core/ordered_json.h"
#include "features/chat/data/zorp_server_client.h"

#include <QSet>
#include <QString>

namespace vesk {

// Joins `channelId` on the server, which answers with its history, and notes a first request in the state:
// a conversation shows its loading look only while such an answer is on its way. A join again (a
// reconnection, a contact list naming the conversation) changes nothing the user sees, so it is not noted.
inline void requestChannelHistory(ChatStatePort &state, ZorpServerClient &server, const QString &channelId,
                                  const OrderedJsonObject &payload)
{
    if (!state.current().loadedChannelHistories.contains(channelId)
        && !state.current().requestedChannelHistories.contains(channelId)) {
        QSet<QString> requested = state.current().requestedChannelHistories;
        requested.insert(channelId);
        state.apply(state.current().copyWith({.requestedChannelHistories = requested}));
    }
    server.sendEnvelope(QStringLiteral("join_channel"), EnvelopeAddress {.channelId = channelId}, payload);
}

} // namespace vesk
