/*
 * Renames and removes contacts by email, compared case-insensitively. Three places are kept in
 * step: the state's member list, the locally stored custom contacts, and the server's contact
 * record. Server calls use the address as spelled in the stored contacts or members.
 */
#include "chat_cubit.h"
#include "features/chat/data/zorp_server_client.h"

namespace vesk {

namespace {

bool sameAddress(const WorkspaceMemberEntity &member, const QString &email)
{
    return member.email.compare(email, Qt::CaseInsensitive) == 0;
}

// Contact details with only the nickname set; every other field keeps its default.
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
    // Custom contacts are searched before members, so a contact's spelling wins when both hold the
    // address.
    for (const QList<WorkspaceMemberEntity> *list : {&contacts, &members}) {
        for (const WorkspaceMemberEntity &entry : *list) {
            if (sameAddress(entry, email))
                return entry.email;
        }
    }
    return email;
}

} // namespace

void ChatCubit::renameContact(const QString &email, const QString &nickname)
{
    QList<WorkspaceMemberEntity> members = state().members;
    QList<WorkspaceMemberEntity> contacts = loadCustomContacts();
    const QString contactEmail = storedAddress(email, members, contacts);
    // The nickname is trimmed. A blank one clears the nickname on the server and refetches the
    // contacts instead of renaming anything locally.
    const QString nick = nickname.trimmed();
    if (nick.isEmpty()) {
        // The contact's own name comes back with the server's list.
        _serverClient.saveContact(contactEmail, nicknameOnly(QString()));
        _serverClient.requestContacts();
        return;
    }

    const auto member
        = std::find_if(members.begin(), members.end(),
                       [&email](const WorkspaceMemberEntity &m) { return sameAddress(m, email); });
    if (member != members.end()) {
        *member = member->copyWith({.name = nick});
        emit(state().copyWith({.members = members}));
    }
    // The DM channel name is synced even when no member matched the address.
    syncDmChannelName(email, nick);

    const auto stored
        = std::find_if(contacts.begin(), contacts.end(),
                       [&email](const WorkspaceMemberEntity &m) { return sameAddress(m, email); });
    // Custom contacts are written back only when one of them was renamed.
    if (stored != contacts.end()) {
        *stored = stored->copyWith({.name = nick});
        persistCustomContacts(contacts);
    }
    _serverClient.saveContact(contactEmail, nicknameOnly(nick));
}

void ChatCubit::removeContact(const QString &email)
{
    QList<WorkspaceMemberEntity> members = state().members;
    QList<WorkspaceMemberEntity> contacts = loadCustomContacts();
    const QString contactEmail = storedAddress(email, members, contacts);
    const auto matches = [&email](const WorkspaceMemberEntity &m) { return sameAddress(m, email); };

    // Every member and custom contact with the address is removed. The state is emitted even when
    // nothing matched, but contacts are rewritten only when some were removed.
    members.removeIf(matches);
    emit(state().copyWith({.members = members}));
    if (contacts.removeIf(matches) > 0)
        persistCustomContacts(contacts);
    // The direct-message channel and its messages stay.
    _serverClient.deleteContact(contactEmail);
}

} // namespace vesk
