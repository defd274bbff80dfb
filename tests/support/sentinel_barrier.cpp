/*
 * Pushes one marker down the same channel as earlier traffic and runs the event loop with
 * QTest::qWaitFor until it shows at the far end, for at most 5000 ms.
 */
#include "support/sentinel_barrier.h"

#include "core/services/http_client.h"
#include "core/services/http_response.h"
#include "fakes/fake_chat_server.h"
#include "fakes/http_fake_server.h"
#include "fakes/task_wait.h"
#include "features/chat/data/zorp_server_client.h"
#include "support/chat_test_support.h"

#include <QJsonObject>
#include <QTest>

namespace vesk::testsupport {

bool settleThroughSentinel(ZorpServerClient &client, fakes::FakeChatServer &server)
{
    bool ended = false;
    // Connected before the frame is sent, so a fast delivery cannot be missed; other deleted
    // channels leave the flag as it was.
    auto connection
        = QObject::connect(&client, &ZorpServerClient::onChannelDeleted, [&ended](const QString &id) {
              ended = ended || id == QLatin1String("__settled__");
          });
    server.sendToAll(
        testing::frame(QStringLiteral("channel_deleted"),
                       QJsonObject {{QStringLiteral("channel_id"), QStringLiteral("__settled__")}}));
    const bool settled = QTest::qWaitFor([&] { return ended; }, 5000);
    // The lambda holds a reference to the local flag, so it must not outlive this call.
    QObject::disconnect(connection);
    return settled;
}

bool flushThrough(ZorpServerClient &client, fakes::FakeChatServer &server, const QString &probe)
{
    client.sendEnvelope(probe);
    return QTest::qWaitFor([&] { return !server.receivedOfType(probe).isEmpty(); }, 5000);
}

bool flushHttpThrough(HttpClient &client, fakes::HttpFakeServer &server)
{
    // Each call gets a fresh path, so requestsTo counts only this probe's request.
    static int probes = 0;
    const QString path = QStringLiteral("/__probe__/%1").arg(++probes);
    return fakes::waitTask(client.get(server.url(path))).has_value() && !server.requestsTo(path).isEmpty();
}

} // namespace vesk::testsupport
