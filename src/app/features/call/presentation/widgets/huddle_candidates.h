#pragma once

#include "features/chat/domain/channel_entity.h"
#include "features/chat/domain/workspace_member_entity.h"

#include <QList>

namespace vesk {

struct ChatState;

// Whom a channel huddle can call: the channel's accepted members (as the state knows the channel now)
// other than the user, compared without letter case.
QList<GroupMemberEntity> huddleCandidates(const ChatState &state, const ChannelEntity &channel,
                                          const QString &myUserId);

// A candidate is online by its own flag, or when an online workspace member matches it by e-mail, user
// id or handle, the part of the e-mail before "@", or name (trimmed, lower-cased).
bool isHuddleCandidateOnline(const GroupMemberEntity &candidate, const QList<WorkspaceMemberEntity> &members);

} // namespace vesk
