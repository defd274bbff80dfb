#include "support/chat_stack.h"

#include "fakes/task_wait.h"

#include <QTest>

namespace vesk::testing {

ZorpServerClient::Timing quickTiming()
{
    return {std::chrono::milliseconds(400), std::chrono::milliseconds(40)};
}

bool ChatStack::signInAndOpen()
{
    if (!fakes::waitTask(session().write(SecureSessionStorage::kAuthToken, QStringLiteral("tok-ana"))))
        return false;
    cubit.syncUserSession(anaAtAcme());
    if (!QTest::qWaitFor([&] { return !server.receivedOfType(QStringLiteral("get_contacts")).isEmpty(); },
                         5000))
        return false;
    cubit.selectWorkspace(QStringLiteral("corp-acme"));
    cubit.selectChannel(geral);
    return QTest::qWaitFor([&] { return state().loadedChannelHistories.contains(geral); }, 5000);
}

bool ChatStack::flush()
{
    const QString probe = QStringLiteral("probe-") + QString::number(++probes);
    client.sendEnvelope(probe);
    return QTest::qWaitFor([&] { return !server.receivedOfType(probe).isEmpty(); }, 5000);
}

QString ChatStack::postOwn(const QString &text)
{
    cubit.sendMessage(text);
    const bool echoed = QTest::qWaitFor(
        [&] {
            return !messages().isEmpty() && messages().last().isRead && messages().last().content == text;
        },
        5000);
    return echoed ? messages().last().id : QString();
}

SecureSessionStorage ChatStack::session() const
{
    return SecureSessionStorage(dir.filePath(QStringLiteral(".zorp_session.json")), protector);
}

QJsonObject ChatStack::lastPayload(const QString &type)
{
    return sent(type).last().value(QLatin1String("payload")).toObject();
}

QList<MessageEntity> ChatStack::messages(const QString &channelId) const
{
    return state().messagesByChannel.value(channelId).toList();
}

std::optional<MessageEntity> ChatStack::message(const QString &id, const QString &channelId) const
{
    for (const MessageEntity &m : messages(channelId)) {
        if (m.id == id)
            return m;
    }
    return std::nullopt;
}

} // namespace vesk::testing
