/*
 * Drives one chat part against the fake server. The constructor stores the token in the session
 * file, and `connect`, `deliver` and `flush` each run the event loop until the client and the
 * server have caught up.
 */
#include "support/chat_part_stack.h"

#include "fakes/task_wait.h"
#include "support/sentinel_barrier.h"

#include <QTest>

namespace vesk::testing {

ChatPartStack::ChatPartStack(std::optional<QString> sessionToken)
    : token(std::move(sessionToken))
    , uploader(&http, serverUrl, session())
{
    // Without a token, the session file is left unwritten.
    if (token)
        fakes::waitTask(session().write(SecureSessionStorage::kAuthToken, *token));
}

bool ChatPartStack::connect(const fakes::FakeChatUser &user)
{
    const std::optional<bool> connected
        = fakes::waitTask(client.connect(std::nullopt, user.userId, user.name));
    // A connect that fails or yields no result gives false without settling.
    return connected.value_or(false) && settle();
}

bool ChatPartStack::settle()
{
    return testsupport::settleThroughSentinel(client, server);
}

bool ChatPartStack::deliver(const QStringList &frames)
{
    for (const QString &text : frames)
        server.sendToAll(text);
    return settle();
}

bool ChatPartStack::flush()
{
    // Each probe's type is unique ("probe-1", "probe-2"…), so an earlier probe never satisfies
    // this wait; it gives up after 5 seconds.
    const QString probe = QStringLiteral("probe-") + QString::number(++probes);
    client.sendEnvelope(probe);
    return QTest::qWaitFor([&] { return !server.receivedOfType(probe).isEmpty(); }, 5000);
}

SecureSessionStorage ChatPartStack::session() const
{
    return SecureSessionStorage(dir.filePath(QStringLiteral(".zorp_session.json")), protector);
}

} // namespace vesk::testing
