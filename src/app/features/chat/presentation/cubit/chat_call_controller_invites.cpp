/*
 * Handles huddle invitations: sends them to channel members, takes one in, and accepts, declines
 * or times it out. Like a ringing call, an incoming invitation is held in the chat state and rings
 * through the alerts. The invite timer is started for one inviter. Accepting moves to the
 * invitation's workspace and channel and joins its huddle through the hooks.
 */
#include "call_alerts.h"
#include "chat_call_controller.h"
#include "chat_state_port.h"
#include "features/chat/data/zorp_server_client.h"

#include <QTimer>

namespace vesk {

void ChatCallController::startChannelHuddle(const ChannelEntity &channel, const QStringList &memberEmails)
{
    // toggleHuddle flips membership, so it is called only when this channel's huddle is not
    // already the active one.
    if (state().activeHuddleChannelId != channel.id)
        _hooks.toggleHuddle(channel.id);
    QString scope = channel.scope;
    // A channel with no scope takes the personal scope when the current workspace is personal, or
    // else the selected workspace id.
    if (scope.isEmpty()) {
        scope = state().isCurrentWorkspacePersonal()
            ? QStringLiteral("personal:") + _server.userId().value_or(QString())
            : state().selectedWorkspaceId;
    }
    OrderedJsonObject payload;
    payload.add(QStringLiteral("inviter_name"), ownName(QStringLiteral("Alguém")));
    payload.add(QStringLiteral("inviter_avatar"), ownAvatar());
    payload.add(QStringLiteral("channel_id"), channel.id);
    payload.add(QStringLiteral("channel_name"), channel.name);
    payload.add(QStringLiteral("workspace_scope"), scope);
    // One envelope per member, all with the same payload. Nothing here waits for their answers.
    for (const QString &email : memberEmails)
        sendTo(QStringLiteral("huddle_invite"), email, payload);
}

void ChatCallController::handleIncomingHuddleInvite(const CallControlEvent &invite, const QString &sender)
{
    // Busy users decline the invitation at once. An invitation without a channel is dropped
    // without a reply.
    if (isBusy()) {
        sendTo(QStringLiteral("huddle_invite_declined"), sender);
        return;
    }
    if (!invite.channelId)
        return;
    const QString inviterName = invite.inviterName.value_or(QStringLiteral("Alguém"));
    ChatState next = state().copyWith(
        {.incomingHuddleInviteInviterId = sender,
         .incomingHuddleInviteInviterName = inviterName,
         .incomingHuddleInviteInviterAvatar = invite.inviterAvatar.value_or(QStringLiteral("👤")),
         .incomingHuddleInviteChannelId = *invite.channelId,
         .incomingHuddleInviteChannelName = invite.channelName.value_or(QStringLiteral("Huddle"))});
    // Assigned directly, so it is empty when the invitation names no scope.
    next.incomingHuddleInviteWorkspaceScope = invite.workspaceScope;
    emitState(std::move(next));
    _alerts.startRinging(inviterName);
    _alerts.showWindow();
    _invitedBy = sender;
    _timers.invite->start();
}

void ChatCallController::acceptHuddleInvite()
{
    // Copied, because the emitted state clears the invitation its fields are read from.
    const ChatState invitation = state();
    if (!invitation.incomingHuddleInviteChannelId)
        return;
    _timers.invite->stop();
    _alerts.stop();
    emitState(state().copyWith({.clearIncomingHuddleInvite = true}));
    if (const std::optional<QString> &scope = invitation.incomingHuddleInviteWorkspaceScope) {
        // A room of a workspace the user does not have is in the personal space, as its channel is.
        const QString workspaceId = state().workspaceForScope(*scope);
        if (workspaceId != state().selectedWorkspaceId)
            _hooks.selectWorkspace(workspaceId);
    }
    const QString channelId = *invitation.incomingHuddleInviteChannelId;
    _hooks.selectChannel(channelId);
    // The huddle is joined only if it is not the active one, since toggling would leave it.
    if (state().activeHuddleChannelId != channelId)
        _hooks.toggleHuddle(channelId);
}

void ChatCallController::declineHuddleInvite()
{
    _timers.invite->stop();
    _alerts.stop();
    // With no invitation, nothing is sent, but the timer and alerts still stop.
    if (const std::optional<QString> inviter = state().incomingHuddleInviteInviterId)
        sendTo(QStringLiteral("huddle_invite_declined"), *inviter);
    emitState(state().copyWith({.clearIncomingHuddleInvite = true}));
}

void ChatCallController::onInviteTimeout()
{
    if (state().incomingHuddleInviteInviterId == _invitedBy)
        declineHuddleInvite();
}

} // namespace vesk
