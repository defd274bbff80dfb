/*
 * Builds and reads direct message channel ids of the form "dm_<scope>::<a>::<b>". Both user ids
 * are lower-cased, trimmed and sorted, so both sides of a conversation derive the same id.
 * ensureDirectMessageChannel adds the channel to a workspace's list when it is missing, and always
 * sends a join. openDirectMessage selects that channel, or opens the self vault when the member is
 * the user. currentDmPeer maps the current channel back to a member.
 */
#include "chat_cubit.h"
#include "features/chat/data/zorp_server_client.h"

#include <algorithm>

namespace vesk {

namespace {

const QString kDmPrefix = QStringLiteral("dm_");
const QString kDmSeparator = QStringLiteral("::");

} // namespace

QString ChatCubit::directMessageChannelId(const QString &scope, const QString &otherUserId) const
{
    // With the user "Bia@x", the peer "ana@x" and scope "ws1", the id is "dm_ws1::ana@x::bia@x".
    QStringList ids {chatUserId().toLower().trimmed(), otherUserId.toLower().trimmed()};
    std::sort(ids.begin(), ids.end());
    return kDmPrefix + scope + kDmSeparator + ids[0] + kDmSeparator + ids[1];
}

QString ChatCubit::getDirectMessageChannelId(const QString &otherUserId) const
{
    return directMessageChannelId(state().workspaceScope(), otherUserId);
}

std::optional<QString> ChatCubit::workspaceIdFromDmChannelId(const QString &channelId)
{
    // "dm_ws1::a::b" gives "ws1"; an id without a prefix or a separator gives nothing.
    if (!channelId.startsWith(kDmPrefix))
        return std::nullopt;
    const qsizetype separator = channelId.indexOf(kDmSeparator, kDmPrefix.size());
    if (separator < 0)
        return std::nullopt;
    return channelId.mid(kDmPrefix.size(), separator - kDmPrefix.size());
}

QString ChatCubit::ensureDirectMessageChannel(const WorkspaceMemberEntity &member, const QString &workspaceId,
                                              const QString &scope)
{
    const QString channelId = directMessageChannelId(scope, member.email);
    QList<ChannelEntity> list = state().channelsByWorkspace.value(workspaceId);
    const bool known = std::any_of(list.cbegin(), list.cend(),
                                   [&channelId](const ChannelEntity &c) { return c.id == channelId; });
    if (!known) {
        ChannelEntity channel;
        channel.id = channelId;
        channel.name = member.name;
        channel.avatar = member.avatar;
        channel.type = ChannelType::directMessage;
        // The new conversation starts with the peer's presence, as the member rows show it.
        channel.isOnline = member.isOnline;
        list.append(channel);
        ChannelsByWorkspace channels = state().channelsByWorkspace;
        channels.insert(workspaceId, list);
        emit(state().copyWith({.channelsByWorkspace = channels}));
    }
    // The join is sent even for a channel that is already listed.
    _serverClient.sendEnvelope(QStringLiteral("join_channel"), EnvelopeAddress {.channelId = channelId});
    return channelId;
}

std::optional<WorkspaceMemberEntity> ChatCubit::currentDmPeer() const
{
    const std::optional<ChannelEntity> channel = state().currentChannel();
    if (!channel || channel->type != ChannelType::directMessage)
        return std::nullopt;
    const QList<WorkspaceMemberEntity> &members = state().members;
    for (const WorkspaceMemberEntity &member : members) {
        // First pass: each member's id is rebuilt with the current scope and compared whole.
        if (getDirectMessageChannelId(member.email) == channel->id)
            return member;
    }
    // "dm_<scope>::<first>::<second>": the other id is the one that is not the user's. Exact matches
    // only, so "jo" never picks "joana@x".
    const QStringList parts = channel->id.split(kDmSeparator);
    // A scope that itself contains "::" splits into more than three parts and gives no peer.
    if (parts.size() != 3 || !parts[0].startsWith(kDmPrefix))
        return std::nullopt;
    const QString me = chatUserId().toLower().trimmed();
    QStringList others;
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString id = parts[i].toLower().trimmed();
        if (!id.isEmpty() && id != me)
            others << id;
    }
    const auto matching = [&](auto field) -> std::optional<WorkspaceMemberEntity> {
        for (const WorkspaceMemberEntity &member : members) {
            const QString value = field(member).toLower().trimmed();
            // Members who are the user are skipped, and an email match is preferred over a
            // username match.
            if (member.email.toLower().trimmed() != me && others.contains(value))
                return member;
        }
        return std::nullopt;
    };
    if (auto byEmail = matching([](const WorkspaceMemberEntity &m) { return m.email; }))
        return byEmail;
    return matching([](const WorkspaceMemberEntity &m) { return m.username; });
}

void ChatCubit::openDirectMessage(const WorkspaceMemberEntity &member)
{
    const QString me = chatUserId().toLower();
    // An empty user id matches no one, so the vault is then never chosen; email, id and username
    // are compared without case.
    if (!me.isEmpty()
        && (me == member.email.toLower() || me == member.id.toLower() || me == member.username.toLower())) {
        openSelfVault();
        return;
    }
    const QString channelId
        = ensureDirectMessageChannel(member, state().selectedWorkspaceId, state().workspaceScope());
    emit(state().copyWith({.selectedChannelId = channelId}));
}

} // namespace vesk
