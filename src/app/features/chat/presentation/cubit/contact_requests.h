#pragma once

#include "add_contact_outcome.h"
#include "features/chat/data/inbound_records.h"
#include "features/chat/domain/workspace_member_entity.h"

#include <QJsonObject>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QSet>
#include <QString>
#include <chrono>
#include <functional>
#include <qcoro/qcorotask.h>

namespace vesk {

class ChatStatePort;
class CustomContacts;
class MillisecondIds;
class ZorpServerClient;

// Contact requests in and out and adding a contact: a look-up of an address on the chat server (with its
// deadline) sends a request, a known person is stored at once and their conversation opened. A QObject
// only so that a coroutine can check it is still alive after co_await.
class ContactRequests : public QObject
{
    Q_OBJECT

public:
    struct Hooks
    {
        // The user the stored contacts belong to; empty when none.
        std::function<QString()> preferenceUserId;
        // Trimmed, lower-cased identifiers of who is online.
        std::function<const QSet<QString> &()> onlineUsers;
        // Marks the members and conversations online from the presence set.
        std::function<void()> applyPresence;
        // Opens (creating if needed) the conversation with the new contact.
        std::function<void(const WorkspaceMemberEntity &contact)> openDirectMessage;
    };

    ContactRequests(ChatStatePort &state, ZorpServerClient &client, MillisecondIds &ids,
                    CustomContacts &contacts, std::chrono::milliseconds lookupDeadline, Hooks hooks,
                    QObject *parent = nullptr);

    // Requests and answers from the server; the controller owns the connections.
    QList<QMetaObject::Connection> subscribe();

    QCoro::Task<AddContactOutcome> add(QString input, AddContactOptions options = {});
    QCoro::Task<void> accept(QJsonObject request);
    void reject(const QJsonObject &request);
    // The request stays on the server: the person asked can still accept it.
    void cancelSent(const QString &email);

    void handleRequest(const ContactRequestEvent &request);
    void handleResponse(const ContactResponseEvent &response);

private:
    QCoro::Task<AddContactOutcome> requestByEmail(QString avatar, QString name, QString email);
    void grant(const QString &avatar, const QString &name, const QString &email,
               const std::optional<QString> &avatarUrl, bool notifyRequest, const QString &handle);
    void sendRequestTo(const QString &email);
    void sendAcceptance(const QString &sender);
    QString chatUserId() const;

    ChatStatePort &_state;
    ZorpServerClient &_client;
    MillisecondIds &_ids;
    CustomContacts &_contacts;
    std::chrono::milliseconds _lookupDeadline;
    Hooks _hooks;
};

} // namespace vesk
