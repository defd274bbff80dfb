#include "huddle_candidates.h"

#include "features/chat/presentation/cubit/chat_state.h"

namespace vesk {

namespace {

QString norm(const QString &text)
{
    return text.trimmed().toLower();
}

QString withoutAt(const QString &text)
{
    return text.startsWith(QLatin1Char('@')) ? text.mid(1) : text;
}

QString localPart(const QString &email)
{
    const qsizetype at = email.indexOf(QLatin1Char('@'));
    return at < 0 ? email : email.left(at);
}

bool matches(const GroupMemberEntity &candidate, const WorkspaceMemberEntity &member)
{
    const QString email = norm(candidate.email);
    const QString userId = norm(candidate.userId);
    const QString userName = norm(candidate.userName);
    const QString memberEmail = norm(member.email);
    const QString memberId = norm(member.id);
    const QString memberUsername = norm(member.username);
    if (!email.isEmpty() && email == memberEmail)
        return true;
    if (!userId.isEmpty()
        && (userId == memberId || userId == memberUsername || withoutAt(memberUsername) == withoutAt(userId)))
        return true;
    const QString local = localPart(email);
    if (!local.isEmpty() && (local == localPart(memberEmail) || local == withoutAt(memberUsername)))
        return true;
    return !userName.isEmpty() && userName == norm(member.name);
}

} // namespace

QList<GroupMemberEntity> huddleCandidates(const ChatState &state, const ChannelEntity &channel,
                                          const QString &myUserId)
{
    ChannelEntity current = channel;
    for (const ChannelEntity &known : state.currentWorkspaceChannels()) {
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
        if (!me.isEmpty() && member.email.toLower() == me)
            continue;
        candidates.append(member);
    }
    return candidates;
}

bool isHuddleCandidateOnline(const GroupMemberEntity &candidate, const QList<WorkspaceMemberEntity> &members)
{
    if (candidate.isOnline)
        return true;
    for (const WorkspaceMemberEntity &member : members) {
        if (member.isOnline && matches(candidate, member))
            return true;
    }
    return false;
}

} // namespace vesk
