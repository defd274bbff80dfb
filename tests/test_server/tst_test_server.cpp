// Guards the local test service: the demo account can no longer sign in and chat.
#include "core/services/http_client.h"
#include "core/services/http_response.h"
#include "core/services/in_memory_data_protector.h"
#include "features/auth/data/auth_repository_impl.h"
#include "features/auth/presentation/auth_cubit.h"
#include "features/chat/data/zorp_server_client.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <qcoro/qcorotask.h>

using namespace vesk;

// The local service that scripts/run.sh starts: the real client code signs in with a demo account it
// prints, and the session it opens is accepted by its chat server.
class TestTestServer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void demoAccountSignsInAndChats();
};

void TestTestServer::demoAccountSignsInAndChats()
{
    QProcess server;
    server.start(QStringLiteral(VESK_BIN_DIR "/vesk_test_server"),
                 {QStringLiteral("--chat-port"), QStringLiteral("0"), QStringLiteral("--account-port"),
                  QStringLiteral("0"), QStringLiteral("--download-port"), QStringLiteral("0")});
    QByteArray banner;
    QVERIFY(QTest::qWaitFor(
        [&] {
            banner += server.readAllStandardOutput();
            return banner.contains("ready");
        },
        10000));
    const QString text = QString::fromUtf8(banner);
    const QUrl chat(QRegularExpression(QStringLiteral("chat server +(\\S+)")).match(text).captured(1));
    const QUrl account(QRegularExpression(QStringLiteral("account server +(\\S+)")).match(text).captured(1));
    const auto demo
        = QRegularExpression(QStringLiteral("demo account +(\\S+) / (\\S+) \\(Vesk Demo\\)")).match(text);
    const QUrl downloads(QRegularExpression(QStringLiteral("download site +(\\S+)")).match(text).captured(1));
    QVERIFY2(chat.isValid() && account.isValid() && downloads.isValid() && demo.hasMatch(),
             banner.constData());

    QTemporaryDir dir;
    HttpClient http(QList<QUrl> {account, chat});
    SecureSessionStorage storage(dir.filePath(QStringLiteral(".zorp_session.json")),
                                 std::make_shared<InMemoryDataProtector>());
    AuthRepositoryImpl repository(http, storage, account, chat);
    AuthCubit auth(repository);
    auth.login(demo.captured(1), demo.captured(2));
    QVERIFY(QTest::qWaitFor([&] { return auth.state().kind == AuthState::Kind::Authenticated; }, 5000));
    const UserSessionEntity session = *auth.state().session;
    QCOMPARE(session.companyName, QStringLiteral("Vesk Demo"));

    ZorpServerClient client([token = session.token] { return std::optional<QString>(token); }, chat,
                            ZorpServerClient::Timing {});
    QSignalSpy channels(&client, &ZorpServerClient::onChannelList);
    QSignalSpy refused(&client, &ZorpServerClient::onAuthError);
    client.connect(session.avatarUrl, session.id, session.name);
    QVERIFY(channels.wait(5000));
    QCOMPARE(refused.size(), 0);

    client.disconnect();
    server.terminate();
    QVERIFY(server.waitForFinished(5000));
    QCOMPARE(server.exitCode(), 0);
}

QTEST_GUILESS_MAIN(TestTestServer)
#include "tst_test_server.moc"
