#include "chat_cubit.h"
#include "core/log.h"
#include "core/preferences_store.h"
#include "features/chat/data/zorp_server_client.h"
#include "features/chat/domain/json_text_form.h"
#include "features/chat/domain/member_directory.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>

namespace vesk {

namespace {

const char *const kTag = "ChatCubit";

QString customContactsKey(const QString &userId)
{
    return QStringLiteral("corvanek_custom_contacts_") + userId;
}

std::optional<QString> optionalText(const QJsonObject &record, const char *key)
{
    return jsonTextForm(record.value(QLatin1String(key)));
}

QString textOf(const QJsonObject &record, const char *key)
{
    return optionalText(record, key).value_or(QString());
}

// Drops the records whose `key` holds `value`; whether any was dropped.
bool removeRecords(QList<QJsonObject> &records, const char *key, const QString &value)
{
    return records.removeIf([key, &value](const QJsonObject &r) { return textOf(r, key) == value; }) > 0;
}

QString memberKey(const WorkspaceMemberEntity &member)
{
    if (!member.username.isEmpty())
        return member.username.toLower();
    const qsizetype at = member.email.indexOf(QLatin1Char('@'));
    return (at >= 0 ? member.email.left(at) : member.email).toLower();
}

} // namespace

void ChatCubit::initContactListeners()
{
    own(QObject::connect(&_serverClient, &ZorpServerClient::onContactRequest, this,
                         &ChatCubit::handleContactRequest));
    own(QObject::connect(&_serverClient, &ZorpServerClient::onContactResponse, this,
                         &ChatCubit::handleContactResponse));
    initContactsSync();
}

QCoro::Task<void> ChatCubit::fetchWorkspaceMembers()
{
    const quint64 generation = ++_memberFetchGeneration;
    if (state().isCurrentWorkspacePersonal()) {
        showMembers(loadCustomContacts());
        co_return;
    }
    QPointer<ChatCubit> self(this);
    const QList<WorkspaceMemberEntity> members = co_await _memberDirectory.getWorkspaceMembers();
    if (!self)
        co_return;
    if (generation != _memberFetchGeneration) {
        logLine(kTag, QStringLiteral("Dropped a member list that arrived after a newer request"));
        co_return;
    }
    showMembers(members);
}

void ChatCubit::showMembers(const QList<WorkspaceMemberEntity> &members)
{
    InsertionOrderedMap<QString, WorkspaceMemberEntity> byKey;
    for (const WorkspaceMemberEntity &member : members)
        byKey.insert(memberKey(member), member);
    QList<WorkspaceMemberEntity> shown;
    for (const QString &key : byKey.keys())
        shown.append(byKey.value(key));
    emit(state().copyWith({.members = shown}));
    applyOnlinePresence();
}

QList<WorkspaceMemberEntity> ChatCubit::loadCustomContacts() const
{
    const QString userId = preferenceUserId();
    if (userId.isEmpty())
        return {};
    const QJsonValue stored = _preferences.value(customContactsKey(userId));
    if (stored.isUndefined() || stored.isNull())
        return {};
    if (!stored.isArray()) {
        logLine(kTag, QStringLiteral("Failed to load custom contacts: the stored value is not a list"));
        return {};
    }
    QList<WorkspaceMemberEntity> contacts;
    for (const QJsonValue &element : stored.toArray()) {
        if (!element.isObject()) {
            logLine(kTag,
                    QStringLiteral("Failed to load custom contacts: a stored contact is not an object"));
            return {};
        }
        contacts.append(WorkspaceMemberEntity::fromJson(element.toObject()));
    }
    return contacts;
}

void ChatCubit::persistCustomContacts(const QList<WorkspaceMemberEntity> &contacts)
{
    const QString userId = preferenceUserId();
    // Without a user the list would land under a key every account of the device shares.
    if (userId.isEmpty()) {
        logLine(kTag, QStringLiteral("Custom contacts not stored: no signed-in user"));
        return;
    }
    QJsonArray array;
    for (const WorkspaceMemberEntity &contact : contacts)
        array.append(QJsonDocument::fromJson(contact.toJson().toJson()).object());
    if (!_preferences.setValue(customContactsKey(userId), array)) {
        logLine(kTag,
                QStringLiteral("Failed to persist custom contacts: cannot write ") + _preferences.filePath());
    }
}

void ChatCubit::handleContactRequest(const ContactRequestEvent &request)
{
    const QString &sender = request.senderEmail;
    if (sender.isEmpty())
        return;
    QList<QJsonObject> pending = state().pendingContactRequests;
    const bool known = std::any_of(pending.cbegin(), pending.cend(), [&sender](const QJsonObject &r) {
        return textOf(r, "sender_email") == sender;
    });
    if (known)
        return;
    pending.append(request.request);
    emit(state().copyWith({.pendingContactRequests = pending}));
}

QCoro::Task<void> ChatCubit::acceptContactRequest(QJsonObject request)
{
    const QString sender = textOf(request, "sender_email");
    if (sender.isEmpty())
        co_return;
    QList<QJsonObject> pending = state().pendingContactRequests;
    removeRecords(pending, "sender_email", sender);
    emit(state().copyWith({.pendingContactRequests = pending}));

    AddContactOptions options;
    options.knownName = optionalText(request, "sender_name");
    if (!options.knownName)
        options.knownName = sender;
    options.knownAvatar = optionalText(request, "sender_avatar");
    if (!options.knownAvatar)
        options.knownAvatar = QStringLiteral("👤");
    options.knownAvatarUrl = optionalText(request, "sender_avatar_url");
    options.notifyRequest = false;

    QPointer<ChatCubit> self(this);
    co_await addPersonalContact(sender, options);
    if (!self)
        co_return;
    const QString myName = _serverClient.userName().value_or(QStringLiteral("Contato"));
    _serverClient.sendContactResponse(true, chatUserId(), myName, sender, _serverClient.avatarUrl());
}

void ChatCubit::rejectContactRequest(const QJsonObject &request)
{
    const QString sender = textOf(request, "sender_email");
    if (sender.isEmpty())
        return;
    _serverClient.sendContactResponse(false, chatUserId(),
                                      _serverClient.userName().value_or(QStringLiteral("Contato")), sender);
    QList<QJsonObject> pending = state().pendingContactRequests;
    removeRecords(pending, "sender_email", sender);
    emit(state().copyWith({.pendingContactRequests = pending}));
}

void ChatCubit::cancelSentContactRequest(const QString &email)
{
    // The request stays on the server: the person asked can still accept it.
    QList<QJsonObject> pending = state().pendingSentContactRequests;
    removeRecords(pending, "email", email.toLower());
    emit(state().copyWith({.pendingSentContactRequests = pending}));
}

void ChatCubit::handleContactResponse(const ContactResponseEvent &response)
{
    const bool accepted = response.accepted;
    const QString &responder = response.responderEmail;
    if (responder.isEmpty())
        return;
    QList<QJsonObject> pending = state().pendingSentContactRequests;
    const bool asked = removeRecords(pending, "email", responder.toLower());
    emit(state().copyWith({.pendingSentContactRequests = pending}));
    if (!accepted)
        return;
    // An acceptance of nothing we asked for (or withdrew here) must not add anyone on its own word:
    // the server's contact list says whether the two are contacts.
    if (!asked) {
        logLine(kTag,
                QStringLiteral("Contact acceptance from ") + responder
                    + QStringLiteral(" without a request of ours: asking the server's contact list"));
        _serverClient.requestContacts();
        return;
    }
    AddContactOptions options;
    options.knownName = response.responderName;
    options.knownAvatar = response.responderAvatar;
    options.knownAvatarUrl = response.responderAvatarUrl;
    options.notifyRequest = false;
    addPersonalContact(responder, options);
}

} // namespace vesk
