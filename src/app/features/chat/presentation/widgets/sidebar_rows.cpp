/*
 * Builds the flat list of sidebar rows from the chat state in display order: members (those with
 * unread messages first, then online, an offline divider, then offline), received and sent contact
 * requests, huddles and boards outside personal workspaces, channels or groups, and, outside
 * personal workspaces, direct messages. Each row's key is prefixed by its kind, so the model can
 * match rows across rebuilds and update them in place. The viewer supplies the session identity
 * and the function that turns an email into a direct-message conversation id.
 */
#include "sidebar_rows.h"

#include "features/chat/presentation/cubit/chat_state.h"
#include "tulvane/tulvane_isolated_name.h"

#include <QHash>
#include <QSet>

namespace vesk {

namespace {

QString rowMemberKey(const WorkspaceMemberEntity &member)
{
    if (!member.username.isEmpty())
        return member.username.toLower();
    const qsizetype at = member.email.indexOf(QLatin1Char('@'));
    return (at >= 0 ? member.email.left(at) : member.email).toLower();
}

// The selected workspace's kind; without one, personal.
bool selectedIsPersonal(const ChatState &state)
{
    // Looks the flag up in the workspace list; when no workspace matches the selected id it
    // answers true.
    for (const WorkspaceEntity &workspace : state.workspaces) {
        if (workspace.id == state.selectedWorkspaceId)
            return workspace.isPersonal;
    }
    return true;
}

// The unread count of each conversation (the first of an id), looked up per member row, not searched.
QHash<QString, int> unreadByChannel(const QList<ChannelEntity> &channels)
{
    QHash<QString, int> unread;
    unread.reserve(channels.size());
    for (const ChannelEntity &channel : channels)
        unread.insert(channel.id, unread.value(channel.id, channel.unreadCount));
    return unread;
}

SidebarRow headerRow(const QString &key, const QString &text, SidebarAddAction action, bool spaced)
{
    SidebarRow row;
    row.kind = SidebarRowKind::Header;
    // The prefixes keep headers, hints, members and channels from sharing a key even when their
    // suffixes match.
    row.key = QStringLiteral("header:") + key;
    row.text = text;
    row.addAction = action;
    row.spaced = spaced;
    return row;
}

SidebarRow hint(const QString &key, const QString &text)
{
    SidebarRow row;
    row.kind = SidebarRowKind::Hint;
    row.key = QStringLiteral("hint:") + key;
    row.text = text;
    return row;
}

SidebarRow channelRow(SidebarRowKind kind, const ChannelEntity &channel, const ChatState &state,
                      bool personal)
{
    SidebarRow row;
    row.kind = kind;
    row.key = QStringLiteral("channel:") + channel.id;
    row.text = channel.name;
    row.channel = channel;
    row.unread = channel.unreadCount;
    row.conversation = channel.id;
    row.selected = state.selectedChannelId == channel.id;
    row.active = state.activeHuddleChannelId == channel.id;
    row.personal = personal;
    // A non-empty origin makes the row 50 px tall and adds a line under the name.
    row.origin = state.otherWorkspaceOf(channel);
    return row;
}

QString text(const QJsonObject &request, const char *key)
{
    const QJsonValue value = request.value(QLatin1String(key));
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return QString::number(value.toDouble());
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return {};
}

} // namespace

QString otherWorkspaceLabel(const QString &workspace)
{
    return QStringLiteral("🏢 Canal de ") + tulvane::isolatedName(workspace);
}

QList<WorkspaceMemberEntity> uniqueMembers(const QList<WorkspaceMemberEntity> &members)
{
    QList<WorkspaceMemberEntity> kept;
    QSet<QString> seen;
    // The first member of each key in input order is kept; later ones with that key are dropped.
    for (const WorkspaceMemberEntity &member : members) {
        const QString key = rowMemberKey(member);
        if (seen.contains(key))
            continue;
        seen.insert(key);
        kept.append(member);
    }
    return kept;
}

std::optional<WorkspaceMemberEntity>
findDirectMessagePeer(const QList<WorkspaceMemberEntity> &members, const QString &channelId,
                      const std::function<QString(const QString &)> &dmId)
{
    for (const WorkspaceMemberEntity &member : members) {
        // The first member whose computed id equals the channel's wins; the id function runs per
        // member until a match.
        if (dmId(member.email) == channelId)
            return member;
    }
    return std::nullopt;
}

QList<SidebarRow> buildSidebarRows(const ChatState &state, const SidebarViewer &viewer)
{
    QList<SidebarRow> rows;
    const auto header = [](const QString &key, const QString &text, SidebarAddAction action, bool spaced) {
        return headerRow(key, text, action, spaced);
    };
    // Two personal checks: kindPersonal comes from the workspace list and picks labels and the
    // rows' personal flag, while personal comes from the state and decides which sections exist.
    const bool kindPersonal = selectedIsPersonal(state);
    const bool personal = state.isCurrentWorkspacePersonal();
    const QList<ChannelEntity> channels = state.currentWorkspaceChannels();
    const QHash<QString, int> unreadCounts = unreadByChannel(channels);
    // A person's row is highlighted only while their conversation is the one shown.
    const bool selectedIsShown = state.isSelfVaultSelected() || state.currentChannel().has_value();

    // Contacts or team members.
    const QList<WorkspaceMemberEntity> members = uniqueMembers(state.members);
    // Counted after duplicates are dropped, so the header's number equals the member rows listed.
    const QString count = QStringLiteral(" (") + QString::number(members.size()) + QLatin1Char(')');
    rows.append(
        header(QStringLiteral("contacts"),
               (kindPersonal ? QStringLiteral("👥 CONTATOS") : QStringLiteral("👥 MEMBROS DA EQUIPE")) + count,
               SidebarAddAction::AddContact, false));
    if (members.isEmpty())
        rows.append(hint(QStringLiteral("contacts"), QStringLiteral("Nenhum contato adicionado ainda")));
    QList<SidebarRow> unread;
    QList<SidebarRow> online;
    QList<SidebarRow> offline;
    for (const WorkspaceMemberEntity &member : members) {
        SidebarRow row;
        row.kind = SidebarRowKind::Member;
        row.key = QStringLiteral("member:") + rowMemberKey(member);
        row.member = member;
        row.text = member.name;
        row.isOwn = isOwnMember(member, viewer.sessionEmail, viewer.sessionUserId);
        const QString direct = viewer.directMessageId(member.email);
        // The own row opens the vault, yet its unread count below still comes from its
        // direct-message id.
        row.conversation = row.isOwn ? ChatState::kSelfVaultChannelId : direct;
        row.selected = selectedIsShown && state.selectedChannelId == row.conversation;
        // A member with no channel for their direct-message id gets 0.
        row.unread = unreadCounts.value(direct);
        row.personal = kindPersonal;
        // Any unread count puts a member first whatever their presence, so online and offline only
        // split the members with none.
        if (row.unread > 0)
            unread.append(std::move(row));
        else if (member.isOnline)
            online.append(std::move(row));
        else
            offline.append(std::move(row));
    }
    rows.append(std::move(unread));
    rows.append(std::move(online));
    if (!online.isEmpty() && !offline.isEmpty()) {
        SidebarRow divider;
        divider.kind = SidebarRowKind::OfflineDivider;
        divider.key = QStringLiteral("divider:offline");
        divider.text = QStringLiteral("OFFLINE");
        rows.append(divider);
    }
    rows.append(std::move(offline));

    if (!state.pendingContactRequests.isEmpty()) {
        rows.append(header(QStringLiteral("requests"),
                           QStringLiteral("🔔 SOLICITAÇÕES (")
                               + QString::number(state.pendingContactRequests.size()) + QLatin1Char(')'),
                           SidebarAddAction::None, true));
        int index = 0;
        for (const QJsonObject &request : state.pendingContactRequests) {
            SidebarRow row;
            row.kind = SidebarRowKind::ContactRequest;
            // The running index joins the email so two requests from one sender keep distinct
            // keys; removing an earlier request shifts the keys of the later ones.
            row.key = QStringLiteral("request:") + QString::number(index++) + QLatin1Char(':')
                + text(request, "sender_email");
            row.request = request;
            row.text = text(request, "sender_name");
            rows.append(row);
        }
    }
    if (!state.pendingSentContactRequests.isEmpty()) {
        rows.append(header(QStringLiteral("sent"),
                           QStringLiteral("⏳ AGUARDANDO ACEITE (")
                               + QString::number(state.pendingSentContactRequests.size()) + QLatin1Char(')'),
                           SidebarAddAction::None, true));
        int index = 0;
        for (const QJsonObject &request : state.pendingSentContactRequests) {
            SidebarRow row;
            row.kind = SidebarRowKind::SentRequest;
            row.key = QStringLiteral("sent:") + QString::number(index++) + QLatin1Char(':')
                + text(request, "email");
            row.request = request;
            row.text = text(request, "name");
            rows.append(row);
        }
    }

    QList<ChannelEntity> rooms;
    QList<ChannelEntity> boards;
    QList<ChannelEntity> texts;
    QList<ChannelEntity> directs;
    for (const ChannelEntity &channel : channels) {
        switch (channel.type) {
        case ChannelType::voiceHuddle:
            rooms.append(channel);
            break;
        case ChannelType::board:
            boards.append(channel);
            break;
        case ChannelType::text:
            texts.append(channel);
            break;
        case ChannelType::directMessage:
            directs.append(channel);
            break;
        // Self-vault channels get no row of their own; the own member row opens the vault.
        case ChannelType::selfVault:
            break;
        }
    }
    // Huddles and boards are listed only outside personal workspaces; huddles always get a header
    // and a hint when empty, boards a header only when some exist.
    if (!personal) {
        rows.append(
            header(QStringLiteral("rooms"), QStringLiteral("🔊 HUDDLES"), SidebarAddAction::CreateRoom, true));
        if (rooms.isEmpty())
            rows.append(hint(QStringLiteral("rooms"), QStringLiteral("Nenhum(a) huddle ativo(a)")));
        for (const ChannelEntity &room : rooms)
            rows.append(channelRow(SidebarRowKind::Room, room, state, personal));
        if (!boards.isEmpty()) {
            rows.append(
                header(QStringLiteral("boards"), QStringLiteral("📋 BOARD"), SidebarAddAction::None, true));
            for (const ChannelEntity &board : boards)
                rows.append(channelRow(SidebarRowKind::Board, board, state, personal));
        }
    }
    rows.append(header(QStringLiteral("channels"),
                       kindPersonal ? QStringLiteral("👥 GRUPOS") : QStringLiteral("📢 CANAIS"),
                       SidebarAddAction::CreateChannel, true));
    // headerRow takes no personal flag, so it is set on the header just appended;
    // accessibleDescription reads it for the group or channel wording.
    rows.last().personal = kindPersonal;
    if (texts.isEmpty())
        rows.append(hint(QStringLiteral("channels"),
                         personal ? QStringLiteral("Nenhum grupo criado. Clique em + para criar")
                                  : QStringLiteral("Nenhum canal ativo")));
    for (const ChannelEntity &channel : texts)
        rows.append(channelRow(SidebarRowKind::Channel, channel, state, kindPersonal));
    if (!personal && !directs.isEmpty()) {
        rows.append(header(QStringLiteral("directs"), QStringLiteral("💬 MENSAGENS DIRETAS"),
                           SidebarAddAction::None, true));
        // Each member's conversation id once, not once per direct message; filled backwards, so the
        // first member of an id is the one kept.
        QHash<QString, qsizetype> peers;
        peers.reserve(state.members.size());
        // Each direct message then costs one hash lookup, with the same member
        // findDirectMessagePeer would pick by scanning state.members.
        for (qsizetype i = state.members.size() - 1; i >= 0; --i)
            peers.insert(viewer.directMessageId(state.members.at(i).email), i);
        for (const ChannelEntity &direct : directs) {
            SidebarRow row = channelRow(SidebarRowKind::DirectMessage, direct, state, personal);
            const auto peer = peers.constFind(direct.id);
            // A direct message with no matching member keeps an empty peer.
            if (peer != peers.cend())
                row.peer = state.members.at(*peer);
            rows.append(std::move(row));
        }
    }
    return rows;
}

} // namespace vesk
