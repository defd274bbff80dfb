/*
 * Builds direct-message channel ids from a scope and two user ids, and reads the scope back out of
 * them. ensureChannel adds or renames the channel in a workspace's list in the state, then
 * requests its history; open routes through it and selects the channel, or calls the self-vault
 * hook when the member is the signed-in user. currentPeer maps the open direct channel back to a
 * member, first by recomputing each member's id, then by matching the two ids stored in the
 * channel id.
 */
#include "direct_messages.h"

#include "channel_history_request.h"
#include "chat_state_port.h"
#include "core/ordered_json.h"
#include "features/chat/data/zorp_server_client.h"

#include <algorithm>

namespace vesk {

namespace {

const QString kDmPrefix = QStringLiteral("dm_");
const QString kDmSeparator = QStringLiteral("::");

} // namespace

DirectMessages::DirectMessages(ChatStatePort &state, ZorpServerClient &serverClient, Hooks hooks)
    : _state(state)
    , _serverClient(serverClient)
    , _hooks(std::move(hooks))
{ }

QString DirectMessages::userId() const
{
    return _serverClient.userId().value_or(QString());
}

QString DirectMessages::channelId(const QString &scope, const QString &otherUserId) const
{
    // Both ids are lowercased, trimmed and sorted, so either side computes the same id: user "B@x"
    // with "a@x" in scope "w1" gives "dm_w1::a@x::b@x". Without a signed-in user the own id is
    // empty and sorts first.
    QStringList ids {userId().toLower().trimmed(), otherUserId.toLower().trimmed()};
    std::sort(ids.begin(), ids.end());
    return kDmPrefix + scope + kDmSeparator + ids[0] + kDmSeparator + ids[1];
}

QString DirectMessages::channelIdWith(const QString &otherUserId) const
{
    return channelId(_state.current().workspaceScope(), otherUserId);
}

std::optional<QString> DirectMessages::workspaceIdFromChannelId(const QString &channelId)
{
    if (!channelId.startsWith(kDmPrefix))
        return std::nullopt;
    // The search starts after the prefix, so the scope is everything up to the first separator:
    // "dm_w1::a::b" gives "w1", and an id with no separator gives nothing.
    const qsizetype separator = channelId.indexOf(kDmSeparator, kDmPrefix.size());
    if (separator < 0)
        return std::nullopt;
    return channelId.mid(kDmPrefix.size(), separator - kDmPrefix.size());
}

QString DirectMessages::workspaceOf(const ChatState &state, const QString &channelId)
{
    const std::optional<QString> scope = workspaceIdFromChannelId(channelId);
    if (!scope || *scope == QLatin1String("personal"))
        return state.firstWorkspaceId(true);
    return state.hasWorkspace(*scope) ? *scope : state.firstWorkspaceId(false);
}

QString DirectMessages::ensureChannel(const WorkspaceMemberEntity &member, const QString &workspaceId,
                                      const QString &scope)
{
    // The other side is keyed by the member's e-mail, so the id matches what currentPeer
    // recomputes from member e-mails.
    const QString id = channelId(scope, member.email);
    const ChatState &current = _state.current();
    QList<ChannelEntity> list = current.channelsByWorkspace.value(workspaceId);
    const auto known
        = std::find_if(list.begin(), list.end(), [&id](const ChannelEntity &c) { return c.id == id; });
    // changed is cleared only when the channel is already listed under the same name, or the
    // member has no name, so the state is applied only on a real change.
    bool changed = true;
    if (known == list.end()) {
        ChannelEntity channel;
        channel.id = id;
        channel.name = member.name;
        channel.avatar = member.avatar;
        channel.type = ChannelType::directMessage;
        // The new conversation starts with the peer's presence, as the member rows show it.
        channel.isOnline = member.isOnline;
        list.append(channel);
    } else if (known->name != member.name && !member.name.isEmpty()) {
        // Named as the person is listed now (a contact removed and added again).
        known->name = member.name;
    } else {
        changed = false;
    }
    if (changed) {
        ChannelsByWorkspace channels = current.channelsByWorkspace;
        channels.insert(workspaceId, list);
        _state.apply(current.copyWith({.channelsByWorkspace = channels}));
    }
    // History is requested on every call, even for a channel already listed, so reopening a
    // conversation asks the server again.
    requestChannelHistory(_state, _serverClient, id, {});
    return id;
}

std::optional<WorkspaceMemberEntity> DirectMessages::currentPeer() const
{
    const ChatState &current = _state.current();
    const std::optional<ChannelEntity> channel = current.currentChannel();
    if (!channel || channel->type != ChannelType::directMessage)
        return std::nullopt;
    const QList<WorkspaceMemberEntity> &members = current.members;
    for (const WorkspaceMemberEntity &member : members) {
        // First pass: recompute each member's id in the current scope; a channel created in
        // another scope never matches here and falls through to the parsing below.
        if (channelIdWith(member.email) == channel->id)
            return member;
    }
    // "dm_<scope>::<first>::<second>": the other id is the one that is not the user's. Exact matches
    // only, so "jo" never picks "joana@x".
    const QStringList parts = channel->id.split(kDmSeparator);
    // Exactly three parts are needed, the prefixed scope and the two ids; any other shape yields
    // no peer.
    if (parts.size() != 3 || !parts[0].startsWith(kDmPrefix))
        return std::nullopt;
    const QString me = userId().toLower().trimmed();
    QStringList others;
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString id = parts[i].toLower().trimmed();
        // With a conversation with oneself both parts equal the user's id, so nothing is kept and
        // no peer is found.
        if (!id.isEmpty() && id != me)
            others << id;
    }
    const auto matching = [&](auto field) -> std::optional<WorkspaceMemberEntity> {
        for (const WorkspaceMemberEntity &member : members) {
            const QString value = field(member).toLower().trimmed();
            // The signed-in user's own row is never returned, even when one of its fields matches.
            if (member.email.toLower().trimmed() != me && others.contains(value))
                return member;
        }
        return std::nullopt;
    };
    // An e-mail match anywhere in the members wins over any user-name match, not only over the
    // same member's.
    if (auto byEmail = matching([](const WorkspaceMemberEntity &m) { return m.email; }))
        return byEmail;
    return matching([](const WorkspaceMemberEntity &m) { return m.username; });
}

void DirectMessages::open(const WorkspaceMemberEntity &member)
{
    const QString me = userId().toLower();
    // Compared without trimming, unlike the id computation. An empty user id never matches, so
    // opening without a signed-in user still builds a channel.
    if (!me.isEmpty()
        && (me == member.email.toLower() || me == member.id.toLower() || me == member.username.toLower())) {
        _hooks.openSelfVault();
        return;
    }
    const ChatState &current = _state.current();
    // The channel goes into the selected workspace's list under the current scope. ensureChannel
    // may already have applied a new state, so the state is read again before selecting.
    const QString id = ensureChannel(member, current.selectedWorkspaceId, current.workspaceScope());
    _state.apply(_state.current().copyWith({.selectedChannelId = id}));
}

} // namespace vesk
