/*
 * Turns the chat state into the top bar's model. channelStatus derives the status line from one
 * channel, and channelTopBarModel gathers title, icon, workspace chip, admin badge, member stack
 * and the first voice room into one comparable value, so the bar can skip work when nothing
 * changed.
 */
#include "channel_top_bar_model.h"

#include "features/chat/presentation/cubit/chat_state.h"
#include "tulvane/tulvane_colors.h"

namespace vesk {

namespace {

// A channel member's photo as the member list has it now (a channel keeps the one of its last update).
QString currentPhoto(const ChatState &state, const GroupMemberEntity &member)
{
    // Matches emails case-insensitively and skips members with an empty email. The member list's
    // photo wins, then the channel's copy, then an empty string.
    for (const WorkspaceMemberEntity &person : state.members) {
        if (!person.email.isEmpty() && person.email.compare(member.email, Qt::CaseInsensitive) == 0)
            return person.avatarUrl.value_or(member.avatarUrl.value_or(QString()));
    }
    return member.avatarUrl.value_or(QString());
}

} // namespace

ChannelStatus channelStatus(const ChannelEntity &channel)
{
    if (channel.type == ChannelType::directMessage) {
        if (channel.isOnline)
            return {QStringLiteral("Online agora"), StatusDot::Green};
        return {QStringLiteral("Offline"), StatusDot::Grey};
    }
    if (channel.type == ChannelType::voiceHuddle) {
        // Example: no one connected gives "Sala de voz" with no dot; three give "3 conectados no
        // Huddle" with a green dot.
        const qsizetype inRoom = channel.activeVoiceUsers.size();
        if (inRoom < 1)
            return {QStringLiteral("Sala de voz"), StatusDot::None};
        return {QString::number(inRoom) + QStringLiteral(" conectados no Huddle"), StatusDot::Green};
    }
    // A topic made only of spaces counts as none and falls through to the member counts.
    const QString topic = channel.topic.value_or(QString()).trimmed();
    if (!topic.isEmpty())
        return {topic, StatusDot::None};
    const qsizetype members = channel.members.size();
    // With no members and no topic, the status has empty text and no dot.
    if (members < 1)
        return {};
    qsizetype online = 0;
    for (const GroupMemberEntity &member : channel.members) {
        if (member.isOnline)
            ++online;
    }
    // Example: 5 members with 2 online give "5 membros • 2 online" and a green dot; 1 member with
    // none online gives "1 membro" and no dot.
    QString text
        = QString::number(members) + (members == 1 ? QStringLiteral(" membro") : QStringLiteral(" membros"));
    if (online < 1)
        return {text, StatusDot::None};
    text += QStringLiteral(" • ") + QString::number(online) + QStringLiteral(" online");
    return {text, StatusDot::Green};
}

std::optional<ChannelTopBarModel> channelTopBarModel(const ChatState &state, bool narrow,
                                                     const std::optional<WorkspaceMemberEntity> &peer)
{
    const std::optional<ChannelEntity> channel = state.currentChannel();
    // There is no model while no channel is open or while the self vault is selected.
    if (!channel || state.isSelfVaultSelected())
        return std::nullopt;
    ChannelTopBarModel model;
    model.channelId = channel->id;
    model.title = channel->name;
    model.narrow = narrow;
    model.isDirectMessage = channel->type == ChannelType::directMessage;
    // A direct message is as online as its peer is in the member list: one source for the list and here.
    ChannelEntity presented = *channel;
    if (model.isDirectMessage && peer)
        presented.isOnline = peer->isOnline;
    model.status = channelStatus(presented);
    model.isVoiceRoom = channel->type == ChannelType::voiceHuddle;
    model.searchOpen = state.isSearchOpen;

    const WorkspaceEntity workspace = WorkspaceEntity::pick(state.workspaces, state.selectedWorkspaceId);
    // Either the picked workspace or the state may mark the workspace personal.
    model.personal = workspace.isPersonal || state.isCurrentWorkspacePersonal();
    model.workspaceEmoji = model.personal ? QStringLiteral("🏠") : workspace.emoji;
    model.workspaceName = model.personal ? QString() : workspace.name;
    // The account server sends the role in capitals.
    model.showAdmin = !model.personal && !model.isDirectMessage && workspace.role
        && workspace.role->compare(QLatin1String("admin"), Qt::CaseInsensitive) == 0;

    if (model.isDirectMessage) {
        model.icon = ChannelTopBarModel::Icon::Avatar;
        // The emoji falls back from the peer's to the channel's avatar and then to a person glyph.
        QString emoji = peer ? peer->avatar : QString();
        if (emoji.isEmpty())
            emoji = channel->avatar.value_or(QString());
        if (emoji.isEmpty())
            emoji = QStringLiteral("👤");
        model.avatar = AvatarLook {emoji, peer ? peer->avatarUrl.value_or(QString()) : QString(),
                                   tulvane::colors::transparent, std::nullopt, 1};
        model.online = presented.isOnline;
    } else if (model.isVoiceRoom) {
        model.icon = ChannelTopBarModel::Icon::Speaker;
    } else if (model.personal || channel->isGroup()) {
        model.icon = ChannelTopBarModel::Icon::Group;
    } else {
        model.icon = ChannelTopBarModel::Icon::Hash;
    }

    if (!model.isDirectMessage) {
        // Example: 7 members put the first 3 in the stack and give stackMore 4; 2 members give 2
        // and 0.
        const qsizetype shown = qMin<qsizetype>(3, channel->members.size());
        for (qsizetype i = 0; i < shown; ++i) {
            const GroupMemberEntity &member = channel->members[i];
            model.stack.append(AvatarLook {member.avatar.isEmpty() ? QStringLiteral("👤") : member.avatar,
                                           currentPhoto(state, member), tulvane::colors::panel, std::nullopt,
                                           1});
        }
        model.stackMore = int(channel->members.size() - shown);
    }
    const QList<ChannelEntity> channels = state.currentWorkspaceChannels();
    // Takes the first voice room in channel order. The id stays empty when there is none, which
    // hides the Huddle button.
    for (const ChannelEntity &candidate : channels) {
        if (candidate.type == ChannelType::voiceHuddle) {
            model.firstVoiceRoomId = candidate.id;
            break;
        }
    }
    return model;
}

} // namespace vesk
