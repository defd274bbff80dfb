#pragma once

#include "core/services/user_session_entity.h"
#include "engine/call_bridge.h"
#include "fakes/fake_chat_server.h"

#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

namespace vesk::testing {

// One line of a chat-server frame: the envelope's type and payload, and its channel, server-stamped
// sender and time when given.
QString frame(const QString &type, const QJsonValue &payload, const QString &channelId = {},
              const QString &senderId = {}, qint64 timestamp = 0);

// Bridge options that start the fake call engine built beside the tests.
CallBridge::Options fakeEngineOptions();

// The two people of the chat suites, known to the chat fake by their e-mail.
inline const fakes::FakeChatUser ana {QStringLiteral("ana@vesk.test"), QStringLiteral("ana@vesk.test"),
                                      QStringLiteral("Ana")};
inline const fakes::FakeChatUser bia {QStringLiteral("bia@vesk.test"), QStringLiteral("bia@vesk.test"),
                                      QStringLiteral("Bia")};

// Starts `server` on loopback knowing the tokens "tok-ana" and "tok-bia"; its base address, or an
// empty one when it cannot listen.
QUrl listening(fakes::FakeChatServer &server);

// Ana's session at the company Acme, with the token "tok-ana".
UserSessionEntity anaAtAcme();

// The ids of records, in order.
template<typename Entity> QStringList idsOf(const QList<Entity> &records)
{
    QStringList ids;
    for (const Entity &record : records)
        ids << record.id;
    return ids;
}

} // namespace vesk::testing
