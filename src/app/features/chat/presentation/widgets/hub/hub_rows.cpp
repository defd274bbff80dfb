/*
 * Turns the chat state into the hub's flat list of rows and its filter chips. buildHubRows first
 * copies the sidebar's contact-request rows. It then adds up to four sections in a fixed order:
 * voice rooms, channels or groups, direct messages, members. Each section is a title, a hint when
 * nothing matches, and its cards, and a spacer row always closes the list. The filter picks the
 * sections, and a personal workspace never gets the room and direct-message sections. The
 * lower-cased query narrows channels by name and members by name, username or email.
 */
#include "hub_rows.h"

#include "features/chat/presentation/cubit/chat_state.h"
#include "tulvane/tulvane_isolated_name.h"

namespace vesk {

namespace {

// The current workspace's channels split by type; a channel of any other type lands in none of the
// three lists.
struct Lists
{
    QList<ChannelEntity> channels;
    QList<ChannelEntity> directMessages;
    QList<ChannelEntity> rooms;
};

// One pass over the workspace's channels, so each list keeps the order the state gives them.
Lists listsOf(const ChatState &state)
{
    Lists lists;
    const QList<ChannelEntity> channels = state.currentWorkspaceChannels();
    for (const ChannelEntity &channel : channels) {
        if (channel.type == ChannelType::text)
            lists.channels.append(channel);
        else if (channel.type == ChannelType::directMessage)
            lists.directMessages.append(channel);
        else if (channel.type == ChannelType::voiceHuddle)
            lists.rooms.append(channel);
    }
    return lists;
}

// The query arrives already trimmed and lower-cased, so only the name is lowered here; an empty
// query keeps every channel.
bool nameMatches(const ChannelEntity &channel, const QString &query)
{
    return query.isEmpty() || channel.name.toLower().contains(query);
}

// Any one of the three fields is enough: the query "ana" keeps a member named "Mariana" whatever
// the username and email are.
bool memberMatches(const WorkspaceMemberEntity &member, const QString &query)
{
    return query.isEmpty() || member.name.toLower().contains(query)
        || member.username.toLower().contains(query) || member.email.toLower().contains(query);
}

QList<ChannelEntity> matching(const QList<ChannelEntity> &channels, const QString &query)
{
    QList<ChannelEntity> kept;
    for (const ChannelEntity &channel : channels) {
        if (nameMatches(channel, query))
            kept.append(channel);
    }
    return kept;
}

// Collects the rows in order and gives each a key prefixed by its kind of row.
class Builder
{
public:
    void title(const QString &text, HubAction action, const QString &key)
    {
        HubRow row;
        row.kind = HubRowKind::Title;
        row.key = QStringLiteral("title:") + key;
        row.text = text;
        row.action = action;
        // Request rows appended before the first title also count here, so when requests are
        // present even the first section title is spaced.
        row.spaced = !rows.isEmpty();
        rows.append(row);
    }

    void hint(const QString &text, const QString &key)
    {
        HubRow row;
        row.kind = HubRowKind::Hint;
        row.key = QStringLiteral("hint:") + key;
        row.text = text;
        rows.append(row);
    }

    // Huddle, channel and direct-message cards all use the "channel:" prefix with the channel id;
    // active is only set to true for rooms.
    void channel(HubRowKind kind, const ChannelEntity &channel, bool personal, bool active)
    {
        HubRow row;
        row.kind = kind;
        row.key = QStringLiteral("channel:") + channel.id;
        row.channel = channel;
        row.unread = channel.unreadCount;
        row.personal = personal;
        row.active = active;
        rows.append(row);
    }

    QList<HubRow> rows;
};

} // namespace

// Each user passes through isolatedName before joining; two users "a" and "b" give "2 na sala: a,
// b", and no users gives the tap hint.
QString huddleSubtitle(const ChannelEntity &room)
{
    if (room.activeVoiceUsers.isEmpty())
        return QStringLiteral("Toque para entrar na sala de voz");
    QStringList names;
    for (const QString &user : room.activeVoiceUsers)
        names << tulvane::isolatedName(user);
    return QString::number(room.activeVoiceUsers.size()) + QStringLiteral(" na sala: ")
        + names.join(QStringLiteral(", "));
}

// Counts come from the unfiltered lists, so they do not change with the query. A personal
// workspace gets three chips: Tudo, Grupos and Contatos. Any other workspace gets five, and its
// second chip reads Canais.
QList<std::pair<MobileTabFilter, QString>> hubChips(const ChatState &state)
{
    const bool personal = state.isCurrentWorkspacePersonal();
    const Lists lists = listsOf(state);
    // Formats a count as a suffix, e.g. 3 becomes " (3)".
    const auto count
        = [](qsizetype n) -> QString { return QStringLiteral(" (") + QString::number(n) + QLatin1Char(')'); };
    QList<std::pair<MobileTabFilter, QString>> chips;
    chips.append({MobileTabFilter::all, QStringLiteral("✨ Tudo")});
    chips.append({MobileTabFilter::groupsOrChannels,
                  (personal ? QStringLiteral("👥 Grupos") : QStringLiteral("📢 Canais"))
                      + count(lists.channels.size())});
    if (!personal) {
        chips.append({MobileTabFilter::directMessages,
                      QStringLiteral("💬 Mensagens") + count(lists.directMessages.size())});
        chips.append(
            {MobileTabFilter::voiceHuddles, QStringLiteral("🔊 Huddles") + count(lists.rooms.size())});
    }
    chips.append({MobileTabFilter::contacts, QStringLiteral("👤 Contatos") + count(state.members.size())});
    return chips;
}

QList<HubRow> buildHubRows(const ChatState &state, MobileTabFilter filter, const QString &query,
                           const SidebarViewer &viewer)
{
    Builder build;
    // The requests, whatever the filter, drawn as the sidebar's sections.
    const QList<SidebarRow> sidebar = buildSidebarRows(state, viewer);
    // Keeps the request rows and only those headers directly followed by a request row, so the
    // sidebar's other sections and their headers never reach the hub.
    for (qsizetype i = 0; i < sidebar.size(); ++i) {
        const SidebarRow &row = sidebar[i];
        const bool request
            = row.kind == SidebarRowKind::ContactRequest || row.kind == SidebarRowKind::SentRequest;
        // The i + 1 bound stops the lookahead at the last sidebar row.
        const bool header = row.kind == SidebarRowKind::Header && i + 1 < sidebar.size()
            && (sidebar[i + 1].kind == SidebarRowKind::ContactRequest
                || sidebar[i + 1].kind == SidebarRowKind::SentRequest);
        if (!request && !header)
            continue;
        HubRow hubRow;
        hubRow.kind = HubRowKind::Request;
        hubRow.key = QStringLiteral("request:") + row.key;
        hubRow.request = row;
        // The copied sidebar row loses its gap and its add action; the hub's own titles handle
        // spacing.
        hubRow.request.spaced = false;
        hubRow.request.addAction = SidebarAddAction::None;
        build.rows.append(hubRow);
    }

    const bool personal = state.isCurrentWorkspacePersonal();
    const Lists lists = listsOf(state);
    const bool all = filter == MobileTabFilter::all;

    const QList<ChannelEntity> rooms = matching(lists.rooms, query);
    // Rooms never show in a personal workspace. Under "Tudo" the section appears only when some
    // room matches the query. Its own filter shows the section even when empty, with a hint
    // instead of cards.
    if (!personal && (all || filter == MobileTabFilter::voiceHuddles)
        && (!rooms.isEmpty() || filter == MobileTabFilter::voiceHuddles)) {
        build.title(QStringLiteral("🔊 HUDDLES"), HubAction::CreateRoom, QStringLiteral("rooms"));
        if (rooms.isEmpty())
            build.hint(QStringLiteral("Nenhum(a) huddle ativo(a). Toque em \"+\" para criar."),
                       QStringLiteral("rooms"));
        for (const ChannelEntity &room : rooms)
            build.channel(HubRowKind::Huddle, room, personal,
                          state.activeHuddleChannelId && *state.activeHuddleChannelId == room.id);
    }

    // Unlike rooms and direct messages, this section appears under "Tudo" or its own filter even
    // with nothing to show.
    if (all || filter == MobileTabFilter::groupsOrChannels) {
        const QList<ChannelEntity> channels = matching(lists.channels, query);
        build.title(personal ? QStringLiteral("👥 SEUS GRUPOS") : QStringLiteral("📢 CANAIS DE TEXTO"),
                    HubAction::CreateChannel, QStringLiteral("channels"));
        if (channels.isEmpty())
            build.hint(personal
                           ? QStringLiteral("Nenhum grupo criado ainda. Toque em \"+\" acima para criar.")
                           : QStringLiteral("Nenhum canal ativo."),
                       QStringLiteral("channels"));
        for (const ChannelEntity &channel : channels) {
            build.channel(HubRowKind::Channel, channel, personal, false);
            // Sets origin on the card just appended, to whatever otherWorkspaceOf reports for that
            // channel.
            build.rows.last().origin = state.otherWorkspaceOf(channel);
        }
    }

    const QList<ChannelEntity> directMessages = matching(lists.directMessages, query);
    // Same rule as rooms: under "Tudo" only when a conversation matches, under its own filter
    // always.
    if (!personal && (all || filter == MobileTabFilter::directMessages)
        && (!directMessages.isEmpty() || filter == MobileTabFilter::directMessages)) {
        build.title(QStringLiteral("💬 MENSAGENS DIRETAS"), HubAction::ShowContacts, QStringLiteral("dms"));
        if (directMessages.isEmpty())
            build.hint(QStringLiteral("Nenhuma conversa iniciada. Selecione um contato abaixo."),
                       QStringLiteral("dms"));
        for (const ChannelEntity &dm : directMessages)
            build.channel(HubRowKind::DirectMessage, dm, personal, false);
    }

    // Members appear under "Tudo" or the contacts filter, in the state's order, with a hint when
    // none match.
    if (all || filter == MobileTabFilter::contacts) {
        build.title(personal ? QStringLiteral("👤 SEUS CONTATOS") : QStringLiteral("👥 MEMBROS DA EQUIPE"),
                    HubAction::AddContact, QStringLiteral("members"));
        QList<WorkspaceMemberEntity> members;
        for (const WorkspaceMemberEntity &member : state.members) {
            if (memberMatches(member, query))
                members.append(member);
        }
        if (members.isEmpty())
            build.hint(QStringLiteral("Nenhum contato adicionado ainda. Toque em \"+\" para adicionar."),
                       QStringLiteral("members"));
        // Fetched once for the unread lookup of every member below.
        const QList<ChannelEntity> channels = state.currentWorkspaceChannels();
        for (const WorkspaceMemberEntity &member : members) {
            HubRow row;
            row.kind = HubRowKind::Member;
            // The email is the key when present, the id when the email is empty.
            row.key = QStringLiteral("member:") + (member.email.isEmpty() ? member.id : member.email);
            row.member = member;
            row.personal = personal;
            // With no directMessageId callback the id stays empty and the lookup is still made
            // against it.
            const QString dmId = viewer.directMessageId ? viewer.directMessageId(member.email) : QString();
            // The scan does not stop at a match: if two channels share the id, the last one's
            // count wins.
            for (const ChannelEntity &channel : channels) {
                if (channel.id == dmId)
                    row.unread = channel.unreadCount;
            }
            build.rows.append(row);
        }
    }

    // The spacer closes the list even when every section is empty.
    HubRow end;
    end.kind = HubRowKind::Spacer;
    end.key = QStringLiteral("end");
    build.rows.append(end);
    return build.rows;
}

} // namespace vesk
