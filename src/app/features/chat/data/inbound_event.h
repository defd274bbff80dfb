/*
 * Pairs each decoded inbound envelope with a family tag and a variant that holds its typed value.
 * The decoder sets both, and a consumer switches on the family to know which alternative to read.
 * Several families share one alternative: a QString is a deleted channel's id or a server error
 * text, and a ChannelEntity is a created or updated channel. So the family, not the held type,
 * tells them apart.
 */
#pragma once

#include "channel_history_event.h"
#include "features/chat/domain/channel_entity.h"
#include "features/chat/domain/message_entity.h"
#include "inbound_records.h"

#include <QList>
#include <QString>
#include <variant>

namespace vesk {

// The families of inbound messages, one per event signal of ZorpServerClient.
enum class InboundFamily {
    message,
    chatReaction,
    chatMessageEdited,
    chatMessageDeleted,
    chatMessageActionResult,
    nudge,
    huddleUpdate,
    presence,
    avatarChanged,
    signaling,
    callControl,
    channelList,
    channelCreated,
    channelUpdated,
    groupInvite,
    channelDeleted,
    channelHistory,
    contactRequest,
    contactResponse,
    contactRequestResult,
    contactsList,
    huddleRecordingState,
    huddleRecordDenied,
    authError,
};

// One decoded envelope: its family and the typed value its signal carries.
struct InboundEvent
{
    using Value = std::variant<MessageEntity, QList<ChannelEntity>, ChannelEntity, QString,
                               ChannelHistoryEvent, ReactionEvent, MessageEditEvent, MessageDeleteEvent,
                               MessageActionResultEvent, NudgeEvent, HuddleUpdateEvent, PresenceEvent,
                               AvatarChangeEvent, GroupInviteEvent, ContactRequestEvent, ContactResponseEvent,
                               ContactLookupResult, QList<ServerContactRecord>, SignalingEvent,
                               CallControlEvent, HuddleRecordingStateEvent, HuddleRecordDeniedEvent>;

    // The decoder's event helper always assigns this together with value.
    InboundFamily family = InboundFamily::message;
    Value value;
};

} // namespace vesk
