/*
 * Compares two chat states and reports which ChatSlice flags differ, so each view refreshes only
 * what it follows. Most fields are compared directly and map to a single slice. The member list
 * and the channel lists are compared record by record, separating a change to online flags alone
 * (Presence) from any other change (Contacts or Channels). Message changes split between the open
 * channel (Messages and Channels) and other channels (Channels only).
 */
#include "chat_slices.h"

#include "chat_state.h"

namespace vesk {

namespace {

// `record` with the online flags of `model`: what it would be if only presence had changed.
WorkspaceMemberEntity withPresenceOf(WorkspaceMemberEntity record, const WorkspaceMemberEntity &model)
{
    // Only the flag is copied, so comparing the result with either state isolates flag changes
    // from the rest.
    record.isOnline = model.isOnline;
    return record;
}

ChannelEntity withPresenceOf(ChannelEntity record, const ChannelEntity &model)
{
    record.isOnline = model.isOnline;
    // Members' flags are copied only when both lists have the same length; otherwise the member
    // lists differ anyway and the record counts as the other slice.
    if (record.members.size() == model.members.size()) {
        for (qsizetype i = 0; i < record.members.size(); ++i)
            record.members[i].isOnline = model.members.at(i).isOnline;
    }
    return record;
}

// Which of Channels and Presence two lists of the same records differ in: the online flag alone is
// presence, anything else (or a different length) is the other slice.
template<typename Record>
ChatSlices listChange(const QList<Record> &before, const QList<Record> &after, ChatSlice other)
{
    if (before == after)
        return {};
    // A length change is the other slice only, even if flags changed too: a member joining is
    // Contacts, not Presence.
    if (before.size() != after.size())
        return other;
    ChatSlices slices;
    for (qsizetype i = 0; i < before.size(); ++i) {
        const Record &a = before.at(i);
        const Record &b = after.at(i);
        if (a == b)
            continue;
        // Example: only isOnline went from false to true; withFlags equals b but not a, giving
        // Presence alone. If the name changed too, withFlags also differs from b and the other
        // slice is added.
        const Record withFlags = withPresenceOf(a, b);
        if (!(withFlags == a))
            slices |= ChatSlice::Presence;
        if (!(withFlags == b))
            slices |= other;
    }
    return slices;
}

ChatSlices channelChange(const ChannelsByWorkspace &before, const ChannelsByWorkspace &after)
{
    if (before == after)
        return {};
    // A workspace added or removed is Channels without looking at any record.
    if (before.keys() != after.keys())
        return ChatSlice::Channels;
    ChatSlices slices;
    for (const QString &workspace : after.keys())
        slices |= listChange(before.value(workspace), after.value(workspace), ChatSlice::Channels);
    return slices;
}

ChatSlices messageChange(const ChatState &before, const ChatState &after)
{
    if (before.messagesByChannel == after.messagesByChannel
        && before.selectedChannelId == after.selectedChannelId)
        return {};
    // A change in the open channel or a new selection is Messages, plus Channels for the lists.
    if (!(before.currentMessages() == after.currentMessages())
        || before.selectedChannelId != after.selectedChannelId)
        return ChatSlices(ChatSlice::Messages) | ChatSlice::Channels;
    // Another channel's messages: its unread mark in the lists.
    return ChatSlice::Channels;
}

} // namespace

ChatSlices changedSlices(const ChatState &a, const ChatState &b)
{
    // Each group below ORs in its slice, so one state change can report several slices.
    ChatSlices slices = messageChange(a, b);
    if (a.loadedChannelHistories != b.loadedChannelHistories
        || a.requestedChannelHistories != b.requestedChannelHistories
        || a.seenWelcomeChannelIds != b.seenWelcomeChannelIds || a.replyingToMessage != b.replyingToMessage
        || a.messageActionErrorMessage != b.messageActionErrorMessage
        || a.messageActionErrorTriggerCount != b.messageActionErrorTriggerCount)
        slices |= ChatSlice::Messages;
    if (a.workspaces != b.workspaces || a.selectedWorkspaceId != b.selectedWorkspaceId)
        slices |= ChatSlice::Channels;
    slices |= channelChange(a.channelsByWorkspace, b.channelsByWorkspace);
    // A flag-only change of members is Presence; any other member change is Contacts.
    slices |= listChange(a.members, b.members, ChatSlice::Contacts);
    if (a.pendingContactRequests != b.pendingContactRequests
        || a.pendingSentContactRequests != b.pendingSentContactRequests
        || a.pendingGroupInvites != b.pendingGroupInvites)
        slices |= ChatSlice::Contacts;
    if (a.isRecordingPtt != b.isRecordingPtt || a.activeHuddleChannelId != b.activeHuddleChannelId
        || a.activeHuddleParticipantIds != b.activeHuddleParticipantIds
        || a.incomingCallPeerId != b.incomingCallPeerId || a.incomingCallPeerName != b.incomingCallPeerName
        || a.incomingCallPeerAvatar != b.incomingCallPeerAvatar
        || a.outgoingCallPeerId != b.outgoingCallPeerId || a.outgoingCallPeerName != b.outgoingCallPeerName
        || a.outgoingCallPeerAvatar != b.outgoingCallPeerAvatar
        || a.activeDirectCallPeerId != b.activeDirectCallPeerId
        || a.activeDirectCallPeerName != b.activeDirectCallPeerName
        || a.activeDirectCallStartedAt != b.activeDirectCallStartedAt
        || a.incomingHuddleInviteInviterId != b.incomingHuddleInviteInviterId
        || a.incomingHuddleInviteInviterName != b.incomingHuddleInviteInviterName
        || a.incomingHuddleInviteInviterAvatar != b.incomingHuddleInviteInviterAvatar
        || a.incomingHuddleInviteChannelId != b.incomingHuddleInviteChannelId
        || a.incomingHuddleInviteChannelName != b.incomingHuddleInviteChannelName
        || a.incomingHuddleInviteWorkspaceScope != b.incomingHuddleInviteWorkspaceScope
        || a.isHuddleRecording != b.isHuddleRecording || a.huddleRecordedBy != b.huddleRecordedBy)
        slices |= ChatSlice::Calls;
    // The shake counter belongs to Effects, so repeating the same effect still notifies.
    if (a.shakeTriggerCount != b.shakeTriggerCount || a.activeEffect != b.activeEffect
        || a.activeEffectChannelId != b.activeEffectChannelId
        || a.activeEffectChannelName != b.activeEffectChannelName)
        slices |= ChatSlice::Effects;
    if (a.vaultItems != b.vaultItems)
        slices |= ChatSlice::Vault;
    // The query itself is its own slice, so typing does not refresh message or channel views.
    if (a.isSearchOpen != b.isSearchOpen || a.searchQuery != b.searchQuery)
        slices |= ChatSlice::Search;
    // The trigger counter makes a repeat of the same banner text count as a change.
    if (a.incomingNotificationMessage != b.incomingNotificationMessage
        || a.incomingNotificationChannelName != b.incomingNotificationChannelName
        || a.incomingNotificationWorkspaceId != b.incomingNotificationWorkspaceId
        || a.incomingNotificationChannelId != b.incomingNotificationChannelId
        || a.notificationTriggerCount != b.notificationTriggerCount)
        slices |= ChatSlice::Notifications;
    return slices;
}

} // namespace vesk
