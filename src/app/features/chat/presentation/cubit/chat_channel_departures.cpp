/*
 * Finds and handles channels the user has lost. departedIn compares the channels held here with a
 * server list. letGo removes a lost channel from every workspace, leaves its huddle, keeps a
 * positive unread count and posts a Portuguese notice through the message-action error fields.
 * withUnreadGivenBack restores that count when the channel comes back, and rejoinHuddle resends
 * the join for the active huddle. Member ids and emails are trimmed and lower-cased before lookup
 * in the user's own ids.
 */
#include "chat_channels.h"
#include "chat_state_port.h"
#include "features/chat/data/zorp_server_client.h"
#include "tulvane/tulvane_isolated_name.h"

#include <QHash>
#include <algorithm>

namespace vesk {

// Returns a copy of the first channel with this id, searching workspaces in key order.
std::optional<ChannelEntity> ChatChannels::held(const QString &channelId) const
{
    const ChannelsByWorkspace &channels = _state.current().channelsByWorkspace;
    for (const QString &workspaceId : channels.keys()) {
        for (const ChannelEntity &channel : *channels.find(workspaceId)) {
            if (channel.id == channelId)
                return channel;
        }
    }
    return std::nullopt;
}

namespace {

bool names(const QList<GroupMemberEntity> &members, const QSet<QString> &ids)
{
    return std::any_of(members.cbegin(), members.cend(), [&ids](const GroupMemberEntity &member) {
        return ids.contains(member.userId.trimmed().toLower())
            || ids.contains(member.email.trimmed().toLower());
    });
}

// A channel counts as direct by its type or by the "dm_" id prefix.
bool isDirect(const ChannelEntity &channel)
{
    return channel.type == ChannelType::directMessage || channel.id.startsWith(QLatin1String("dm_"));
}

} // namespace

bool ChatChannels::namesUser(const QList<GroupMemberEntity> &members) const
{
    return names(members, _hooks.ownIds());
}

// An empty member list, or no known own ids, gives false: a list that names nobody is never read
// as a removal.
bool ChatChannels::leavesOutUser(const QList<GroupMemberEntity> &members) const
{
    const QSet<QString> ids = _hooks.ownIds();
    return !members.isEmpty() && !ids.isEmpty() && !names(members, ids);
}

// Example: a confirmed, held channel "c1" lists the user. It is departed if the server list lacks
// "c1", or lists it with members that do not include the user.
QStringList ChatChannels::departedIn(const QList<ChannelEntity> &listed) const
{
    const QSet<QString> ids = _hooks.ownIds();
    if (ids.isEmpty())
        return {};
    QHash<QString, ChannelEntity> byId;
    for (const ChannelEntity &channel : listed)
        byId.insert(channel.id, channel);
    QStringList departed;
    const ChannelsByWorkspace &channels = _state.current().channelsByWorkspace;
    for (const QString &workspaceId : channels.keys()) {
        for (const ChannelEntity &channel : *channels.find(workspaceId)) {
            // Only a channel the server showed with the user in it can be taken away: one made here and
            // not yet confirmed, or one open to all, cannot.
            if (isDirect(channel) || !_confirmed.contains(channel.id) || departed.contains(channel.id)
                || !names(channel.members, ids))
                continue;
            const auto found = byId.constFind(channel.id);
            if (found == byId.cend() || leavesOutUser(found->members))
                departed.append(channel.id);
        }
    }
    return departed;
}

void ChatChannels::letGo(const QString &channelId, Departure why)
{
    // Looked up before removeEverywhere, which drops it from state.
    const std::optional<ChannelEntity> channel = held(channelId);
    // Its huddle ends here, and a recording the user runs there with it.
    if (_state.current().activeHuddleChannelId == channelId)
        leaveHuddle();
    removeEverywhere(channelId);
    _confirmed.remove(channelId);
    if (!channel)
        return;
    // Only a positive count is kept, for withUnreadGivenBack to restore if the channel reappears.
    if (channel->unreadCount > 0)
        _unreadOfDeparted.insert(channelId, channel->unreadCount);
    const QString name = QStringLiteral("#") + tulvane::isolatedName(channel->name);
    QString text = QStringLiteral("Você foi removido do canal ") + name + QLatin1Char('.');
    if (why == Departure::deleted)
        text = QStringLiteral("O canal ") + name + QStringLiteral(" foi apagado.");
    const ChatState &current = _state.current();
    // The trigger count is bumped so the same text is shown again on a repeat.
    _state.apply(
        current.copyWith({.messageActionErrorMessage = text,
                          .messageActionErrorTriggerCount = current.messageActionErrorTriggerCount + 1}));
}

// One-shot: the saved count is erased once it has been given back.
ChannelEntity ChatChannels::withUnreadGivenBack(ChannelEntity channel)
{
    if (const auto unread = _unreadOfDeparted.constFind(channel.id); unread != _unreadOfDeparted.cend()) {
        channel.unreadCount = *unread;
        _unreadOfDeparted.erase(unread);
    }
    return channel;
}

void ChatChannels::rejoinHuddle()
{
    const std::optional<QString> room = _state.current().activeHuddleChannelId;
    // With no active huddle there is nothing to rejoin.
    if (!room)
        return;
    OrderedJsonObject payload;
    payload.add(QStringLiteral("workspace_scope"), huddleScope(*room));
    _serverClient.sendEnvelope(QStringLiteral("huddle_join"), EnvelopeAddress {.channelId = *room}, payload);
}

} // namespace vesk
