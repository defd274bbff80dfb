/*
 * Keeps the people list in the shared chat state. fetchMembers fills it with the stored contacts
 * in a personal workspace or with the directory's members otherwise, and a generation counter lets
 * only the latest fetch show its list. mergeServerContacts folds the server's contact records into
 * the stored list by lower-case address, then refreshes the names of direct-message channels and
 * makes sure each contact has a conversation. rename, remove and handleAvatarChanged change the
 * members in state, the stored contacts and the server, and _ownNames keeps names a removed
 * contact's channel can fall back to.
 */
#include "contact_book.h"

#include "chat_state_port.h"
#include "core/log.h"
#include "custom_contacts.h"
#include "features/chat/data/zorp_server_client.h"
#include "features/chat/domain/member_directory.h"
#include "features/chat/domain/member_identifiers.h"
#include "features/chat/domain/web_address.h"

#include <QPointer>

namespace vesk {

namespace {

const char *const kContactBookLog = "ChatCubit";

// Key for collapsing duplicates: the lower-cased username, else the lower-cased result of
// localPartOf on the address, so members "Ana" and "ana" count as one.
QString memberKey(const WorkspaceMemberEntity &member)
{
    if (!member.username.isEmpty())
        return member.username.toLower();
    return localPartOf(member.email).toLower();
}

bool sameAddress(const WorkspaceMemberEntity &member, const QString &email)
{
    return member.email.compare(email, Qt::CaseInsensitive) == 0;
}

// Only the nickname is set; the server treats an empty one as clearing it, as rename relies on.
ContactDetails nicknameOnly(const QString &nickname)
{
    ContactDetails details;
    details.nickname = nickname;
    return details;
}

// The address as the contact was stored (the server knows it under that spelling), else as given.
QString storedAddress(const QString &email, const QList<WorkspaceMemberEntity> &members,
                      const QList<WorkspaceMemberEntity> &contacts)
{
    for (const QList<WorkspaceMemberEntity> *list : {&contacts, &members}) {
        for (const WorkspaceMemberEntity &entry : *list) {
            if (sameAddress(entry, email))
                return entry.email;
        }
    }
    return email;
}

// One element of the server's contact list over what is stored for the same address.
WorkspaceMemberEntity serverContact(const ServerContactRecord &element, const QString &email,
                                    const WorkspaceMemberEntity *existing)
{
    WorkspaceMemberEntity contact;
    // A stored id is kept so the entry stays the same one; a new contact's id is "contact-" plus
    // the lower-cased address, so one address always yields one id.
    contact.id = existing ? existing->id : QString(QStringLiteral("contact-") + email.toLower());
    contact.username = existing ? existing->username : localPartOf(email);
    contact.email = email;
    const QString &nickname = element.nickname;
    const QString &contactName = element.contactName;
    // Name precedence: the server's nickname, then the server's contact name, then the stored
    // name, then the address itself.
    if (!nickname.isEmpty())
        contact.name = nickname;
    else if (!contactName.isEmpty())
        contact.name = contactName;
    else
        contact.name = existing ? existing->name : email;
    if (existing)
        contact.role = existing->role;
    else
        contact.role = QStringLiteral("Contato");
    // A new contact starts offline; mergeServerContacts applies presence after storing.
    contact.isOnline = existing && existing->isOnline;
    const QString &avatar = element.contactAvatar;
    // Avatar precedence: the server's, then the stored one, then the placeholder.
    if (!avatar.isEmpty())
        contact.avatar = avatar;
    else
        contact.avatar = existing ? existing->avatar : QStringLiteral("👤");
    // Both the server's URL and the stored one go through webAddressOnly, so only a URL it accepts
    // ends up on the contact.
    const std::optional<QString> avatarUrl = webAddressOnly(element.avatarUrl);
    if (avatarUrl)
        contact.avatarUrl = avatarUrl;
    else if (existing)
        contact.avatarUrl = webAddressOnly(existing->avatarUrl);
    return contact;
}

} // namespace

ContactBook::ContactBook(ChatStatePort &state, ZorpServerClient &client, MemberDirectory &directory,
                         CustomContacts &contacts, Hooks hooks, QObject *parent)
    : QObject(parent)
    , _state(state)
    , _client(client)
    , _directory(directory)
    , _contacts(contacts)
    , _hooks(std::move(hooks))
{ }

QList<QMetaObject::Connection> ContactBook::subscribe()
{
    // Each connection has this object as its context, so Qt drops it when the object is destroyed.
    return {connect(&_client, &ZorpServerClient::onContactsList, this, &ContactBook::mergeServerContacts),
            connect(&_client, &ZorpServerClient::onAvatarChanged, this, &ContactBook::handleAvatarChanged)};
}

QCoro::Task<void> ContactBook::fetchMembers()
{
    // The generation is taken before the workspace check, so a personal-workspace fetch also makes
    // any company fetch still on its way stale.
    const quint64 generation = ++_fetchGeneration;
    if (_state.current().isCurrentWorkspacePersonal()) {
        show(loadStored());
        co_return;
    }
    // The object may be destroyed while the directory answers; nothing of it is touched unless the
    // pointer is still set.
    QPointer<ContactBook> self(this);
    const QList<WorkspaceMemberEntity> members = co_await _directory.getWorkspaceMembers();
    if (!self)
        co_return;
    // Fetch A takes generation 1, fetch B takes 2; when A's answer comes after that, 1 != 2 and it
    // is dropped. dropPendingFetch bumps the counter the same way.
    if (generation != _fetchGeneration) {
        logLine(kContactBookLog, QStringLiteral("Dropped a member list that arrived after a newer request"));
        co_return;
    }
    show(members);
}

void ContactBook::show(const QList<WorkspaceMemberEntity> &members)
{
    // One entry survives per memberKey, and the list follows the map's key order.
    InsertionOrderedMap<QString, WorkspaceMemberEntity> byKey;
    for (const WorkspaceMemberEntity &member : members)
        byKey.insert(memberKey(member), member);
    QList<WorkspaceMemberEntity> shown;
    for (const QString &key : byKey.keys())
        shown.append(byKey.value(key));
    // The whole member list is replaced, then presence is applied because stored and directory
    // entries carry their own online flags.
    _state.apply(_state.current().copyWith({.members = shown}));
    _hooks.applyPresence();
}

QList<WorkspaceMemberEntity> ContactBook::loadStored() const
{
    return _contacts.load(_hooks.preferenceUserId());
}

void ContactBook::store(const QList<WorkspaceMemberEntity> &contacts)
{
    _contacts.store(_hooks.preferenceUserId(), contacts);
}

void ContactBook::mergeServerContacts(const QList<ServerContactRecord> &contacts)
{
    // An empty list changes nothing: the store is not rewritten and no refill runs.
    if (contacts.isEmpty())
        return;
    // Starting from the stored list keyed by lower-case address makes server entries update in
    // place and leaves contacts the server does not name.
    InsertionOrderedMap<QString, WorkspaceMemberEntity> byEmail;
    for (const WorkspaceMemberEntity &stored : loadStored())
        byEmail.insert(stored.email.toLower(), stored);
    for (const ServerContactRecord &element : contacts) {
        const QString &email = element.contactEmail;
        if (email.isEmpty())
            continue;
        const QString key = email.toLower();
        // The trimmed server name is remembered so remove can give the channel the person's own
        // name back.
        if (!element.contactName.trimmed().isEmpty())
            _ownNames.insert(key, element.contactName.trimmed());
        byEmail.insert(key, serverContact(element, email, byEmail.find(key)));
    }
    QList<WorkspaceMemberEntity> merged;
    for (const QString &key : byEmail.keys())
        merged.append(byEmail.value(key));

    // The server's list only adds and updates: contacts it does not name stay.
    store(merged);
    // In a personal workspace the refill reads the store only, so it is done when the call returns.
    if (_state.current().isCurrentWorkspacePersonal())
        fetchMembers();
    // Every merged contact is visited, stored-only ones included, so each keeps a conversation and
    // a channel name matching its current name.
    for (const WorkspaceMemberEntity &contact : merged) {
        syncDmChannelName(contact.email, contact.name);
        _hooks.ensurePersonalDirectMessage(contact);
    }
    _hooks.applyPresence();
}

void ContactBook::syncDmChannelName(const QString &email, const QString &name)
{
    // Only the first channel with the hook's id is changed; when none has it, or the name already
    // matches, state is left alone.
    const QString channelId = _hooks.directMessageChannelId(email);
    QList<ChannelEntity> channels = _state.current().currentWorkspaceChannels();
    for (ChannelEntity &channel : channels) {
        if (channel.id != channelId)
            continue;
        if (channel.name == name)
            return;
        channel.name = name;
        _state.apply(_state.current().copyWith({.channels = channels}));
        return;
    }
}

void ContactBook::rename(const QString &email, const QString &nickname)
{
    QList<WorkspaceMemberEntity> members = _state.current().members;
    QList<WorkspaceMemberEntity> contacts = loadStored();
    // The server knows the contact under its stored spelling, so calls to it use that address.
    const QString contactEmail = storedAddress(email, members, contacts);
    const QString nick = nickname.trimmed();
    // A blank nickname changes nothing here: names come back when the server resends its list.
    if (nick.isEmpty()) {
        // The contact's own name comes back with the server's list.
        _client.saveContact(contactEmail, nicknameOnly(QString()));
        _client.requestContacts();
        return;
    }

    const auto member
        = std::find_if(members.begin(), members.end(),
                       [&email](const WorkspaceMemberEntity &m) { return sameAddress(m, email); });
    if (member != members.end()) {
        // Unless the server named the person, the name before the first nickname is their own.
        if (!_ownNames.contains(member->email.toLower()) && !member->name.trimmed().isEmpty())
            _ownNames.insert(member->email.toLower(), member->name.trimmed());
        *member = member->copyWith({.name = nick});
        // State changes only when a member has the address; the channel name is synced either way.
        _state.apply(_state.current().copyWith({.members = members}));
    }
    syncDmChannelName(email, nick);

    const auto stored
        = std::find_if(contacts.begin(), contacts.end(),
                       [&email](const WorkspaceMemberEntity &m) { return sameAddress(m, email); });
    // The store is rewritten only when it holds the address; the server gets the nickname in any
    // case.
    if (stored != contacts.end()) {
        *stored = stored->copyWith({.name = nick});
        store(contacts);
    }
    _client.saveContact(contactEmail, nicknameOnly(nick));
}

void ContactBook::remove(const QString &email)
{
    QList<WorkspaceMemberEntity> members = _state.current().members;
    QList<WorkspaceMemberEntity> contacts = loadStored();
    const QString contactEmail = storedAddress(email, members, contacts);
    const auto matches = [&email](const WorkspaceMemberEntity &m) { return sameAddress(m, email); };

    // State is applied even when no member matched; only the store write depends on a match.
    const bool listed = members.removeIf(matches) > 0;
    _state.apply(_state.current().copyWith({.members = members}));
    const bool stored = contacts.removeIf(matches) > 0;
    if (stored)
        store(contacts);
    // The conversation stays; the name it had from the contact (a nickname, perhaps) gives way to the
    // person's own name, or the address when that was never known.
    if (listed || stored)
        syncDmChannelName(email, _ownNames.value(contactEmail.toLower(), contactEmail));
    // The server delete is sent even when neither list held the address.
    _client.deleteContact(contactEmail);
}

void ContactBook::handleAvatarChanged(const AvatarChangeEvent &change)
{
    const QString &userId = change.userId;
    const QString &url = change.avatarUrl;
    const QString &senderId = change.senderId;
    // Only the user named may change their own picture; the server stamps who sent the change.
    if (!senderId.isEmpty() && senderId.trimmed().toLower() != userId.trimmed().toLower()) {
        logLine(kContactBookLog,
                QStringLiteral("Dropped an avatar change for ") + userId + QStringLiteral(" sent by ")
                    + senderId);
        return;
    }
    if (!isWebAddress(url)) {
        logLine(kContactBookLog,
                QStringLiteral("Dropped an avatar change for ") + userId
                    + QStringLiteral(": not an http(s) address"));
        return;
    }

    // The hook is optional, so it is called only when set and only when the client's user id holds
    // a value equal to the one named.
    if (_hooks.ownPhotoChanged && _client.userId() == userId)
        _hooks.ownPhotoChanged(url);
    QList<WorkspaceMemberEntity> members = _state.current().members;
    for (WorkspaceMemberEntity &member : members) {
        // The match is exact and case-sensitive on address or username; only the first member
        // found changes, and none is changed if none matches.
        if (member.email == userId || member.username == userId) {
            member = member.copyWith({.avatarUrl = url});
            _state.apply(_state.current().copyWith({.members = members}));
            return;
        }
    }
}

} // namespace vesk
