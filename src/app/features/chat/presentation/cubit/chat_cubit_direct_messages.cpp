#include "chat_cubit.h"
#include "features/chat/data/zorp_server_client.h"

#include <algorithm>

namespace vesk {

namespace {

const QString kDmPrefix = QStringLiteral("dm_");
const QString kDmSeparator = QStringLiteral("::");

} // namespace

QString ChatCubit::workspaceScope() const
{
    if (state().isCurrentWorkspacePersonal())
        return QStringLiteral("personal");
    return state().selectedWorkspaceId;
}

QString ChatCubit::directMessageChannelId(const QString &scope, const QString &otherUserId) const
{
    QStringList ids {chatUserId().toLower().trimmed(), otherUserId.toLower().trimmed()};
    std::sort(ids.begin(), ids.end());
    return kDmPrefix + scope + kDmSeparator + ids[0] + kDmSeparator + ids[1];
}

QString ChatCubit::getDirectMessageChannelId(const QString &otherUserId) const
{
    return directMessageChannelId(workspaceScope(), otherUserId);
}

std::optional<QString> ChatCubit::workspaceIdFromDmChannelId(const QString &channelId)
{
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
        list.append(channel);
        ChannelsByWorkspace channels = state().channelsByWorkspace;
        channels.insert(workspaceId, list);
        emit(state().copyWith({.channelsByWorkspace = channels}));
    }
    _serverClient.sendEnvelope(QStringLiteral("join_channel"), EnvelopeAddress {.channelId = channelId});
    return channelId;
}

void ChatCubit::openDirectMessage(const WorkspaceMemberEntity &member)
{
    const QString me = chatUserId().toLower();
    if (!me.isEmpty()
        && (me == member.email.toLower() || me == member.id.toLower() || me == member.username.toLower())) {
        openSelfVault();
        return;
    }
    const QString channelId
        = ensureDirectMessageChannel(member, state().selectedWorkspaceId, workspaceScope());
    emit(state().copyWith({.selectedChannelId = channelId}));
}

} // namespace vesk
