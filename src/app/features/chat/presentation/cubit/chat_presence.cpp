/*
 * Keeps a set of normalized identifiers of online users and writes online flags from it into the
 * chat state. handle rebuilds the set from a full list or adds or removes one identifier, then
 * calls apply. add and remove expand an identifier into its withoutAt form, its localPartOf form
 * and every key of each workspace member it matches, so a presence given under one name marks a
 * member under all of its names. apply recomputes the flags of workspace members, of every
 * channel's members and of direct-message channels, and applies a new state only when some flag
 * changed.
 */
#include "chat_presence.h"

#include "chat_state_port.h"
#include "direct_messages.h"
#include "features/chat/domain/member_identifiers.h"

#include <utility>

namespace vesk {

namespace {

// The identifiers under which presence may name a workspace member.
struct MemberKeys
{
    // Keys are normalized once here; bareUsername derives from the username key and emailLocal
    // from the email key.
    explicit MemberKeys(const WorkspaceMemberEntity &member)
        : email(identifierKey(member.email))
        , id(identifierKey(member.id))
        , username(identifierKey(member.username))
        , bareUsername(withoutAt(username))
        , emailLocal(localPartOf(email))
    { }

    // Callers must pass a non-empty key, since an empty key would equal any empty field; add and
    // remove return early on one.
    bool matches(const QString &key, const QString &bareKey) const
    {
        if (key == email || key == id || key == username || key == bareUsername)
            return true;
        if (!emailLocal.isEmpty() && key == emailLocal)
            return true;
        // bareKey is compared only with the bare username and the e-mail's local part, and only
        // when it is non-empty.
        return !bareKey.isEmpty() && (bareKey == bareUsername || bareKey == emailLocal);
    }

    // May hold empty strings for missing fields; add skips them before inserting.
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
        // A full list replaces the set, so anyone not in it goes offline.
        _onlineUsers.clear();
        for (const QString &user : *presence.onlineUsers)
            add(user);
    } else if (!presence.userId.isEmpty()) {
        if (presence.isOnline)
            add(presence.userId);
        else
            remove(presence.userId);
    }
    // Runs on every frame; apply itself applies a state only when a flag changed.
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
    // The local part is added only for a bare key that looks like an e-mail.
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
    // Removal drops the same variants add inserted, including every key of any member the
    // identifier matches.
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

// Touches only the members and channels whose flag changes: a frame about one colleague leaves every
// other entry, and the lists that hold none of them, shared with the state before it.
void ChatPresence::apply()
{
    const QSet<QString> &online = _onlineUsers;
    // A key already made by identifierKey, and any text.
    const auto holds = [&online](const QString &key) { return !key.isEmpty() && online.contains(key); };
    const auto isOnline = [&holds](const QString &text) { return holds(identifierKey(text)); };
    const ChatState &current = _state.current();

    QList<WorkspaceMemberEntity> members = current.members;
    bool changed = false;
    QList<MemberKeys> onlineMembers;
    for (qsizetype i = 0; i < members.size(); ++i) {
        const WorkspaceMemberEntity &member = std::as_const(members).at(i);
        // Only direct keys are checked here, since add already inserted every key of a matched
        // member.
        const bool memberOnline = isOnline(member.email) || isOnline(member.id)
            || (!member.username.isEmpty() && isOnline(member.username));
        if (memberOnline)
            onlineMembers.append(MemberKeys(member));
        if (member.isOnline != memberOnline) {
            members[i] = member.copyWith({.isOnline = memberOnline});
            changed = true;
        }
    }

    const auto groupMemberOnline = [&](const GroupMemberEntity &member) {
        const QString email = identifierKey(member.email);
        const QString userId = identifierKey(member.userId);
        const QString bareUserId = withoutAt(userId);
        const QString emailLocal = localPartOf(email);
        // First a direct lookup of the group member's own keys, then the cross-match against the
        // online workspace members.
        if (holds(email) || holds(userId) || holds(bareUserId) || holds(emailLocal)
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

    // Normalized so it can be dropped from a direct-message id's participant list.
    const QString me = identifierKey(_hooks.chatUserId());
    ChannelsByWorkspace channels = current.channelsByWorkspace;
    for (const QString &workspaceId : current.channelsByWorkspace.keys()) {
        QList<ChannelEntity> list = current.channelsByWorkspace.value(workspaceId);
        bool listChanged = false;
        for (qsizetype c = 0; c < list.size(); ++c) {
            const ChannelEntity &channel = std::as_const(list).at(c);
            QList<GroupMemberEntity> channelMembers = channel.members;
            bool membersChanged = false;
            bool anyMemberOnline = false;
            for (qsizetype m = 0; m < channelMembers.size(); ++m) {
                const GroupMemberEntity &member = std::as_const(channelMembers).at(m);
                const bool memberOnline = groupMemberOnline(member);
                anyMemberOnline = anyMemberOnline || memberOnline;
                if (member.isOnline != memberOnline) {
                    channelMembers[m] = member.copyWith(memberOnline);
                    membersChanged = true;
                }
            }
            // Other channels keep their stored flag; only their members are refreshed.
            bool channelOnline = channel.isOnline;
            if (channel.type == ChannelType::directMessage) {
                // A conversation is online with the other participant, never with the user's own presence.
                bool peerOnline = isOnline(channel.name);
                if (DirectMessages::workspaceIdFromChannelId(channel.id)) {
                    // Example: "w1::ana::bob" with me "ana" leaves ["bob"], so only bob's presence
                    // counts.
                    QStringList participants = channel.id.split(QStringLiteral("::")).mid(1);
                    participants.removeOne(me);
                    for (const QString &participant : participants)
                        peerOnline = peerOnline || isOnline(participant);
                }
                // Online when the peer is, by channel name or id part, or when any listed member
                // is.
                channelOnline = peerOnline || anyMemberOnline;
            }
            // Unchanged channels stay as they are, and a list with none changed is not reinserted.
            if (!membersChanged && channelOnline == channel.isOnline)
                continue;
            list[c] = channel.copyWith({.isOnline = channelOnline, .members = channelMembers});
            listChanged = true;
        }
        if (listChanged) {
            channels.insert(workspaceId, list);
            changed = true;
        }
    }
    if (changed)
        _state.apply(current.copyWith({.channelsByWorkspace = channels, .members = members}));
}

} // namespace vesk
