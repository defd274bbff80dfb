/*
 * Adds a personal contact from what the user typed. The input is first classified. Then either a
 * contact request is sent and the server's answer awaited, or the contact is granted at once.
 * Granting builds a member record and writes it both to the stored custom contacts and to the
 * member list, replacing by address or handle. It also saves real addresses on the server,
 * reapplies presence and opens a direct message. The request path starts listening before it
 * sends, then records a pending sent request unless one for the same email is already listed.
 */
#include "chat_cubit.h"
#include "contact_lookup_wait.h"
#include "features/chat/data/zorp_server_client.h"
#include "features/chat/domain/contact_input.h"
#include "features/chat/domain/web_address.h"

#include <QPointer>
#include <qcoro/qcorosignal.h>

namespace vesk {

namespace {

QString localPartOf(const QString &email)
{
    const qsizetype at = email.indexOf(QLatin1Char('@'));
    return at >= 0 ? email.left(at) : email;
}

// Replaces the first entry with the address or the handle, or appends.
QList<WorkspaceMemberEntity> withContact(QList<WorkspaceMemberEntity> list,
                                         const WorkspaceMemberEntity &contact)
{
    // Only the first match is replaced, and a match on either field counts: a contact whose handle
    // equals an existing entry's username replaces that entry even under another email.
    for (WorkspaceMemberEntity &entry : list) {
        if (entry.email == contact.email || entry.username == contact.username) {
            entry = contact;
            return list;
        }
    }
    list.append(contact);
    return list;
}

} // namespace

QCoro::Task<AddContactOutcome> ChatCubit::addPersonalContact(QString input, AddContactOptions options)
{
    const std::optional<ContactInput> contact
        = ContactInput::classify(input, options.knownName, options.knownAvatar);
    // Input that cannot be classified is neither stored nor sent.
    if (!contact)
        co_return AddContactOutcome::invalidInput;
    // Only email contacts with notifyRequest wait for the server; a handle contact with
    // notifyRequest is granted at once and the request goes out at the end of grantContact.
    if (options.notifyRequest && contact->kind == ContactInput::Kind::email) {
        const AddContactOutcome outcome
            = co_await requestNewContactByEmail(contact->avatar, contact->name, contact->email);
        co_return outcome;
    }
    grantContact(contact->avatar, contact->name, contact->email, options.knownAvatarUrl,
                 options.notifyRequest, contact->handle);
    co_return AddContactOutcome::added;
}

QCoro::Task<AddContactOutcome> ChatCubit::requestNewContactByEmail(QString avatar, QString name,
                                                                   QString email)
{
    // The coroutine may resume after the cubit is destroyed; self turns null then, and no member
    // may be touched past the await without checking it.
    QPointer<ChatCubit> self(this);
    // Listening starts before the request leaves, so an answer cannot slip by.
    ContactLookupWait lookup(_serverClient, email, _contactLookupDeadline);
    sendContactRequestTo(email);
    // The wait is awaited only when it has not settled yet, since an emission that already
    // happened would not resume the coroutine.
    if (!lookup.isSettled())
        co_await qCoro(&lookup, &ContactLookupWait::settled);
    if (!self)
        co_return AddContactOutcome::checkFailed;
    // A settled wait that carries no result is reported as checkFailed, the same as a destroyed
    // cubit.
    if (!lookup.result())
        co_return AddContactOutcome::checkFailed;
    if (!lookup.result()->exists)
        co_return AddContactOutcome::notFound;

    // The request has already gone out at this point; the exact, case-sensitive email match only
    // keeps the pending list free of duplicates.
    QList<QJsonObject> pending = state().pendingSentContactRequests;
    const bool known = std::any_of(pending.cbegin(), pending.cend(), [&email](const QJsonObject &r) {
        return r.value(QLatin1String("email")).toString() == email;
    });
    if (!known) {
        QJsonObject record;
        record.insert(QLatin1String("email"), email);
        record.insert(QLatin1String("name"), name);
        record.insert(QLatin1String("avatar"), avatar);
        pending.append(record);
        // State is emitted only when a record was actually added.
        emit(state().copyWith({.pendingSentContactRequests = pending}));
    }
    co_return AddContactOutcome::pendingSent;
}

void ChatCubit::grantContact(const QString &avatar, const QString &name, const QString &email,
                             const std::optional<QString> &avatarUrl, bool notifyRequest,
                             const QString &handle)
{
    // givenUrl keeps the caller's URL only when webAddressOnly lets it through; it is what gets
    // saved on the server.
    const std::optional<QString> givenUrl = webAddressOnly(avatarUrl);
    const auto existing
        = std::find_if(state().members.cbegin(), state().members.cend(), [&](const WorkspaceMemberEntity &m) {
              return m.email == email || m.username == handle;
          });
    // Lookups are lower-cased, so mixed-case text still finds its entry in onlineUsers.
    const auto online = [this](const QString &text) { return onlineUsers().contains(text.toLower()); };

    WorkspaceMemberEntity contact;
    // A fresh id is taken on every call, so a contact that replaces an entry also gets a new id.
    contact.id = nextMillisecondId(QStringLiteral("contact"));
    contact.username = handle;
    contact.email = email;
    contact.name = name;
    contact.role = QStringLiteral("Contato");
    contact.isOnline = online(email) || online(handle) || online(localPartOf(email));
    contact.avatar = avatar;
    // URL precedence: the given one, else the matching member's filtered URL, else none.
    if (givenUrl)
        contact.avatarUrl = givenUrl;
    else if (existing != state().members.cend())
        contact.avatarUrl = webAddressOnly(existing->avatarUrl);

    persistCustomContacts(withContact(loadCustomContacts(), contact));
    // Made-up addresses mean nothing to the server.
    if (email.contains(QLatin1Char('@')) && !ContactInput::isSynthesised(email)) {
        // Only givenUrl is saved here, never the URL taken over from an existing member.
        _serverClient.saveContact(email,
                                  ContactDetails {.contactName = name,
                                                  .contactAvatar = avatar,
                                                  .contactAvatarUrl = givenUrl,
                                                  .nickname = std::nullopt});
    }
    // The member list uses the same replace-or-append rule as the stored list, so both stay in
    // step.
    emit(state().copyWith({.members = withContact(state().members, contact)}));
    applyOnlinePresence();
    // The conversation is opened, or the self vault if the contact is the user, before any request
    // is sent.
    openDirectMessage(contact);
    if (notifyRequest)
        sendContactRequestTo(email);
}

void ChatCubit::sendContactRequestTo(const QString &email)
{
    // Sends the user's own avatar URL, id and name, with "Você" used when the server client has no
    // user name.
    _serverClient.sendContactRequest(_serverClient.avatarUrl(), chatUserId(),
                                     _serverClient.userName().value_or(QStringLiteral("Você")), email);
}

} // namespace vesk
