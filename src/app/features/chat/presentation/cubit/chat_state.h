#pragma once

#include "compact_messages.h"
#include "features/chat/domain/channel_entity.h"
#include "features/chat/domain/message_entity.h"
#include "features/chat/domain/vault_item_entity.h"
#include "features/chat/domain/workspace_entity.h"
#include "features/chat/domain/workspace_member_entity.h"
#include "features/chat/domain/zorp_effect_type.h"
#include "insertion_ordered_map.h"
#include "message_list.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

namespace vesk {

using ChannelsByWorkspace = InsertionOrderedMap<QString, QList<ChannelEntity>>;
using MessagesByChannel = InsertionOrderedMap<QString, MessageList>;
using CompactByConversation = QHash<QString, CompactMessages>;
using DeletedByConversation = QHash<QString, QSet<QString>>;

// Everything the main window shows of the chat, as one immutable value. Operations build the next state
// with copyWith from copies of the collections they change; the default value is the signed-out state.
struct ChatState
{
    static const QString kPersonalWorkspaceId;
    static const QString kSelfVaultChannelId;

    QList<WorkspaceEntity> workspaces;
    QString selectedWorkspaceId = QStringLiteral("ws-personal");
    // Starts with the personal space's empty list.
    ChannelsByWorkspace channelsByWorkspace = initialChannelsByWorkspace();
    // Empty or "self-vault": the personal vault is open.
    QString selectedChannelId;
    MessagesByChannel messagesByChannel;
    QList<WorkspaceMemberEntity> members;
    // The user's own photo, as the session or another device of the account last gave it; empty: none.
    QString ownAvatarUrl;
    QList<VaultItemEntity> vaultItems;
    bool isRecordingPtt = false;
    std::optional<QString> activeHuddleChannelId;
    QStringList activeHuddleParticipantIds;
    int shakeTriggerCount = 0;
    std::optional<ZorpEffectType> activeEffect;
    std::optional<QString> activeEffectChannelId;
    std::optional<QString> activeEffectChannelName;
    QList<QJsonObject> pendingContactRequests;
    QList<QJsonObject> pendingSentContactRequests;
    QList<QJsonObject> pendingGroupInvites;
    std::optional<MessageEntity> incomingNotificationMessage;
    std::optional<QString> incomingNotificationChannelName;
    std::optional<QString> incomingNotificationWorkspaceId;
    std::optional<QString> incomingNotificationChannelId;
    int notificationTriggerCount = 0;
    std::optional<QString> messageActionErrorMessage;
    int messageActionErrorTriggerCount = 0;
    std::optional<QString> incomingCallPeerId;
    std::optional<QString> incomingCallPeerName;
    std::optional<QString> incomingCallPeerAvatar;
    std::optional<QString> outgoingCallPeerId;
    std::optional<QString> outgoingCallPeerName;
    std::optional<QString> outgoingCallPeerAvatar;
    std::optional<QString> activeDirectCallPeerId;
    std::optional<QString> activeDirectCallPeerName;
    std::optional<QDateTime> activeDirectCallStartedAt;
    std::optional<QString> incomingHuddleInviteInviterId;
    std::optional<QString> incomingHuddleInviteInviterName;
    std::optional<QString> incomingHuddleInviteInviterAvatar;
    std::optional<QString> incomingHuddleInviteChannelId;
    std::optional<QString> incomingHuddleInviteChannelName;
    std::optional<QString> incomingHuddleInviteWorkspaceScope;
    bool isHuddleRecording = false;
    std::optional<QString> huddleRecordedBy;
    std::optional<MessageEntity> replyingToMessage;
    bool isSearchOpen = false;
    QString searchQuery;
    QSet<QString> loadedChannelHistories;
    // Conversations whose first history was asked for and has not arrived yet.
    QSet<QString> requestedChannelHistories;
    QSet<QString> seenWelcomeChannelIds;
    // The older messages of conversations that are not open, ahead of those in messagesByChannel
    // (conversation_bound.h).
    CompactByConversation compactMessages;
    // By conversation, the ids of the messages the account has seen deleted for everyone (this run or an
    // earlier one, remembered_deletions.h), whether it holds them or not: a reply quoting one quotes it
    // as deleted, however late it arrives.
    DeletedByConversation deletedMessageIds;

    // One value per field (an absent one keeps the field), the selected workspace's channel list, and
    // the clear flags, which win over values given for the same fields.
    struct Changes
    {
        std::optional<QList<WorkspaceEntity>> workspaces = std::nullopt;
        std::optional<QString> selectedWorkspaceId = std::nullopt;
        std::optional<ChannelsByWorkspace> channelsByWorkspace = std::nullopt;
        std::optional<QString> selectedChannelId = std::nullopt;
        std::optional<MessagesByChannel> messagesByChannel = std::nullopt;
        std::optional<QList<WorkspaceMemberEntity>> members = std::nullopt;
        std::optional<QString> ownAvatarUrl = std::nullopt;
        std::optional<QList<VaultItemEntity>> vaultItems = std::nullopt;
        std::optional<bool> isRecordingPtt = std::nullopt;
        std::optional<QString> activeHuddleChannelId = std::nullopt;
        std::optional<QStringList> activeHuddleParticipantIds = std::nullopt;
        std::optional<int> shakeTriggerCount = std::nullopt;
        std::optional<ZorpEffectType> activeEffect = std::nullopt;
        std::optional<QString> activeEffectChannelId = std::nullopt;
        std::optional<QString> activeEffectChannelName = std::nullopt;
        std::optional<QList<QJsonObject>> pendingContactRequests = std::nullopt;
        std::optional<QList<QJsonObject>> pendingSentContactRequests = std::nullopt;
        std::optional<QList<QJsonObject>> pendingGroupInvites = std::nullopt;
        std::optional<MessageEntity> incomingNotificationMessage = std::nullopt;
        std::optional<QString> incomingNotificationChannelName = std::nullopt;
        std::optional<QString> incomingNotificationWorkspaceId = std::nullopt;
        std::optional<QString> incomingNotificationChannelId = std::nullopt;
        std::optional<int> notificationTriggerCount = std::nullopt;
        std::optional<QString> messageActionErrorMessage = std::nullopt;
        std::optional<int> messageActionErrorTriggerCount = std::nullopt;
        std::optional<QString> incomingCallPeerId = std::nullopt;
        std::optional<QString> incomingCallPeerName = std::nullopt;
        std::optional<QString> incomingCallPeerAvatar = std::nullopt;
        std::optional<QString> outgoingCallPeerId = std::nullopt;
        std::optional<QString> outgoingCallPeerName = std::nullopt;
        std::optional<QString> outgoingCallPeerAvatar = std::nullopt;
        std::optional<QString> activeDirectCallPeerId = std::nullopt;
        std::optional<QString> activeDirectCallPeerName = std::nullopt;
        std::optional<QDateTime> activeDirectCallStartedAt = std::nullopt;
        std::optional<QString> incomingHuddleInviteInviterId = std::nullopt;
        std::optional<QString> incomingHuddleInviteInviterName = std::nullopt;
        std::optional<QString> incomingHuddleInviteInviterAvatar = std::nullopt;
        std::optional<QString> incomingHuddleInviteChannelId = std::nullopt;
        std::optional<QString> incomingHuddleInviteChannelName = std::nullopt;
        std::optional<QString> incomingHuddleInviteWorkspaceScope = std::nullopt;
        std::optional<bool> isHuddleRecording = std::nullopt;
        std::optional<QString> huddleRecordedBy = std::nullopt;
        std::optional<MessageEntity> replyingToMessage = std::nullopt;
        std::optional<bool> isSearchOpen = std::nullopt;
        std::optional<QString> searchQuery = std::nullopt;
        std::optional<QSet<QString>> loadedChannelHistories = std::nullopt;
        std::optional<QSet<QString>> requestedChannelHistories = std::nullopt;
        std::optional<QSet<QString>> seenWelcomeChannelIds = std::nullopt;
        std::optional<CompactByConversation> compactMessages = std::nullopt;
        // Becomes the list of the selected workspace (the one given above, else the current one).
        std::optional<QList<ChannelEntity>> channels = std::nullopt;
        bool clearActiveDirectCall = false;
        bool clearActiveEffect = false;
        // Ends the recording state too; the participant list has its own flag.
        bool clearActiveHuddle = false;
        bool clearActiveHuddleParticipants = false;
        bool clearIncomingCall = false;
        bool clearIncomingHuddleInvite = false;
        // The trigger counter stays, so the next banner still shows.
        bool clearNotification = false;
        bool clearOutgoingCall = false;
        bool clearReplyingTo = false;
    };
    ChatState copyWith(const Changes &changes) const;

    // The selected workspace, else the first one; nothing when there are none.
    std::optional<WorkspaceEntity> currentWorkspace() const;
    bool isCurrentWorkspacePersonal() const;
    // The scope own messages and direct-message ids carry: "personal" or the selected workspace's id.
    QString workspaceScope() const;
    // A corporate workspace without a list of its own shows the starter channels; a personal one
    // the personal space's list.
    QList<ChannelEntity> currentWorkspaceChannels() const;
    bool isSelfVaultSelected() const;
    std::optional<ChannelEntity> currentChannel() const;
    MessageList currentMessages() const;
    // Whether a conversation holds a message with that id, in full or compact form.
    bool holdsMessage(const QString &messageId) const;
    QList<VaultItemEntity> currentVaultItems() const;
    int unreadCountForWorkspace(const QString &workspaceId) const;
    bool hasWorkspace(const QString &workspaceId) const;
    // Whether some workspace lists the conversation (a corporate one without a list its starters).
    bool holdsChannel(const QString &channelId) const;
    // The first personal (or corporate) workspace's id, else the first workspace's; empty when none.
    QString firstWorkspaceId(bool personal) const;
    // Where a channel of this scope is filed: the workspace of that id when the user has it, otherwise
    // the personal space, which also holds channels accepted from workspaces the user does not have.
    QString workspaceForScope(const QString &scope) const;
    // The workspace a channel in the personal space comes from when the user does not have it (its
    // scope); empty for every other channel.
    QString otherWorkspaceOf(const ChannelEntity &channel) const;
    // The channels with those the personal space held for lack of `workspaceId` moved to that workspace,
    // once: the user has it now.
    ChannelsByWorkspace channelsFiledHome(const QString &workspaceId) const;

    static ChannelsByWorkspace initialChannelsByWorkspace();
    // The channels a corporate workspace starts with: "geral", "engenharia" and the team's voice room.
    static const QList<ChannelEntity> &defaultCorporateChannels();

    bool operator==(const ChatState &) const = default;
};

} // namespace vesk
