#pragma once

#include "features/chat/data/inbound_records.h"
#include "features/chat/domain/message_entity.h"
#include "features/chat/domain/zorp_effect_type.h"

#include <QString>
#include <functional>
#include <optional>

namespace vesk {

class ChatStatePort;
class MillisecondIds;
class ZorpServerClient;

// Super effects and nudges: the ones the user triggers, the ones received, and the confirmation that
// ends a received one.
class ChatEffects
{
public:
    struct Hooks
    {
        // Sends a text to the open channel as the composer would.
        std::function<void(const QString &text)> sendToOpenChannel;
        // A new local copy of an own text message (its id, sender and time).
        std::function<MessageEntity(const QString &text)> newLocalCopy;
    };

    ChatEffects(ChatStatePort &state, ZorpServerClient &serverClient, MillisecondIds &ids, Hooks hooks);

    void trigger(ZorpEffectType effect);
    void clear();
    // Ends the effect and confirms it in the channel the received nudge came from (else the open one).
    void acknowledge();
    // A nudge from someone else: shown in the open channel, its effect started.
    void handleIncoming(const NudgeEvent &nudge);

    static QString wireName(ZorpEffectType effect);
    // Exact names only; anything else, a missing kind included, is a shake.
    static ZorpEffectType typeFromWire(const std::optional<QString> &name);

private:
    void sendConfirmationTo(const QString &channelId, const QString &text);

    ChatStatePort &_state;
    ZorpServerClient &_serverClient;
    MillisecondIds &_ids;
    Hooks _hooks;
    // The channel of the last nudge received, for its confirmation.
    QString _incomingChannelId;
};

} // namespace vesk
