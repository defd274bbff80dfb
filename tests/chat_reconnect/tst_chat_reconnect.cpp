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

// What the user does about huddle rooms while the socket is down.
enum class RoomPress { join, leaveAndJoinAgain, moveToAnother };

const QString sala = QStringLiteral("hud-sala");
const QString daily = QStringLiteral("hud-daily");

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
Q_DECLARE_METATYPE(RoomPress)

class TestChatReconnect : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void eachMessageArrivesOnce_data();
    void eachMessageArrivesOnce();
    void signOutKeepsUnconfirmedMessagesForTheirUser();
    void messagesWrittenOfflineOutliveARefusedSession_data();
    void messagesWrittenOfflineOutliveARefusedSession();
    void gapIsFilledInTheOpenChannel();
    void openConversationAndUnreadCountsOutliveAReconnection_data();
    void openConversationAndUnreadCountsOutliveAReconnection();
    void roomPressedOfflineIsJoinedOnce_data();
    void roomPressedOfflineIsJoinedOnce();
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

void TestChatReconnect::signOutKeepsUnconfirmedMessagesForTheirUser()
{
    ChatStack stack;
    QVERIFY(stack.signInAndOpen());
    stack.server.setHoldChatMessages(true);
    stack.cubit.sendMessage(QStringLiteral("de Ana"));
    QTRY_COMPARE(chatMessagesWith(stack, QStringLiteral("de Ana")), 1);
    QCOMPARE(stack.client.unconfirmedMessageCount(), 1);

    stack.cubit.resetSession();
    QCOMPARE(stack.client.unconfirmedMessageCount(), 1);
    // Another user on this client neither holds nor sends it.
    const qsizetype auths = stack.sent(QStringLiteral("auth")).size();
    QVERIFY(QCoro::waitFor(stack.client.connect(std::nullopt, bia.userId, bia.name)));
    QCOMPARE(stack.client.unconfirmedMessageCount(), 0);
    QVERIFY(waitForAuths(stack, auths + 1));
    QVERIFY(stack.flush());
    QCOMPARE(chatMessagesWith(stack, QStringLiteral("de Ana")), 1);
}

void TestChatReconnect::messagesWrittenOfflineOutliveARefusedSession_data()
{
    QTest::addColumn<bool>("anotherUserBetween");
    QTest::newRow("the same user signs in again") << false;
    QTest::newRow("another user signs in first") << true;
}

void TestChatReconnect::messagesWrittenOfflineOutliveARefusedSession()
{
    QFETCH(bool, anotherUserBetween);
    ChatStack stack;
    QVERIFY(stack.signInAndOpen());
    Peer peer(stack);
    QVERIFY(peer.connectAndJoin(stack));
    // As the authentication gate does: a refusal by the chat server signs the user out.
    QObject::connect(
        &stack.cubit, &ChatCubit::onAuthError, &stack.cubit, [&stack] { stack.cubit.resetSession(); },
        Qt::QueuedConnection);
    const QStringList texts {QStringLiteral("escrita sem rede"), QStringLiteral("e mais uma")};

    stack.server.setStalled(true);
    stack.server.dropUser(ana.userId);
    QTRY_VERIFY(!stack.client.isConnected());
    for (const QString &text : texts)
        stack.cubit.sendMessage(text);
    QCOMPARE(stack.messages().size(), 2);
    QVERIFY(!stack.messages().first().isRead && !stack.messages().last().isRead);
    // The service comes back without the sessions it knew.
    stack.server.forgetToken(QStringLiteral("tok-ana"));
    stack.server.setStalled(false);
    QTRY_VERIFY_WITH_TIMEOUT(stack.state().workspaces.isEmpty(), 5000);

    if (anotherUserBetween) {
        stack.token = QStringLiteral("tok-bia");
        UserSessionEntity biaSession;
        biaSession.id = QStringLiteral("u-bia");
        biaSession.email = bia.email;
        biaSession.name = bia.name;
        biaSession.token = QStringLiteral("tok-bia");
        QVERIFY(stack.signIn(biaSession));
        QVERIFY(stack.flush());
        for (const MessageEntity &message : stack.messages())
            QVERIFY(!texts.contains(message.content));
        stack.cubit.resetSession();
    }
    // Nothing of Ana's went out under someone else's session.
    QCOMPARE(peer.countOf(texts.first()), 0);

    stack.token = QStringLiteral("tok-ana-2");
    stack.server.addToken(QStringLiteral("tok-ana-2"), ana);
    stack.cubit.syncUserSession(anaAtAcme());
    // Shown again at once, still waiting for the server.
    const QList<MessageEntity> waiting = stack.messages();
    QCOMPARE(waiting.size(), 2);
    QCOMPARE(QStringList({waiting.first().content, waiting.last().content}), texts);
    QVERIFY(!waiting.first().isRead && !waiting.last().isRead);
    QTRY_COMPARE(peer.countOf(texts.last()), 1);
    QCOMPARE(peer.countOf(texts.first()), 1);
    QCOMPARE(peer.received.at(peer.received.size() - 2).content, texts.first());
    // Ana finds them where she wrote them, once each, confirmed.
    stack.cubit.selectWorkspace(QStringLiteral("corp-acme"));
    stack.cubit.selectChannel(geral);
    QTRY_VERIFY(stack.state().loadedChannelHistories.contains(geral));
    QVERIFY(stack.settle());
    QList<MessageEntity> own;
    for (const MessageEntity &message : stack.messages()) {
        if (texts.contains(message.content))
            own.append(message);
    }
    QCOMPARE(own.size(), 2);
    QVERIFY(own.first().isRead && own.last().isRead);
    QCOMPARE(stack.client.unconfirmedMessageCount(), 0);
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

void TestChatReconnect::openConversationAndUnreadCountsOutliveAReconnection_data()
{
    QTest::addColumn<bool>("posted");
    // The service lists a direct conversation once it holds a message of it.
    QTest::newRow("direct conversation with a message") << true;
    QTest::newRow("direct conversation opened, nothing sent") << false;
}

void TestChatReconnect::openConversationAndUnreadCountsOutliveAReconnection()
{
    QFETCH(bool, posted);
    ChatStack stack;
    const QJsonArray members {QJsonObject {{QStringLiteral("user_id"), ana.userId}},
                              QJsonObject {{QStringLiteral("user_id"), bia.userId}}};
    stack.server.addChannel(QJsonObject {{QStringLiteral("id"), geral},
                                         {QStringLiteral("name"), QStringLiteral("geral")},
                                         {QStringLiteral("scope"), QStringLiteral("corp-acme")},
                                         {QStringLiteral("members"), members}});
    stack.server.addChannel(QJsonObject {{QStringLiteral("id"), QStringLiteral("grp-amigos")},
                                         {QStringLiteral("name"), QStringLiteral("Amigos")},
                                         {QStringLiteral("members"), members}});
    QVERIFY(stack.signIn(anaAtAcme()));
    Peer peer(stack);
    QVERIFY(peer.connectAndJoin(stack));

    WorkspaceMemberEntity member;
    member.email = bia.email;
    member.name = bia.name;
    stack.cubit.openDirectMessage(member);
    const QString direct = stack.state().selectedChannelId;
    QVERIFY(direct.startsWith(QLatin1String("dm_")));
    if (posted)
        stack.postOwn(QStringLiteral("oi, Bia"));
    const QString text = QStringLiteral("no geral, enquanto Ana fala com Bia");
    peer.client.sendChatMessage(geral, text, QUuid::createUuid().toString(QUuid::WithoutBraces),
                                QStringLiteral("corp-acme"));
    QTRY_COMPARE(findChannel(stack.state(), QStringLiteral("corp-acme"), geral)->unreadCount, 1);

    const qsizetype auths = stack.sent(QStringLiteral("auth")).size();
    stack.server.dropUser(ana.userId);
    QTRY_VERIFY(!stack.client.isConnected());
    QVERIFY(waitForAuths(stack, auths + 1));
    QTRY_VERIFY(stack.client.isConnected());
    QVERIFY(stack.settle());

    const ChatState &state = stack.state();
    QCOMPARE(state.selectedChannelId, direct);
    const std::optional<ChannelEntity> open = state.currentChannel();
    QVERIFY2(open, "the direct conversation closed");
    QCOMPARE(open->type, ChannelType::directMessage);
    QCOMPARE(open->name, bia.name);
    QCOMPARE(findChannel(state, QStringLiteral("corp-acme"), geral)->unreadCount, 1);
    QVERIFY(findChannel(state, QStringLiteral("ws-personal"), QStringLiteral("grp-amigos")));
    int listed = 0;
    for (const QString &workspace : state.channelsByWorkspace.keys()) {
        for (const ChannelEntity &channel : state.channelsByWorkspace.value(workspace))
            listed += channel.id == direct;
    }
    QCOMPARE(listed, 1);
}

void TestChatReconnect::roomPressedOfflineIsJoinedOnce_data()
{
    QTest::addColumn<RoomPress>("press");
    QTest::addColumn<bool>("forgets");
    QTest::addColumn<QStringList>("inSala");
    QTest::addColumn<QStringList>("inDaily");
    const QStringList none;
    const QStringList anaOnly {ana.userId};
    for (const bool forgets : {false, true}) {
        const char *server = forgets ? ", server forgets rooms" : "";
        QTest::addRow("a join pressed offline%s", server) << RoomPress::join << forgets << anaOnly << none;
        QTest::addRow("left and joined again offline%s", server)
            << RoomPress::leaveAndJoinAgain << forgets << anaOnly << none;
        QTest::addRow("moved to another room offline%s", server)
            << RoomPress::moveToAnother << forgets << none << anaOnly;
    }
}

// Huddle presses made while the socket is down reach the server once it is back as one join of the room
// the user is in then, and nothing that takes the user out of it again.
void TestChatReconnect::roomPressedOfflineIsJoinedOnce()
{
    QFETCH(RoomPress, press);
    QFETCH(bool, forgets);
    QFETCH(QStringList, inSala);
    QFETCH(QStringList, inDaily);
    ChatStack stack;
    stack.server.setForgetsHuddlesOnDrop(forgets);
    QVERIFY(stack.signIn(anaAtAcme()));
    if (press != RoomPress::join) {
        stack.cubit.toggleHuddle(sala);
        QTRY_COMPARE(stack.server.huddleParticipants(sala), QStringList {ana.userId});
    }

    const qsizetype auths = stack.sent(QStringLiteral("auth")).size();
    stack.server.setStalled(true);
    stack.server.dropUser(ana.userId);
    QTRY_VERIFY(!stack.client.isConnected());
    const qsizetype joins = stack.sent(QStringLiteral("huddle_join")).size();
    switch (press) {
    case RoomPress::join:
        stack.cubit.toggleHuddle(sala);
        break;
    case RoomPress::leaveAndJoinAgain:
        stack.cubit.toggleHuddle(sala);
        stack.cubit.toggleHuddle(sala);
        break;
    case RoomPress::moveToAnother:
        stack.cubit.toggleHuddle(daily);
        break;
    }
    stack.server.setStalled(false);
    QVERIFY(waitForAuths(stack, auths + 1));
    QTRY_VERIFY(stack.client.isConnected());
    QVERIFY(stack.settle());

    QCOMPARE(stack.sent(QStringLiteral("huddle_join")).size() - joins, 1);
    QCOMPARE(stack.server.huddleParticipants(sala), inSala);
    QCOMPARE(stack.server.huddleParticipants(daily), inDaily);
}

QTEST_MAIN(TestChatReconnect)
#include "tst_chat_reconnect.moc"
