// Guards the local test service: the demo account can no longer sign in and chat, or a port it cannot
// take goes unnamed.
#include "core/services/http_client.h"
#include "core/services/http_response.h"
#include "core/services/in_memory_data_protector.h"
#include "features/auth/data/auth_repository_impl.h"
#include "features/auth/presentation/auth_cubit.h"
#include "features/chat/data/zorp_server_client.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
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
    void aTakenPortIsNamedWithItsHolder_data();
    void aTakenPortIsNamedWithItsHolder();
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

void TestTestServer::aTakenPortIsNamedWithItsHolder_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<bool>("listening");
    for (const char *server : {"chat", "account", "download"}) {
        QTest::addRow("%s port, a server listens on it", server) << QString::fromLatin1(server) << true;
        QTest::addRow("%s port, a connection's own end", server) << QString::fromLatin1(server) << false;
    }
}

// This process holds the port, as a listening server or as the local end of a connection it made (what
// a busy machine's tests do to ports in the kernel's range for such ends). The service names the
// server and the port; scripts/port_holders.sh, which scripts/run.sh calls then, names this process.
void TestTestServer::aTakenPortIsNamedWithItsHolder()
{
    QFETCH(QString, server);
    QFETCH(bool, listening);
    QTcpServer listener;
    QVERIFY(listener.listen(QHostAddress::LocalHost));
    QTcpSocket connection;
    quint16 held = listener.serverPort();
    if (!listening) {
        connection.connectToHost(QHostAddress::LocalHost, listener.serverPort());
        QVERIFY(connection.waitForConnected(10000));
        held = connection.localPort();
    }

    QStringList arguments;
    for (const char *each : {"chat", "account", "download"})
        arguments << QStringLiteral("--%1-port").arg(QLatin1String(each))
                  << (server == QLatin1String(each) ? QString::number(held) : QStringLiteral("0"));
    QProcess service;
    service.start(QStringLiteral(VESK_BIN_DIR "/vesk_test_server"), arguments);
    QVERIFY(service.waitForFinished(30000));
    QCOMPARE(service.exitCode(), 1);
    const QString said = QString::fromUtf8(service.readAllStandardError());
    QVERIFY2(said.contains(QStringLiteral("cannot listen on the %1 port %2 ").arg(server).arg(held)),
             qPrintable(said));

    QProcess holders;
    holders.start(QStringLiteral(VESK_TEST_SOURCE_DIR "/../../scripts/port_holders.sh"),
                  {QString::number(held)});
    QVERIFY(holders.waitForFinished(30000));
    QCOMPARE(holders.exitCode(), 0);
    const QString named = QString::fromUtf8(holders.readAllStandardOutput());
    const QString local = QStringLiteral("127.0.0.1:%1").arg(held);
    const QString expected
        = QStringLiteral("tst_test_server (pid %1): ").arg(QCoreApplication::applicationPid())
        + (listening ? QStringLiteral("listening on ") + local
                     : QStringLiteral("a connection from %1 to 127.0.0.1:%2")
                           .arg(local)
                           .arg(listener.serverPort()));
    QVERIFY2(named.contains(expected), qPrintable(named));
    // Both were given by the kernel from that range, which the default ports stay below.
    QVERIFY2(named.contains(QStringLiteral("port %1 lies in this machine's range").arg(held)),
             qPrintable(named));
}

QTEST_GUILESS_MAIN(TestTestServer)
#include "tst_test_server.moc"
