#include "chat_presence.h"

#include "chat_state_port.h"
#include "direct_messages.h"
#include "features/chat/domain/member_identifiers.h"

namespace vesk {

namespace {

// The identifiers under which presence may name a workspace member.
struct MemberKeys
{
    explicit MemberKeys(const WorkspaceMemberEntity &member)
        : email(identifierKey(member.email))
        , id(identifierKey(member.id))
        , username(identifierKey(member.username))
        , bareUsername(withoutAt(username))
        , emailLocal(localPartOf(email))
    { }

    bool matches(const QString &key, const QString &bareKey) const
    {
        if (key == email || key == id || key == username || key == bareUsername)
            return true;
        if (!emailLocal.isEmpty() && key == emailLocal)
            return true;
        return !bareKey.isEmpty() && (bareKey == bareUsername || bareKey == emailLocal);
    }

    QStringList all() const { return {email, id, username, bareUsername, emailLocal}; }

    QString email;
    QString id;
    QString username;
    QString bareUsername;
    QString emailLocal;
};

} // namespace

ChatPresence::ChatPresence(ChatStatePort &state, Hooks hooks)
    : _state(state)
    , _hooks(std::move(hooks))
{ }

void ChatPresence::handle(const PresenceEvent &presence)
{
    if (presence.onlineUsers) {
        _onlineUsers.clear();
        for (const QString &user : *presence.onlineUsers)
            add(user);
    } else if (!presence.userId.isEmpty()) {
        if (presence.isOnline)
            add(presence.userId);
        else
            remove(presence.userId);
    }
    apply();
}

void ChatPresence::add(const QString &identifier)
{
    const QString key = identifierKey(identifier);
    if (key.isEmpty())
        return;
    _onlineUsers.insert(key);
    const QString bareKey = withoutAt(key);
    if (!bareKey.isEmpty())
        _onlineUsers.insert(bareKey);
    if (bareKey.contains(QLatin1Char('@'))) {
        const QString local = localPartOf(bareKey);
        if (!local.isEmpty())
            _onlineUsers.insert(local);
    }
    for (const WorkspaceMemberEntity &member : _state.current().members) {
        const MemberKeys keys(member);
        if (!keys.matches(key, bareKey))
            continue;
        for (const QString &known : keys.all()) {
            if (!known.isEmpty())
                _onlineUsers.insert(known);
        }
    }
}

void ChatPresence::remove(const QString &identifier)
{
    const QString key = identifierKey(identifier);
    if (key.isEmpty())
        return;
    _onlineUsers.remove(key);
    const QString bareKey = withoutAt(key);
    if (!bareKey.isEmpty())
        _onlineUsers.remove(bareKey);
    const QString local = localPartOf(bareKey);
    if (!local.isEmpty())
        _onlineUsers.remove(local);
    for (const WorkspaceMemberEntity &member : _state.current().members) {
        const MemberKeys keys(member);
        if (!keys.matches(key, bareKey))
            continue;
        for (const QString &known : keys.all())
            _onlineUsers.remove(known);
    }
}

void ChatPresence::apply()
{
    const QSet<QString> &online = _onlineUsers;
    const auto isOnline = [&online](const QString &text) {
        const QString key = identifierKey(text);
        return !key.isEmpty() && online.contains(key);
    };

    QList<WorkspaceMemberEntity> members;
    QList<MemberKeys> onlineMembers;
    for (const WorkspaceMemberEntity &member : _state.current().members) {
        const bool memberOnline = isOnline(member.email) || isOnline(member.id)
            || (!member.username.isEmpty() && isOnline(member.username));
        members.append(member.copyWith({.isOnline = memberOnline}));
        if (memberOnline)
            onlineMembers.append(MemberKeys(member));
    }

    const auto groupMemberOnline = [&](const GroupMemberEntity &member) {
        const QString email = identifierKey(member.email);
        const QString userId = identifierKey(member.userId);
        const QString bareUserId = withoutAt(userId);
        const QString emailLocal = localPartOf(email);
        if (isOnline(email) || isOnline(userId) || isOnline(bareUserId) || isOnline(emailLocal)
            || isOnline(member.userName))
            return true;
        for (const MemberKeys &known : onlineMembers) {
            if ((!email.isEmpty() && known.email == email)
                || (!userId.isEmpty() && (known.id == userId || known.username == userId))
                || (!emailLocal.isEmpty() && localPartOf(known.email) == emailLocal))
                return true;
        }
        return false;
    };

    const QString me = identifierKey(_hooks.chatUserId());
    ChannelsByWorkspace channels;
    for (const QString &workspaceId : _state.current().channelsByWorkspace.keys()) {
        QList<ChannelEntity> list = _state.current().channelsByWorkspace.value(workspaceId);
        for (ChannelEntity &channel : list) {
            QList<GroupMemberEntity> channelMembers;
            bool anyMemberOnline = false;
            for (const GroupMemberEntity &member : channel.members) {
                const bool memberOnline = groupMemberOnline(member);
                anyMemberOnline = anyMemberOnline || memberOnline;
                channelMembers.append(member.copyWith(memberOnline));
            }
            if (channel.type != ChannelType::directMessage) {
                channel = channel.copyWith({.members = channelMembers});
                continue;
            }
            // A conversation is online with the other participant, never with the user's own presence.
            bool peerOnline = isOnline(channel.name);
            if (DirectMessages::workspaceIdFromChannelId(channel.id)) {
                QStringList participants = channel.id.split(QStringLiteral("::")).mid(1);
                participants.removeOne(me);
                for (const QString &participant : participants)
                    peerOnline = peerOnline || isOnline(participant);
            }
            channel
                = channel.copyWith({.isOnline = peerOnline || anyMemberOnline, .members = channelMembers});
        }
        channels.insert(workspaceId, list);
    }
    _state.apply(_state.current().copyWith({.channelsByWorkspace = channels, .members = members}));
}

} // namespace vesk
