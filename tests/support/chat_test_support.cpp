/*
 * Builds the pieces the chat tests share. It makes chat-server frames as compact JSON envelopes,
 * bridge options that point at the fake call engine, a fake chat server that knows Ana's and Bia's
 * tokens, and Ana's session at Acme.
 */
#include "chat_test_support.h"

#include "fakes/fake_engine_environment.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace vesk::testing {

QString frame(const QString &type, const QJsonValue &payload, const QString &channelId,
              const QString &senderId, qint64 timestamp)
{
    QJsonObject envelope {{QStringLiteral("type"), type}, {QStringLiteral("payload"), payload}};
    // An empty channel or sender leaves the key out, so a frame can omit either one.
    if (!channelId.isEmpty())
        envelope.insert(QStringLiteral("channel_id"), channelId);
    if (!senderId.isEmpty())
        envelope.insert(QStringLiteral("sender_id"), senderId);
    // A zero timestamp is left out, so a frame cannot carry the time 0.
    if (timestamp)
        envelope.insert(QStringLiteral("timestamp"), timestamp);
    // Compact output keeps the whole frame on one line.
    return QString::fromUtf8(QJsonDocument(envelope).toJson(QJsonDocument::Compact));
}

CallBridge::Options fakeEngineOptions()
{
    CallBridge::Options options;
    // The build fixes VESK_BIN_DIR, the folder where the fake engine is looked for.
    options.executableDir = QStringLiteral(VESK_BIN_DIR);
    options.environment = fakes::fakeEngineEnvironment();
    return options;
}

QUrl listening(fakes::FakeChatServer &server)
{
    // The tokens are registered before listening, so the first connection can already use them.
    server.addToken(QStringLiteral("tok-ana"), ana);
    server.addToken(QStringLiteral("tok-bia"), bia);
    return server.listen() ? server.baseUrl() : QUrl();
}

// The id "u-ana" differs from ana.email, which the fake server uses to identify Ana.
UserSessionEntity anaAtAcme()
{
    UserSessionEntity session;
    session.id = QStringLiteral("u-ana");
    session.email = ana.email;
    session.name = ana.name;
    session.token = QStringLiteral("tok-ana");
    session.corporationId = QStringLiteral("corp-acme");
    session.companyName = QStringLiteral("Acme");
    return session;
}

} // namespace vesk::testing
