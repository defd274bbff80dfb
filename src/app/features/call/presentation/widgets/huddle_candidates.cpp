/*
 * Decides whom a channel huddle can ring and whether each of them counts as online.
 * huddleCandidates prefers the channel as the current workspace's list holds it over the copy it
 * is given, then keeps accepted members other than the user. isHuddleCandidateOnline trusts the
 * candidate's own flag first and otherwise looks for an online workspace member that matches.
 */
#include "huddle_candidates.h"

#include "features/chat/domain/member_identifiers.h"
#include "features/chat/presentation/cubit/chat_state.h"

namespace vesk {

namespace {

// Compares normalised identifiers from strongest to weakest: e-mail, then user id, then the
// e-mail's local part, then name. An empty key on the candidate's side never matches.
bool matches(const GroupMemberEntity &candidate, const WorkspaceMemberEntity &member)
{
    const QString email = identifierKey(candidate.email);
    const QString userId = identifierKey(candidate.userId);
    const QString userName = identifierKey(candidate.userName);
    const QString memberEmail = identifierKey(member.email);
    const QString memberId = identifierKey(member.id);
    const QString memberUsername = identifierKey(member.username);
    if (!email.isEmpty() && email == memberEmail)
        return true;
    // The user id may equal the member's id or username, or the two may be equal once both pass
    // through withoutAt.
    if (!userId.isEmpty()
        && (userId == memberId || userId == memberUsername || withoutAt(memberUsername) == withoutAt(userId)))
        return true;
    const QString local = localPartOf(email);
    if (!local.isEmpty() && (local == localPartOf(memberEmail) || local == withoutAt(memberUsername)))
        return true;
    // The name is tried only after every other key failed to match.
    return !userName.isEmpty() && userName == identifierKey(member.name);
}

} // namespace

QList<GroupMemberEntity> huddleCandidates(const ChatState &state, const ChannelEntity &channel,
                                          const QString &myUserId)
{
    // When the id is not among the current workspace's channels, the given copy and its member
    // list are used as they are.
    ChannelEntity current = channel;
    const QList<ChannelEntity> channels = state.currentWorkspaceChannels();
    for (const ChannelEntity &known : channels) {
        if (known.id == channel.id) {
            current = known;
            break;
        }
    }
    const QString me = myUserId.toLower();
    QList<GroupMemberEntity> candidates;
    for (const GroupMemberEntity &member : std::as_const(current.members)) {
        if (member.status != GroupMemberStatus::accepted)
            continue;
        // The user is left out by comparing lower-cased e-mail with lower-cased myUserId; an empty
        // myUserId leaves nobody out.
        if (!me.isEmpty() && member.email.toLower() == me)
            continue;
        candidates.append(member);
    }
    return candidates;
}

bool isHuddleCandidateOnline(const GroupMemberEntity &candidate, const QList<WorkspaceMemberEntity> &members)
{
    // The candidate's own flag settles it without scanning the members.
    if (candidate.isOnline)
        return true;
    for (const WorkspaceMemberEntity &member : members) {
        if (member.isOnline && matches(candidate, member))
            return true;
    }
    return false;
}

} // namespace vesk
