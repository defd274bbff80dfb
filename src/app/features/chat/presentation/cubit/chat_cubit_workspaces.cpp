/*
 * Forwards the cubit's workspace, search, welcome-message, channel, group, huddle and
 * direct-message commands to three collaborators: _workspaces, _channels and _directMessages. Each
 * method passes its arguments through unchanged and returns what the collaborator returns, so the
 * state changes and server calls happen in those objects and not here. Only
 * workspaceIdFromDmChannelId uses no collaborator, calling a static of DirectMessages instead.
 */
#include "chat_channels.h"
#include "chat_cubit.h"
#include "chat_workspaces.h"
#include "direct_messages.h"

namespace vesk {

void ChatCubit::selectWorkspace(const QString &workspaceId)
{
    _workspaces->selectWorkspace(workspaceId);
}

void ChatCubit::selectChannel(const QString &channelId)
{
    _workspaces->selectChannel(channelId);
}

void ChatCubit::openSelfVault()
{
    _workspaces->openSelfVault();
}

void ChatCubit::addPersonalWorkspace(const QString &name, const QString &emoji)
{
    _workspaces->addPersonalWorkspace(name, emoji);
}

void ChatCubit::addCorporateWorkspace(const QString &name, const std::optional<QString> &id)
{
    _workspaces->addCorporateWorkspace(name, id);
}

void ChatCubit::dismissNotification()
{
    _workspaces->dismissNotification();
}

void ChatCubit::markChannelWelcomeSeen(const QString &channelId)
{
    _workspaces->markWelcomeSeen(channelId);
}

void ChatCubit::persistChannelWelcomeSeen(const QString &channelId)
{
    // Goes to persistWelcomeSeen, not markWelcomeSeen: the three welcome methods here map to three
    // different calls of _workspaces.
    _workspaces->persistWelcomeSeen(channelId);
}

void ChatCubit::checkAndMarkWelcomeSeenIfSaved(const QString &channelId)
{
    // Delegates to markWelcomeSeenIfSaved, so whether the mark is set depends on that object's
    // saved record for the channel.
    _workspaces->markWelcomeSeenIfSaved(channelId);
}

void ChatCubit::openSearch()
{
    _workspaces->openSearch();
}

void ChatCubit::closeSearch()
{
    _workspaces->closeSearch();
}

void ChatCubit::toggleSearch()
{
    _workspaces->toggleSearch();
}

void ChatCubit::setSearchQuery(const QString &query)
{
    _workspaces->setSearchQuery(query);
}

void ChatCubit::createChannel(const QString &name, ChannelType type, const QStringList &memberEmails,
                              bool isPrivate, const std::optional<QString> &topic)
{
    _channels->create(name, type, memberEmails, isPrivate, topic);
}

void ChatCubit::deleteChannel(const QString &channelId)
{
    // Delegates to remove; the two "locally" methods below call other members of _channels.
    _channels->remove(channelId);
}

void ChatCubit::deleteChannelLocally(const QString &channelId)
{
    // Calls removeFromSelectedWorkspace, while removeChannelLocally calls removeEverywhere, so the
    // two similar public names reach different scopes.
    _channels->removeFromSelectedWorkspace(channelId);
}

void ChatCubit::removeChannelLocally(const QString &channelId)
{
    _channels->removeEverywhere(channelId);
}

void ChatCubit::leaveGroup(const QString &channelId)
{
    _channels->leaveGroup(channelId);
}

void ChatCubit::addGroupMember(const QString &channelId, const QString &email)
{
    _channels->addGroupMember(channelId, email);
}

void ChatCubit::removeGroupMember(const QString &channelId, const QString &userId)
{
    _channels->removeGroupMember(channelId, userId);
}

void ChatCubit::updateGroupRole(const QString &channelId, const QString &userId, GroupRole role)
{
    _channels->updateGroupRole(channelId, userId, role);
}

void ChatCubit::updateGroupInfo(const QString &channelId, const QString &name, const QString &topic)
{
    _channels->updateGroupInfo(channelId, name, topic);
}

void ChatCubit::updateGroupPrivacy(const QString &channelId, const GroupPrivacySettings &privacy)
{
    _channels->updateGroupPrivacy(channelId, privacy);
}

void ChatCubit::respondToGroupInvite(const QString &channelId, bool accept)
{
    _channels->respondToGroupInvite(channelId, accept);
}

void ChatCubit::toggleHuddle(const QString &channelId)
{
    _channels->toggleHuddle(channelId);
}

void ChatCubit::leaveHuddle()
{
    _channels->leaveHuddle();
}

QString ChatCubit::getDirectMessageChannelId(const QString &otherUserId) const
{
    // Const: asks _directMessages for the id and changes nothing here.
    return _directMessages->channelIdWith(otherUserId);
}

void ChatCubit::openDirectMessage(const WorkspaceMemberEntity &member)
{
    _directMessages->open(member);
}

std::optional<QString> ChatCubit::workspaceIdFromDmChannelId(const QString &channelId)
{
    // Reads no member of the cubit; the same static helper is what the effects and presence code
    // use to get a workspace from a direct-message channel id.
    return DirectMessages::workspaceIdFromChannelId(channelId);
}

std::optional<WorkspaceMemberEntity> ChatCubit::currentDmPeer() const
{
    return _directMessages->currentPeer();
}

QString ChatCubit::ensureDirectMessageChannel(const WorkspaceMemberEntity &member, const QString &workspaceId,
                                              const QString &scope)
{
    // Returns the channel id that ensureChannel produces for the member in the given workspace and
    // scope.
    return _directMessages->ensureChannel(member, workspaceId, scope);
}

} // namespace vesk
