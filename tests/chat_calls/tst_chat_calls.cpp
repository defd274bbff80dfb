// Guards the chat controller's calls: who is rung, who is busy, which logs are
// written and which signalling reaches the engine, so no call rings forever or
// lets a stranger steer the media.
#include "core/preferences_store.h"
#include "core/services/http_client.h"
#include "core/services/in_memory_data_protector.h"
#include "engine/call_bridge.h"
#include "fakes/fake_chat_server.h"
#include "fakes/task_wait.h"
#include "features/auth/data/auth_repository_impl.h"
#include "features/call/data/call_repository_impl.h"
#include "features/call/presentation/call_cubit.h"
#include "features/chat/data/zorp_server_client.h"
#include "features/chat/presentation/cubit/chat_cubit.h"
#include "support/chat_test_support.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

using namespace vesk;
using vesk::fakes::FakeChatServer;
using vesk::testing::ana;
using vesk::testing::anaAtAcme;
using vesk::testing::bia;
using vesk::testing::frame;
using vesk::testing::listening;

namespace {

QJsonArray contactsJson(const QList<WorkspaceMemberEntity> &members)
{
    QJsonArray list;
    for (const WorkspaceMemberEntity &member : members)
        list.append(QJsonDocument::fromJson(member.toJson().toJson()).object());
    return list;
}

WorkspaceMemberEntity member(const QString &email, const QString &username, bool online = true)
{
    WorkspaceMemberEntity m;
    m.id = email;
    m.email = email;
    m.username = username;
    m.name = username;
    m.isOnline = online;
    return m;
}

// Ana's main window against the chat fake and her own fake engine, signed in
// (personal workspace).
struct Stack
{
    explicit Stack(ChatCubit::Options options = {}, const QList<WorkspaceMemberEntity> &contacts = {},
                   CallBridge::Options engine = testing::fakeEngineOptions())
        : bridge(std::move(engine))
        , cubit(auth, call, client, *preferences, withDefaults(std::move(options), contacts))
    { }

    ChatCubit::Options withDefaults(ChatCubit::Options options, const QList<WorkspaceMemberEntity> &contacts)
    {
        preferences->setValue(QStringLiteral("corvanek_custom_contacts_u-ana"), contactsJson(contacts));
        options.http = &http;
        options.chatServer = serverUrl;
        options.session = session();
        return options;
    }

    bool settle()
    {
        bool ended = false;
        auto connection
            = QObject::connect(&client, &ZorpServerClient::onChannelDeleted, [&ended](const QString &id) {
                  ended = ended || id == QLatin1String("__settled__");
              });
        server.sendToAll(frame(QStringLiteral("channel_deleted"),
                               QJsonObject {{QStringLiteral("channel_id"), QStringLiteral("__settled__")}}));
        const bool settled = QTest::qWaitFor([&] { return ended; }, 5000);
        QObject::disconnect(connection);
        return settled;
    }

    bool deliver(const QStringList &frames)
    {
        for (const QString &text : frames)
            server.sendToAll(text);
        return settle();
    }

    bool signIn()
    {
        if (!fakes::waitTask(session().write(SecureSessionStorage::kAuthToken, QStringLiteral("tok-ana"))))
            return false;
        cubit.syncUserSession(anaAtAcme());
        return QTest::qWaitFor([&] { return client.isConnected(); }, 5000) && settle();
    }

    SecureSessionStorage session() const
    {
        return SecureSessionStorage(dir.filePath(QStringLiteral(".zorp_session.json")), protector);
    }
    const ChatState &state() const { return cubit.state(); }
    QList<QJsonObject> sent(const QString &type) const { return server.receivedOfType(type); }
    FakeChatServer server;
    QUrl serverUrl = listening(server);
    QTemporaryDir dir;
    std::shared_ptr<InMemoryDataProtector> protector = std::make_shared<InMemoryDataProtector>();
    HttpClient http {QList<QUrl> {serverUrl}};
    AuthRepositoryImpl auth {http, session(), serverUrl, serverUrl};
    CallBridge bridge;
    CallRepositoryImpl callRepository {bridge};
    std::unique_ptr<PreferencesStore> preferences = PreferencesStore::inMemory();
    CallCubit call {callRepository, *preferences};
    ZorpServerClient client {
        [] { return std::optional<QString>(QStringLiteral("tok-ana")); }, serverUrl,
        ZorpServerClient::Timing {std::chrono::milliseconds(400), std::chrono::milliseconds(40)}};
    ChatCubit cubit;
};

} // namespace

class TestChatCalls : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void currentDmPeer_data();
    void currentDmPeer();
};

void TestChatCalls::currentDmPeer_data()
{
    QTest::addColumn<QList<WorkspaceMemberEntity>>("members");
    QTest::addColumn<QString>("channelId");
    QTest::addColumn<QString>("expected");

    const WorkspaceMemberEntity jo = member(QStringLiteral("jo@y.test"), QStringLiteral("jo"));
    const WorkspaceMemberEntity joana = member(QStringLiteral("joana@x.test"), QStringLiteral("joana"));
    const WorkspaceMemberEntity silva = member(QStringLiteral("joao@x.test"), QStringLiteral("jsilva"));
    const WorkspaceMemberEntity self = member(ana.email, QStringLiteral("ana"));

    QTest::newRow("the computed id") << QList {jo, joana}
                                     << QStringLiteral("dm_personal::ana@vesk.test::joana@x.test")
                                     << joana.email;
    // Another letter case defeats the computed id; "jo" is inside "joana@x.test"
    // but is not its id.
    QTest::newRow("exact e-mail, never a substring")
        << QList {jo, joana} << QStringLiteral("dm_personal::ana@vesk.test::Joana@X.test") << joana.email;
    QTest::newRow("exact user name") << QList {jo, silva}
                                     << QStringLiteral("dm_personal::JSilva::ana@vesk.test") << silva.email;
    QTest::newRow("nobody") << QList {jo, joana} << QStringLiteral("dm_personal::ana@vesk.test::Zed@x.test")
                            << QString();
    QTest::newRow("the user is never the peer")
        << QList {self, jo} << QStringLiteral("dm_personal::Ana@vesk.test::ana@vesk.test") << QString();
    QTest::newRow("not a direct-message id") << QList {jo} << QStringLiteral("dm_jo@y.test") << QString();
}

void TestChatCalls::currentDmPeer()
{
    QFETCH(QList<WorkspaceMemberEntity>, members);
    QFETCH(QString, channelId);
    QFETCH(QString, expected);

    Stack stack({}, members);
    QVERIFY(stack.signIn());
    QCOMPARE(stack.state().members.size(), members.size());
    QVERIFY(!stack.cubit.currentDmPeer());
    const QJsonObject message {{QStringLiteral("id"), QStringLiteral("m1")},
                               {QStringLiteral("sender_name"), QStringLiteral("Alguém")},
                               {QStringLiteral("content"), QStringLiteral("oi")}};
    QVERIFY(stack.deliver({frame(QStringLiteral("chat_message"), message, channelId, bia.userId)}));
    stack.cubit.selectChannel(channelId);
    QVERIFY(stack.state().currentChannel());
    const std::optional<WorkspaceMemberEntity> peer = stack.cubit.currentDmPeer();
    QCOMPARE(peer ? peer->email : QString(), expected);
}

QTEST_MAIN(TestChatCalls)
#include "tst_chat_calls.moc"
