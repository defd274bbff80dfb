/*
 * Wires up contact management. It builds one CustomContacts store over the preferences and hands
 * it to both a ContactBook and a ContactRequests object, each working through the cubit as
 * ChatStatePort and the server client. Hooks let both call back into the cubit for presence,
 * direct messages and the user's own photo. The public methods only delegate, so initContacts must
 * run before any of them. Both objects' connections are owned by the cubit.
 */
#include "chat_cubit.h"
#include "chat_presence.h"
#include "contact_book.h"
#include "contact_requests.h"
#include "custom_contacts.h"
#include "millisecond_ids.h"

namespace vesk {

void ChatCubit::initContacts(const Options &options)
{
    ChatStatePort &port = *this;
    // Book and requests share this single store, so a contact written by one is seen by the other.
    _customContacts = std::make_unique<CustomContacts>(_preferences);
    ContactBook::Hooks book;
    book.preferenceUserId = [this] { return preferenceUserId(); };
    book.applyPresence = [this] { applyOnlinePresence(); };
    book.directMessageChannelId = [this](const QString &email) { return getDirectMessageChannelId(email); };
    book.ensurePersonalDirectMessage = [this](const WorkspaceMemberEntity &contact) {
        ensureDirectMessageChannel(contact, ChatState::kPersonalWorkspaceId, QStringLiteral("personal"));
    };
    // The user's own photo, changed from another place, updates the local avatar first and is then
    // announced through ownPhotoChangedElsewhere.
    book.ownPhotoChanged = [this](const QString &url) {
        setOwnAvatarUrl(url);
        Q_EMIT ownPhotoChangedElsewhere(url);
    };
    _contactBook = std::make_unique<ContactBook>(port, _serverClient, _memberDirectory, *_customContacts,
                                                 std::move(book));
    ContactRequests::Hooks requests;
    requests.preferenceUserId = [this] { return preferenceUserId(); };
    // The hook returns a reference, so each call sees the cubit's current online set rather than a
    // copy from wiring time.
    requests.onlineUsers = [this]() -> const QSet<QString> & { return onlineUsers(); };
    requests.applyPresence = [this] { applyOnlinePresence(); };
    requests.openDirectMessage = [this](const WorkspaceMemberEntity &contact) { openDirectMessage(contact); };
    _contactRequests = std::make_unique<ContactRequests>(port, _serverClient, *_ids, *_customContacts,
                                                         options.contactLookupDeadline, std::move(requests));
    for (const QMetaObject::Connection &connection : _contactRequests->subscribe())
        own(connection);
    for (const QMetaObject::Connection &connection : _contactBook->subscribe())
        own(connection);
}

// The task is handed back unawaited; the caller decides whether to wait for the members.
QCoro::Task<void> ChatCubit::fetchWorkspaceMembers()
{
    return _contactBook->fetchMembers();
}

QCoro::Task<void> ChatCubit::acceptContactRequest(QJsonObject request)
{
    return _contactRequests->accept(std::move(request));
}

void ChatCubit::rejectContactRequest(const QJsonObject &request)
{
    _contactRequests->reject(request);
}

void ChatCubit::cancelSentContactRequest(const QString &email)
{
    _contactRequests->cancelSent(email);
}

void ChatCubit::syncDmChannelName(const QString &email, const QString &name)
{
    _contactBook->syncDmChannelName(email, name);
}

QCoro::Task<AddContactOutcome> ChatCubit::addPersonalContact(QString input, AddContactOptions options)
{
    return _contactRequests->add(std::move(input), std::move(options));
}

void ChatCubit::renameContact(const QString &email, const QString &nickname)
{
    _contactBook->rename(email, nickname);
}

void ChatCubit::removeContact(const QString &email)
{
    _contactBook->remove(email);
}

} // namespace vesk
