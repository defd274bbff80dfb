/*
 * Handles contact requests and adding contacts. Incoming requests go to pendingContactRequests
 * once per sender; accept removes one, adds the sender without asking back and then sends the
 * acceptance. add classifies the input: an address with notifyRequest set goes through a
 * ContactLookupWait and, when the server knows it, is recorded in pendingSentContactRequests;
 * other input goes to grant. grant stores the contact, saves it on the server when the address is
 * real, updates the members and opens the conversation. handleResponse clears a sent request and
 * adds the responder only when that request was recorded.
 */
#include "contact_requests.h"

#include "chat_state_port.h"
#include "contact_lookup_wait.h"
#include "core/log.h"
#include "custom_contacts.h"
#include "features/chat/data/zorp_server_client.h"
#include "features/chat/domain/contact_input.h"
#include "features/chat/domain/json_text_form.h"
#include "features/chat/domain/member_identifiers.h"
#include "features/chat/domain/web_address.h"
#include "millisecond_ids.h"

#include <QPointer>
#include <qcoro/qcorosignal.h>

namespace vesk {

namespace {

const char *const kRequestsLog = "ChatCubit";

// A value jsonTextForm cannot read yields nothing; recordText turns that into an empty string.
std::optional<QString> optionalText(const QJsonObject &record, const char *key)
{
    return jsonTextForm(record.value(QLatin1String(key)));
}

QString recordText(const QJsonObject &record, const char *key)
{
    return optionalText(record, key).value_or(QString());
}

// Drops the records whose `key` holds `value`; whether any was dropped.
bool removeRecords(QList<QJsonObject> &records, const char *key, const QString &value)
{
    // True when at least one record was removed.
    return records.removeIf([key, &value](const QJsonObject &r) { return recordText(r, key) == value; }) > 0;
}

// Replaces the first entry with the address or the handle, or appends.
QList<WorkspaceMemberEntity> withContact(QList<WorkspaceMemberEntity> list,
                                         const WorkspaceMemberEntity &contact)
{
    // An entry matching on either exact address or username is replaced whole, including its id;
    // otherwise the contact goes at the end.
    for (WorkspaceMemberEntity &entry : list) {
        if (entry.email == contact.email || entry.username == contact.username) {
            entry = contact;
            return list;
        }
    }
    list.append(contact);
    return list;
}

// What a request tells of its sender, for adding them without asking back.
AddContactOptions fromRequest(const QJsonObject &request, const QString &sender)
{
    // The name falls back to the sender's address and the avatar to the placeholder; the avatar
    // URL may stay empty. notifyRequest is false, so add skips the look-up and sends no request
    // back.
    AddContactOptions options;
    options.knownName = optionalText(request, "sender_name");
    if (!options.knownName)
        options.knownName = sender;
    options.knownAvatar = optionalText(request, "sender_avatar");
    if (!options.knownAvatar)
        options.knownAvatar = QStringLiteral("👤");
    options.knownAvatarUrl = optionalText(request, "sender_avatar_url");
    options.notifyRequest = false;
    return options;
}

} // namespace

ContactRequests::ContactRequests(ChatStatePort &state, ZorpServerClient &client, MillisecondIds &ids,
                                 CustomContacts &contacts, std::chrono::milliseconds lookupDeadline,
                                 Hooks hooks, QObject *parent)
    : QObject(parent)
    , _state(state)
    , _client(client)
    , _ids(ids)
    , _contacts(contacts)
    , _lookupDeadline(lookupDeadline)
    , _hooks(std::move(hooks))
{ }

QList<QMetaObject::Connection> ContactRequests::subscribe()
{
    return {connect(&_client, &ZorpServerClient::onContactRequest, this, &ContactRequests::handleRequest),
            connect(&_client, &ZorpServerClient::onContactResponse, this, &ContactRequests::handleResponse)};
}

QString ContactRequests::chatUserId() const
{
    return _client.userId().value_or(QString());
}

void ContactRequests::handleRequest(const ContactRequestEvent &request)
{
    const QString &sender = request.senderEmail;
    if (sender.isEmpty())
        return;
    QList<QJsonObject> pending = _state.current().pendingContactRequests;
    // Senders are compared exactly; a repeated request from the same address is ignored and the
    // first record stays.
    const bool known = std::any_of(pending.cbegin(), pending.cend(), [&sender](const QJsonObject &r) {
        return recordText(r, "sender_email") == sender;
    });
    if (known)
        return;
    pending.append(request.request);
    _state.apply(_state.current().copyWith({.pendingContactRequests = pending}));
}

// The request is taken by value because a reference could dangle across the co_await.
QCoro::Task<void> ContactRequests::accept(QJsonObject request)
{
    const QString sender = recordText(request, "sender_email");
    if (sender.isEmpty())
        co_return;
    QList<QJsonObject> pending = _state.current().pendingContactRequests;
    // The pending record goes before the add, so it is gone even when the add fails.
    removeRecords(pending, "sender_email", sender);
    _state.apply(_state.current().copyWith({.pendingContactRequests = pending}));

    QPointer<ContactRequests> self(this);
    co_await add(sender, fromRequest(request, sender));
    // The object may have been destroyed during the add; the acceptance is sent only if it still
    // exists.
    if (!self)
        co_return;
    self->sendAcceptance(sender);
}

void ContactRequests::sendAcceptance(const QString &sender)
{
    const QString myName = _client.userName().value_or(QStringLiteral("Contato"));
    _client.sendContactResponse(true, chatUserId(), myName, sender, _client.avatarUrl());
}

void ContactRequests::reject(const QJsonObject &request)
{
    const QString sender = recordText(request, "sender_email");
    if (sender.isEmpty())
        return;
    _client.sendContactResponse(false, chatUserId(), _client.userName().value_or(QStringLiteral("Contato")),
                                sender);
    QList<QJsonObject> pending = _state.current().pendingContactRequests;
    removeRecords(pending, "sender_email", sender);
    _state.apply(_state.current().copyWith({.pendingContactRequests = pending}));
}

void ContactRequests::cancelSent(const QString &email)
{
    QList<QJsonObject> pending = _state.current().pendingSentContactRequests;
    // Sent records are matched against the lower-cased address.
    removeRecords(pending, "email", email.toLower());
    _state.apply(_state.current().copyWith({.pendingSentContactRequests = pending}));
}

void ContactRequests::handleResponse(const ContactResponseEvent &response)
{
    const bool accepted = response.accepted;
    const QString &responder = response.responderEmail;
    if (responder.isEmpty())
        return;
    QList<QJsonObject> pending = _state.current().pendingSentContactRequests;
    // The sent record is removed whether the answer is yes or no.
    const bool asked = removeRecords(pending, "email", responder.toLower());
    _state.apply(_state.current().copyWith({.pendingSentContactRequests = pending}));
    if (!accepted)
        return;
    // An acceptance of nothing we asked for (or withdrew here) must not add anyone on its own word:
    // the server's contact list says whether the two are contacts.
    if (!asked) {
        logLine(kRequestsLog,
                QStringLiteral("Contact acceptance from ") + responder
                    + QStringLiteral(" without a request of ours: asking the server's contact list"));
        _client.requestContacts();
        return;
    }
    // Only now, with our own request on record, is the responder added, from what the answer tells
    // and with no request back.
    AddContactOptions options;
    options.knownName = response.responderName;
    options.knownAvatar = response.responderAvatar;
    options.knownAvatarUrl = response.responderAvatarUrl;
    options.notifyRequest = false;
    add(responder, options);
}

QCoro::Task<AddContactOutcome> ContactRequests::add(QString input, AddContactOptions options)
{
    // Input the classifier rejects gives invalidInput. Only an address with notifyRequest set goes
    // through the look-up; a handle, or notifyRequest unset, goes straight to grant, which sends
    // the request itself when notifyRequest is set.
    const std::optional<ContactInput> contact
        = ContactInput::classify(input, options.knownName, options.knownAvatar);
    if (!contact)
        co_return AddContactOutcome::invalidInput;
    if (options.notifyRequest && contact->kind == ContactInput::Kind::email) {
        const AddContactOutcome outcome
            = co_await requestByEmail(contact->avatar, contact->name, contact->email);
        co_return outcome;
    }
    grant(contact->avatar, contact->name, contact->email, options.knownAvatarUrl, options.notifyRequest,
          contact->handle);
    co_return AddContactOutcome::added;
}

QCoro::Task<AddContactOutcome> ContactRequests::requestByEmail(QString avatar, QString name, QString email)
{
    QPointer<ContactRequests> self(this);
    // Listening starts before the request leaves, so an answer cannot slip by.
    ContactLookupWait lookup(_client, email, _lookupDeadline);
    sendRequestTo(email);
    // sendRequestTo may already have led to a settle; awaiting a signal already emitted would wait
    // for nothing.
    if (!lookup.isSettled())
        co_await qCoro(&lookup, &ContactLookupWait::settled);
    // The wait lives on this coroutine's frame; a destroyed object gives checkFailed, as does the
    // deadline passing with no answer.
    if (!self)
        co_return AddContactOutcome::checkFailed;
    if (!lookup.result())
        co_return AddContactOutcome::checkFailed;
    if (!lookup.result()->exists)
        co_return AddContactOutcome::notFound;

    QList<QJsonObject> pending = _state.current().pendingSentContactRequests;
    // Addresses are compared exactly; a request already recorded is not added twice, and
    // pendingSent is returned either way.
    const bool known = std::any_of(pending.cbegin(), pending.cend(), [&email](const QJsonObject &r) {
        return r.value(QLatin1String("email")).toString() == email;
    });
    if (!known) {
        QJsonObject record;
        record.insert(QLatin1String("email"), email);
        record.insert(QLatin1String("name"), name);
        record.insert(QLatin1String("avatar"), avatar);
        pending.append(record);
        _state.apply(_state.current().copyWith({.pendingSentContactRequests = pending}));
    }
    co_return AddContactOutcome::pendingSent;
}

void ContactRequests::grant(const QString &avatar, const QString &name, const QString &email,
                            const std::optional<QString> &avatarUrl, bool notifyRequest,
                            const QString &handle)
{
    const std::optional<QString> givenUrl = webAddressOnly(avatarUrl);
    const QList<WorkspaceMemberEntity> &members = _state.current().members;
    // A member with the same address or handle matters only for its picture URL when none was
    // given.
    const auto existing = std::find_if(members.cbegin(), members.cend(), [&](const WorkspaceMemberEntity &m) {
        return m.email == email || m.username == handle;
    });
    const QSet<QString> &onlineUsers = _hooks.onlineUsers();
    // The set holds lower-cased identifiers, so each candidate is lower-cased: address, handle,
    // then the address's local part.
    const auto online = [&onlineUsers](const QString &text) { return onlineUsers.contains(text.toLower()); };

    WorkspaceMemberEntity contact;
    // Every grant makes a new id, so a contact replaced by withContact gets a fresh one.
    contact.id = _ids.next(QStringLiteral("contact"));
    contact.username = handle;
    contact.email = email;
    contact.name = name;
    contact.role = QStringLiteral("Contato");
    contact.isOnline = online(email) || online(handle) || online(localPartOf(email));
    contact.avatar = avatar;
    if (givenUrl)
        contact.avatarUrl = givenUrl;
    else if (existing != members.cend())
        contact.avatarUrl = webAddressOnly(existing->avatarUrl);

    const QString userId = _hooks.preferenceUserId();
    // The store is written before the server and the state, with the same replace-or-append rule
    // as the members.
    _contacts.store(userId, withContact(_contacts.load(userId), contact));
    // Made-up addresses mean nothing to the server.
    if (email.contains(QLatin1Char('@')) && !ContactInput::isSynthesised(email)) {
        _client.saveContact(email,
                            ContactDetails {.contactName = name,
                                            .contactAvatar = avatar,
                                            .contactAvatarUrl = givenUrl,
                                            .nickname = std::nullopt});
    }
    _state.apply(_state.current().copyWith({.members = withContact(_state.current().members, contact)}));
    _hooks.applyPresence();
    // The conversation is opened before any request goes out.
    _hooks.openDirectMessage(contact);
    if (notifyRequest)
        sendRequestTo(email);
}

void ContactRequests::sendRequestTo(const QString &email)
{
    // Without a known user name the request is sent as "Você".
    _client.sendContactRequest(_client.avatarUrl(), chatUserId(),
                               _client.userName().value_or(QStringLiteral("Você")), email);
}

} // namespace vesk
