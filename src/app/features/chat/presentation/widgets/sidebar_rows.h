#pragma once

#include "sidebar_row.h"

#include <QList>
#include <functional>

namespace vesk {

struct ChatState;

// Who is looking at the sidebar: the signed-in session and the chat identity, and the conversation id
// the chat controller gives a direct message with an e-mail.
struct SidebarViewer
{
    QString sessionEmail;
    QString sessionUserId;
    QString chatIdentity;
    std::function<QString(const QString &email)> directMessageId;
};

// The sidebar's rows for a state, section by section: contacts or team members (unread, online, then
// offline behind the "OFFLINE" divider), received and sent contact requests, voice rooms, boards,
// channels or groups, and direct messages.
QList<SidebarRow> buildSidebarRows(const ChatState &state, const SidebarViewer &viewer);

// The members as the sidebar lists them: first of each key (username, else the e-mail's local part,
// lower-cased), in list order.
QList<WorkspaceMemberEntity> uniqueMembers(const QList<WorkspaceMemberEntity> &members);

// The member a direct message is with: the first whose conversation id is the channel's.
std::optional<WorkspaceMemberEntity>
findDirectMessagePeer(const QList<WorkspaceMemberEntity> &members, const QString &channelId,
                      const std::function<QString(const QString &)> &dmId);

// The line under a channel accepted from a workspace the user does not have, naming that workspace.
QString otherWorkspaceLabel(const QString &workspace);

} // namespace vesk
