/*
 * Merges the server's contact list into the stored custom contacts. Stored contacts are keyed by
 * lower-cased email, and each server record either updates its entry or adds a new one, built by
 * serverContact from the server fields over what is already known. The merged list is persisted,
 * each contact's direct message channel is ensured and renamed, and presence is reapplied.
 * initContactsSync connects the server client's contact list signal to mergeServerContacts.
 */
#include "chat_cubit.h"
#include "features/chat/data/zorp_server_client.h"
#include "features/chat/domain/web_address.h"

namespace vesk {

namespace {

QString localPartOf(const QString &email)
{
    const qsizetype at = email.indexOf(QLatin1Char('@'));
    return at >= 0 ? email.left(at) : email;
}

// One element of the server's contact list over what is stored for the same address.
WorkspaceMemberEntity serverContact(const ServerContactRecord &element, const QString &email,
                                    const WorkspaceMemberEntity *existing)
{
    WorkspaceMemberEntity contact;
    contact.id = existing ? existing->id : QString(QStringLiteral("contact-") + email.toLower());
    contact.username = existing ? existing->username : localPartOf(email);
    contact.email = email;
    const QString &nickname = element.nickname;
    const QString &contactName = element.contactName;
    // Name precedence: nickname, then contact name, then the stored name, then the email itself.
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
    // Presence comes only from the stored entry; a new contact stays offline until
    // applyOnlinePresence runs.
    contact.isOnline = existing && existing->isOnline;
    const QString &avatar = element.contactAvatar;
    if (!avatar.isEmpty())
        contact.avatar = avatar;
    else
        contact.avatar = existing ? existing->avatar : QStringLiteral("👤");
    // The server's URL wins when it is a web address; otherwise the stored one, filtered the same
    // way, is kept.
    const std::optional<QString> avatarUrl = webAddressOnly(element.avatarUrl);
    if (avatarUrl)
        contact.avatarUrl = avatarUrl;
    else if (existing)
        contact.avatarUrl = webAddressOnly(existing->avatarUrl);
    return contact;
}

} // namespace

void ChatCubit::initContactsSync()
{
    own(QObject::connect(&_serverClient, &ZorpServerClient::onContactsList, this,
                         &ChatCubit::mergeServerContacts));
}

void ChatCubit::mergeServerContacts(const QList<ServerContactRecord> &contacts)
{
    // An empty server list leaves the store untouched.
    if (contacts.isEmpty())
        return;
    InsertionOrderedMap<QString, WorkspaceMemberEntity> byEmail;
    for (const WorkspaceMemberEntity &stored : loadCustomContacts())
        byEmail.insert(stored.email.toLower(), stored);
    for (const ServerContactRecord &element : contacts) {
        const QString &email = element.contactEmail;
        // Records without an email are skipped.
        if (email.isEmpty())
            continue;
        const QString key = email.toLower();
        byEmail.insert(key, serverContact(element, email, byEmail.find(key)));
    }
    QList<WorkspaceMemberEntity> merged;
    for (const QString &key : byEmail.keys())
        merged.append(byEmail.value(key));

    // The server's list only adds and updates: contacts it does not name stay.
    persistCustomContacts(merged);
    // In a personal workspace the refill reads the store only, so it is done when the call returns.
    if (state().isCurrentWorkspacePersonal())
        fetchWorkspaceMembers();
    // Each contact gets its direct message channel, and each ensure also sends a join_channel
    // envelope.
    for (const WorkspaceMemberEntity &contact : merged) {
        syncDmChannelName(contact.email, contact.name);
        ensureDirectMessageChannel(contact, ChatState::kPersonalWorkspaceId, QStringLiteral("personal"));
    }
    applyOnlinePresence();
}

void ChatCubit::syncDmChannelName(const QString &email, const QString &name)
{
    // The id is built with the current workspace's scope, and only the current workspace's
    // channels are searched.
    const QString channelId = getDirectMessageChannelId(email);
    QList<ChannelEntity> channels = state().currentWorkspaceChannels();
    for (ChannelEntity &channel : channels) {
        if (channel.id != channelId)
            continue;
        // An unchanged name, or no matching channel, emits nothing.
        if (channel.name == name)
            return;
        channel.name = name;
        emit(state().copyWith({.channels = channels}));
        return;
    }
}

} // namespace vesk
