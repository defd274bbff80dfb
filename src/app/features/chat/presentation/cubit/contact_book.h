#pragma once

#include "features/chat/data/inbound_records.h"
#include "features/chat/domain/workspace_member_entity.h"

#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <functional>
#include <qcoro/qcorotask.h>

namespace vesk {

class ChatStatePort;
class CustomContacts;
class MemberDirectory;
class ZorpServerClient;

// The people list: the stored contacts in a personal workspace or the company's members, the server's
// contact list merged into the stored one, nicknames, removal and the members' pictures. A QObject only
// so that a fetch can check it is still alive after its co_await.
class ContactBook : public QObject
{
    Q_OBJECT

public:
    struct Hooks
    {
        // The user the stored contacts belong to; empty when none.
        std::function<QString()> preferenceUserId;
        // Marks the members and conversations online from the presence set.
        std::function<void()> applyPresence;
        // The direct-message channel with this address in the selected workspace.
        std::function<QString(const QString &email)> directMessageChannelId;
        // Makes sure the personal workspace holds a conversation with the contact.
        std::function<void(const WorkspaceMemberEntity &contact)> ensurePersonalDirectMessage;
        // Another device of this account announced a new photo.
        std::function<void(const QString &url)> ownPhotoChanged;
    };

    ContactBook(ChatStatePort &state, ZorpServerClient &client, MemberDirectory &directory,
                CustomContacts &contacts, Hooks hooks, QObject *parent = nullptr);

    // The contacts list and avatar changes from the server; the controller owns the connections.
    QList<QMetaObject::Connection> subscribe();

    // Shows the stored contacts in a personal workspace, the company's members otherwise. Only the
    // latest fetch may show its list: an older answer arriving late is dropped.
    QCoro::Task<void> fetchMembers();
    // Sign-out: a member list still on its way belongs to the account that left.
    void dropPendingFetch() { ++_fetchGeneration; }

    void syncDmChannelName(const QString &email, const QString &name);
    // A blank nickname removes it on the server, which then sends the contact list again.
    void rename(const QString &email, const QString &nickname);
    // The direct-message channel and its messages stay.
    void remove(const QString &email);

    void mergeServerContacts(const QList<ServerContactRecord> &contacts);
    void handleAvatarChanged(const AvatarChangeEvent &change);

private:
    // One entry per user name (or address local part), then presence.
    void show(const QList<WorkspaceMemberEntity> &members);
    QList<WorkspaceMemberEntity> loadStored() const;
    void store(const QList<WorkspaceMemberEntity> &contacts);

    ChatStatePort &_state;
    ZorpServerClient &_client;
    MemberDirectory &_directory;
    CustomContacts &_contacts;
    Hooks _hooks;
    quint64 _fetchGeneration = 0;
    // People's own names by lower-case address, as the server's contact list gives them or as they were
    // named before a nickname: a removed contact's conversation keeps the person's name.
    QHash<QString, QString> _ownNames;
};

} // namespace vesk
