#pragma once

#include "features/chat/presentation/widgets/sidebar_row.h"
#include "features/chat/presentation/widgets/sidebar_rows.h"

#include <QList>
#include <QString>
#include <utility>

namespace vesk {

struct ChatState;

// Which sections the narrow hub lists, in the order of its chips.
enum class MobileTabFilter { all, groupsOrChannels, directMessages, voiceHuddles, contacts };

enum class HubRowKind { Title, Hint, Request, Huddle, Channel, DirectMessage, Member, Spacer };

// What a section title's "Novo" does.
enum class HubAction { None, CreateRoom, CreateChannel, ShowContacts, AddContact };

// One row of the hub's list, as a value: two equal rows paint alike.
struct HubRow
{
    HubRowKind kind = HubRowKind::Hint;
    // Stable across state changes, so a change of content updates the row in place.
    QString key;
    // Title or hint text.
    QString text;
    HubAction action = HubAction::None;
    // A section after the first: 12 px above it.
    bool spaced = false;
    ChannelEntity channel;
    WorkspaceMemberEntity member;
    // Contact requests are drawn as the sidebar draws them.
    SidebarRow request;
    int unread = 0;
    // Voice rooms: the user's active huddle.
    bool active = false;
    bool personal = false;
    // Channels of a workspace the user does not have: that workspace.
    QString origin;

    bool isSelectable() const
    {
        return kind == HubRowKind::Huddle || kind == HubRowKind::Channel || kind == HubRowKind::DirectMessage
            || kind == HubRowKind::Member;
    }
    bool operator==(const HubRow &) const = default;
};

// The chips shown for the state's workspace, with their labels; counts are of the whole lists.
QList<std::pair<MobileTabFilter, QString>> hubChips(const ChatState &state);

// The hub's sections for a filter and a query (trimmed and lower-cased).
QList<HubRow> buildHubRows(const ChatState &state, MobileTabFilter filter, const QString &query,
                           const SidebarViewer &viewer);

// A room's subtitle: "2 na sala: a, b" or "Toque para entrar na sala de voz".
QString huddleSubtitle(const ChannelEntity &room);

} // namespace vesk
