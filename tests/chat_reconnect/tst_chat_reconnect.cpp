// Guards against own messages lost in a dying socket while shown as sent, and a channel missing what was
// posted during a reconnection.
#include "support/chat_stack.h"

#include <QTest>
#include <QUuid>
#include <algorithm>

using namespace vesk;
using namespace vesk::testing;

namespace {

enum class Moment { serverClosedJustBefore, rightAfterSend, beforeServerCopy, whileStalled, twiceInARow };

// Bia on her own connection in "chan-geral", which stays up while Ana's drops: what she receives live
// is counted as it arrives.
struct Peer
{
    explicit Peer(ChatStack &stack)
        : client([] { return std::optional<QString>(QStringLiteral("tok-bia")); }, stack.serverUrl,
                 quickTiming())
    {
        QObject::connect(&client, &ZorpServerClient::onMessage,
                         [this](const MessageEntity &message) { received.append(message); });
    }

    bool connectAndJoin(ChatStack &stack)
    {
        if (!QCoro::waitFor(client.connect(std::nullopt, bia.userId, bia.name)))
            return false;
        const qsizetype joins = stack.sent(QStringLiteral("join_channel")).size();
        join();
        return QTest::qWaitFor([&] { return stack.sent(QStringLiteral("join_channel")).size() > joins; },
                               5000);
    }

    void join() { client.sendEnvelope(QStringLiteral("join_channel"), EnvelopeAddress {.channelId = geral}); }

    int countOf(const QString &content) const
    {
        return int(std::count_if(received.cbegin(), received.cend(),
                                 [&content](const MessageEntity &m) { return m.content == content; }));
    }

    ZorpServerClient client;
    QList<MessageEntity> received;
};

int chatMessagesWith(ChatStack &stack, const QString &content)
{
    const QList<QJsonObject> sent = stack.sent(QStringLiteral("chat_message"));
    return int(std::count_if(sent.cbegin(), sent.cend(), [&content](const QJsonObject &envelope) {
        return envelope.value(QLatin1String("payload")).toObject().value(QLatin1String("content")).toString()
            == content;
    }));
}

bool waitForAuths(ChatStack &stack, qsizetype count)
{
    return QTest::qWaitFor([&] { return stack.sent(QStringLiteral("auth")).size() >= count; }, 5000);
}

} // namespace

Q_DECLARE_METATYPE(Moment)

class TestChatReconnect : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void eachMessageArrivesOnce_data();
    void eachMessageArrivesOnce();
    void signOutDropsUnconfirmedMessages();
    void gapIsFilledInTheOpenChannel();
};

void TestChatReconnect::eachMessageArrivesOnce_data()
{
    QTest::addColumn<Moment>("moment");
    QTest::newRow("server closed just before the send") << Moment::serverClosedJustBefore;
    QTest::newRow("right after the send") << Moment::rightAfterSend;
    QTest::newRow("between the send and the server's copy") << Moment::beforeServerCopy;
    QTest::newRow("while the server is stalled") << Moment::whileStalled;
    QTest::newRow("twice in a row") << Moment::twiceInARow;
}

void TestChatReconnect::eachMessageArrivesOnce()
{
    QFETCH(Moment, moment);
    ChatStack stack;
    QVERIFY(stack.signInAndOpen());
    Peer peer(stack);
    QVERIFY(peer.connectAndJoin(stack));
    const QString text = QStringLiteral("não se perde");
    const qsizetype auths = stack.sent(QStringLiteral("auth")).size();
    qsizetype drops = 1;

    switch (moment) {
    case Moment::serverClosedJustBefore:
        stack.server.dropUser(ana.userId);
        stack.cubit.sendMessage(text);
        break;
    case Moment::rightAfterSend:
        stack.cubit.sendMessage(text);
        stack.server.dropUser(ana.userId);
        break;
    case Moment::beforeServerCopy:
        stack.server.setHoldChatMessages(true);
        stack.cubit.sendMessage(text);
        QTRY_COMPARE(chatMessagesWith(stack, text), 1);
        stack.server.dropUser(ana.userId);
        stack.server.setHoldChatMessages(false);
        break;
    case Moment::whileStalled:
        stack.server.setStalled(true);
        stack.server.dropUser(ana.userId);
        QTRY_VERIFY(!stack.client.isConnected());
        stack.cubit.sendMessage(text);
        QCOMPARE(stack.messages().last().content, text);
        stack.server.setStalled(false);
        break;
    case Moment::twiceInARow:
        stack.server.setHoldChatMessages(true);
        stack.cubit.sendMessage(text);
        QTRY_COMPARE(chatMessagesWith(stack, text), 1);
        stack.server.dropUser(ana.userId);
        QVERIFY(waitForAuths(stack, auths + 1));
        QTRY_COMPARE(chatMessagesWith(stack, text), 2);
        stack.server.dropUser(ana.userId);
        stack.server.setHoldChatMessages(false);
        drops = 2;
        break;
    }

    QVERIFY(waitForAuths(stack, auths + drops));
    QTRY_VERIFY(stack.client.isConnected());
    // Everything Ana resends goes before her next message, so once Bia has that one nothing more follows.
    QVERIFY(!stack.postOwn(QStringLiteral("fim")).isEmpty());
    QTRY_COMPARE(peer.countOf(QStringLiteral("fim")), 1);
    QCOMPARE(peer.countOf(text), 1);
    QList<MessageEntity> own;
    for (const MessageEntity &m : stack.messages()) {
        if (m.content == text)
            own.append(m);
    }
    QCOMPARE(own.size(), 1);
    QVERIFY(own.first().isRead);
    QCOMPARE(stack.client.unconfirmedMessageCount(), 0);
}

void TestChatReconnect::signOutDropsUnconfirmedMessages()
{
    ChatStack stack;
    QVERIFY(stack.signInAndOpen());
    stack.server.setHoldChatMessages(true);
    stack.cubit.sendMessage(QStringLiteral("de Ana"));
    QTRY_COMPARE(chatMessagesWith(stack, QStringLiteral("de Ana")), 1);
    QCOMPARE(stack.client.unconfirmedMessageCount(), 1);

    stack.cubit.resetSession();
    QCOMPARE(stack.client.unconfirmedMessageCount(), 0);
    const qsizetype auths = stack.sent(QStringLiteral("auth")).size();
    QVERIFY(QCoro::waitFor(stack.client.connect(std::nullopt, bia.userId, bia.name)));
    QVERIFY(waitForAuths(stack, auths + 1));
    QVERIFY(stack.flush());
    QCOMPARE(chatMessagesWith(stack, QStringLiteral("de Ana")), 1);
}

void TestChatReconnect::gapIsFilledInTheOpenChannel()
{
    ChatStack stack;
    QVERIFY(stack.signInAndOpen());
    Peer peer(stack);
    QVERIFY(peer.connectAndJoin(stack));

    stack.server.setStalled(true);
    stack.server.dropUser(ana.userId);
    QTRY_VERIFY(!stack.client.isConnected());
    const QString text = QStringLiteral("enquanto você estava fora");
    peer.client.sendChatMessage(geral, text, QUuid::createUuid().toString(QUuid::WithoutBraces),
                                QStringLiteral("corp-acme"));
    QTRY_COMPARE(peer.countOf(text), 1);
    QVERIFY(stack.messages().isEmpty() || stack.messages().last().content != text);

    stack.server.setStalled(false);
    QTRY_VERIFY_WITH_TIMEOUT(!stack.messages().isEmpty() && stack.messages().last().content == text, 5000);
    QCOMPARE(stack.state().selectedChannelId, geral);
}

QTEST_MAIN(TestChatReconnect)
#include "tst_chat_reconnect.moc"
