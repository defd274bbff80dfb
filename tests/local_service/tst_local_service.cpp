// Guards the local service as two people meet it side by side: an accepted invitation that never shows
// the channel, a deleted message that comes back after signing in again, a person who looks different on
// their own messages than in the lists, a conversation read or written by someone outside it, a removed
// member who keeps the channel, a huddle's recording its joiners are not told of.
#include "core/services/directory_avatar.h"
#include "fakes/demo_seed.h"
#include "fakes/demo_service.h"
#include "features/chat/presentation/cubit/chat_cubit.h"
#include "support/chat_stack.h"
#include "support/demo_client.h"
#include "support/sentinel_barrier.h"
#include "tulvane/tulvane_isolated_name.h"

#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <memory>

using namespace vesk;

namespace {

const QString anaEmail = QStringLiteral("ana@vesk.local");
const QString brunoEmail = QStringLiteral("bruno@vesk.local");
const QString company = QStringLiteral("corp-vesk-demo");

// Ana and Bruno of the company "Vesk Demo", each in a window of their own on one local service.
struct TwoWindows
{
    // With `demo`, the seeded channels, conversations and colleagues are there too.
    explicit TwoWindows(fakes::DemoService::Data data = fakes::DemoService::Data::accounts)
        : service(data)
    { }

    fakes::DemoService service;
    bool listening = service.listen({});
    std::unique_ptr<testing::DemoClient> ana = window();
    std::unique_ptr<testing::DemoClient> bruno = window();

    std::unique_ptr<testing::DemoClient> window()
    {
        return std::make_unique<testing::DemoClient>(service.chat().baseUrl(), service.account().baseUrl());
    }
    bool signIn() { return listening && ana->signIn(anaEmail) && bruno->signIn(brunoEmail); }
};

QList<MessageEntity> messagesOf(const testing::DemoClient &window, const QString &channelId)
{
    return window.state().messagesByChannel.value(channelId).toList();
}

std::optional<MessageEntity> messageOf(const testing::DemoClient &window, const QString &channelId,
                                       const QString &id)
{
    for (const MessageEntity &message : messagesOf(window, channelId)) {
        if (message.id == id)
            return message;
    }
    return std::nullopt;
}

// Opens the channel and waits until its history has arrived.
bool open(testing::DemoClient &window, const QString &workspaceId, const QString &channelId)
{
    window.cubit.selectWorkspace(workspaceId);
    window.cubit.selectChannel(channelId);
    return QTest::qWaitFor([&] { return window.state().loadedChannelHistories.contains(channelId); }, 5000);
}

// Sends a text in the open channel and waits until the server's copy has reached the sender and `peer`.
QString post(testing::DemoClient &sender, const testing::DemoClient &peer, const QString &text)
{
    const QString channelId = sender.state().selectedChannelId;
    sender.cubit.sendMessage(text);
    const QString id = messagesOf(sender, channelId).last().id;
    const bool arrived = QTest::qWaitFor(
        [&] {
            const auto own = messageOf(sender, channelId, id);
            return own && own->isRead && messageOf(peer, channelId, id);
        },
        5000);
    return arrived ? id : QString();
}

bool invitedTo(const testing::DemoClient &window, const QString &channelId)
{
    const QList<QJsonObject> invites = window.state().pendingGroupInvites;
    return std::any_of(invites.cbegin(), invites.cend(), [&](const QJsonObject &invite) {
        return invite.value(QLatin1String("channel_id")).toString() == channelId;
    });
}

std::optional<WorkspaceMemberEntity> memberOf(const ChatState &state, const QString &email)
{
    for (const WorkspaceMemberEntity &member : state.members) {
        if (member.email == email)
            return member;
    }
    return std::nullopt;
}

// What the server delivered to `window` until now holds no message with `text`.
bool heardNothingOf(testing::DemoClient &window, fakes::FakeChatServer &server, const QSignalSpy &heard,
                    const QString &text)
{
    if (!testsupport::settleThroughSentinel(window.client, server))
        return false;
    return std::none_of(heard.cbegin(), heard.cend(), [&text](const QList<QVariant> &message) {
        return message.first().value<MessageEntity>().content == text;
    });
}

} // namespace

class TestLocalService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void acceptedInvitationBringsTheChannel_data();
    void acceptedInvitationBringsTheChannel();
    void invitedIsNotInTheChannelBeforeAccepting();
    void deletedAndEditedMessagesStayAsTheyWereLeft();
    void peopleLookAsTheDirectoryShowsThem_data();
    void peopleLookAsTheDirectoryShowsThem();
    void everyDemoAccountKeepsItsDirectoryFace_data();
    void everyDemoAccountKeepsItsDirectoryFace();
    void outsiderGetsNothingOfAConversation_data();
    void outsiderGetsNothingOfAConversation();
    void removedMemberGetsNothingMore();
    void joinerIsToldOfTheRecording();
};

void TestLocalService::acceptedInvitationBringsTheChannel_data()
{
    QTest::addColumn<QString>("workspace");
    QTest::addColumn<QString>("idPrefix");
    QTest::newRow("group of the personal space")
        << QString(ChatState::kPersonalWorkspaceId) << QStringLiteral("grp-");
    QTest::newRow("channel of the company") << company << QStringLiteral("chan-");
}

// Ana makes a conversation with Bruno invited; his acceptance shows it to him at once, and what he posts
// in it reaches her.
void TestLocalService::acceptedInvitationBringsTheChannel()
{
    QFETCH(QString, workspace);
    QFETCH(QString, idPrefix);
    TwoWindows windows;
    QVERIFY(windows.signIn());
    testing::DemoClient &ana = *windows.ana;
    testing::DemoClient &bruno = *windows.bruno;

    ana.cubit.selectWorkspace(workspace);
    ana.cubit.createChannel(QStringLiteral("Projeto Aurora"), ChannelType::text, {brunoEmail}, false,
                            QStringLiteral("Planejamento"));
    const QString channelId = ana.state().selectedChannelId;
    QVERIFY(channelId.startsWith(idPrefix));
    QVERIFY(QTest::qWaitFor([&] { return invitedTo(bruno, channelId); }, 5000));
    QVERIFY(!testing::findChannel(bruno.state(), workspace, channelId));

    bruno.cubit.respondToGroupInvite(channelId, true);
    QVERIFY(QTest::qWaitFor(
        [&] { return testing::findChannel(bruno.state(), workspace, channelId).has_value(); }, 5000));
    const ChannelEntity channel = *testing::findChannel(bruno.state(), workspace, channelId);
    QCOMPARE(channel.name, QStringLiteral("projeto aurora"));
    QCOMPARE(channel.topic, std::optional<QString>(QStringLiteral("Planejamento")));
    QCOMPARE(channel.members.size(), 2);
    QCOMPARE(channel.members[1].email, brunoEmail);
    QCOMPARE(channel.members[1].status, GroupMemberStatus::accepted);
    // Ana's copy follows the acceptance.
    QVERIFY(QTest::qWaitFor(
        [&] {
            const auto own = testing::findChannel(ana.state(), workspace, channelId);
            return own && own->members.size() == 2 && own->members[1].status == GroupMemberStatus::accepted;
        },
        5000));

    // A channel nobody has written in yet still answers the join with its (empty) history.
    QVERIFY(open(bruno, workspace, channelId));
    QVERIFY(messagesOf(bruno, channelId).isEmpty());
    const QString id = post(bruno, ana, QStringLiteral("Cheguei!"));
    QVERIFY(!id.isEmpty());
    const MessageEntity seen = *messageOf(ana, channelId, id);
    QCOMPARE(seen.content, QStringLiteral("Cheguei!"));
    QCOMPARE(seen.senderName, QStringLiteral("Bruno Costa"));
    QVERIFY(!seen.isMine);
}

// Bruno invited to Ana's channel gets nothing posted there until he accepts.
void TestLocalService::invitedIsNotInTheChannelBeforeAccepting()
{
    TwoWindows windows;
    QVERIFY(windows.signIn());
    testing::DemoClient &ana = *windows.ana;
    testing::DemoClient &bruno = *windows.bruno;
    ana.cubit.selectWorkspace(company);
    ana.cubit.createChannel(QStringLiteral("Projeto Aurora"), ChannelType::text, {brunoEmail}, false, {});
    const QString channelId = ana.state().selectedChannelId;
    QVERIFY(QTest::qWaitFor([&] { return invitedTo(bruno, channelId); }, 5000));

    QSignalSpy toBruno(&bruno.client, &ZorpServerClient::onMessage);
    ana.cubit.sendMessage(QStringLiteral("Antes do aceite"));
    const QString early = messagesOf(ana, channelId).last().id;
    QVERIFY(QTest::qWaitFor([&] { return messageOf(ana, channelId, early)->isRead; }, 5000));
    // Whatever the server sent Bruno along with Ana's copy has reached his client.
    QVERIFY(testsupport::settleThroughSentinel(bruno.client, windows.service.chat()));
    for (const QList<QVariant> &message : std::as_const(toBruno))
        QVERIFY(message.first().value<MessageEntity>().channelId != channelId);
}

// A message deleted for everyone stays a placeholder with no word of it, and an edited one keeps its new
// text, once both people have signed out and in again.
void TestLocalService::deletedAndEditedMessagesStayAsTheyWereLeft()
{
    TwoWindows windows;
    QVERIFY(windows.signIn());
    testing::DemoClient &ana = *windows.ana;
    testing::DemoClient &bruno = *windows.bruno;
    QVERIFY(open(ana, company, testing::geral));
    QVERIFY(open(bruno, company, testing::geral));

    const QString kept = post(ana, bruno, QStringLiteral("Reunião às 15h"));
    const QString deleted = post(ana, bruno, QStringLiteral("Senha do wi-fi: aurora123"));
    const QString edited = post(ana, bruno, QStringLiteral("Sala 3"));
    QVERIFY(!kept.isEmpty() && !deleted.isEmpty() && !edited.isEmpty());
    ana.cubit.deleteMessageForEveryone(deleted);
    ana.cubit.editMessage(edited, QStringLiteral("Sala 4"));
    QVERIFY(QTest::qWaitFor(
        [&] {
            const auto gone = messageOf(bruno, testing::geral, deleted);
            const auto changed = messageOf(bruno, testing::geral, edited);
            return gone && gone->isDeletedForEveryone && changed
                && changed->content == QLatin1String("Sala 4");
        },
        5000));

    for (testing::DemoClient *window : {&ana, &bruno})
        window->cubit.resetSession();
    QVERIFY(windows.signIn());
    for (testing::DemoClient *window : {&ana, &bruno}) {
        QVERIFY(messagesOf(*window, testing::geral).isEmpty());
        QVERIFY(open(*window, company, testing::geral));
        const QList<MessageEntity> messages = messagesOf(*window, testing::geral);
        QCOMPARE(testing::idsOf(messages), (QStringList {kept, deleted, edited}));
        QCOMPARE(messages[0].content, QStringLiteral("Reunião às 15h"));
        QVERIFY(messages[1].isDeletedForEveryone);
        QVERIFY(!messages[1].content.contains(QLatin1String("aurora")));
        QCOMPARE(messages[2].content, QStringLiteral("Sala 4"));
        QCOMPARE(messages[2].isMine, window == &ana);
    }
}

void TestLocalService::peopleLookAsTheDirectoryShowsThem_data()
{
    QTest::addColumn<bool>("anaWrites");
    QTest::addColumn<QString>("avatar");
    QTest::newRow("Ana writes to Bruno") << true << QStringLiteral("🦊");
    QTest::newRow("Bruno writes to Ana") << false << QStringLiteral("🐻");
}

// The writer's own message, the reader's copy and banner, and the writer's entry in the reader's member
// list all show the same face.
void TestLocalService::peopleLookAsTheDirectoryShowsThem()
{
    QFETCH(bool, anaWrites);
    QFETCH(QString, avatar);
    TwoWindows windows;
    QVERIFY(windows.signIn());
    testing::DemoClient &writer = anaWrites ? *windows.ana : *windows.bruno;
    testing::DemoClient &reader = anaWrites ? *windows.bruno : *windows.ana;
    const QString writerEmail = anaWrites ? anaEmail : brunoEmail;

    // The reader has joined "geral" and moved on to "engenharia", so the message comes as a banner.
    QVERIFY(open(reader, company, testing::geral));
    QVERIFY(open(reader, company, testing::engenharia));
    QVERIFY(QTest::qWaitFor([&] { return memberOf(reader.state(), writerEmail).has_value(); }, 5000));
    QCOMPARE(memberOf(reader.state(), writerEmail)->avatar, avatar);
    const int banners = reader.state().notificationTriggerCount;

    QVERIFY(open(writer, company, testing::geral));
    const QString id = post(writer, reader, QStringLiteral("Bom dia!"));
    QVERIFY(!id.isEmpty());
    QCOMPARE(messageOf(writer, testing::geral, id)->senderAvatar, avatar);
    QCOMPARE(messageOf(reader, testing::geral, id)->senderAvatar, avatar);
    QVERIFY(QTest::qWaitFor([&] { return reader.state().notificationTriggerCount > banners; }, 5000));
    QCOMPARE(reader.state().incomingNotificationMessage->senderAvatar, avatar);
}

void TestLocalService::everyDemoAccountKeepsItsDirectoryFace_data()
{
    QTest::addColumn<QString>("email");
    for (const auto &account : fakes::DemoService::demoAccounts(fakes::DemoService::Data::demo))
        QTest::newRow(qPrintable(account.email)) << account.email;
}

// The face the service keeps for each demo account is the one the member directory draws for it.
void TestLocalService::everyDemoAccountKeepsItsDirectoryFace()
{
    QFETCH(QString, email);
    QCOMPARE(fakes::DemoSeed::avatarOf(email), directory_avatar::forAddress(email));
}

void TestLocalService::outsiderGetsNothingOfAConversation_data()
{
    QTest::addColumn<QString>("conversation");
    QTest::newRow("a direct conversation of two others")
        << fakes::DemoSeed::directMessageId(company, anaEmail, brunoEmail);
    QTest::newRow("a private channel of others") << fakes::DemoSeed::diretoriaId();
}

// Diego asks for a conversation he is not in: he gets none of its history, nothing Ana posts there, and
// nothing he posts there reaches her.
void TestLocalService::outsiderGetsNothingOfAConversation()
{
    QFETCH(QString, conversation);
    TwoWindows windows(fakes::DemoService::Data::demo);
    QVERIFY(windows.signIn());
    testing::DemoClient &ana = *windows.ana;
    const std::unique_ptr<testing::DemoClient> diego = windows.window();
    QVERIFY(diego->signIn(QStringLiteral("diego@vesk.local")));
    fakes::FakeChatServer &server = windows.service.chat();

    QVERIFY(open(ana, company, conversation));
    QVERIFY(!messagesOf(ana, conversation).isEmpty());
    QVERIFY(open(*diego, company, conversation));
    QVERIFY(messagesOf(*diego, conversation).isEmpty());

    QSignalSpy toDiego(&diego->client, &ZorpServerClient::onMessage);
    QSignalSpy toAna(&ana.client, &ZorpServerClient::onMessage);
    ana.cubit.sendMessage(QStringLiteral("Só entre nós"));
    QVERIFY(QTest::qWaitFor([&] { return messagesOf(ana, conversation).last().isRead; }, 5000));
    QVERIFY(heardNothingOf(*diego, server, toDiego, QStringLiteral("Só entre nós")));

    diego->client.sendChatMessage(conversation, QStringLiteral("Posso entrar?"), QStringLiteral("diego-1"),
                                  company);
    QVERIFY(testsupport::flushThrough(diego->client, server, QStringLiteral("probe-diego")));
    QVERIFY(heardNothingOf(ana, server, toAna, QStringLiteral("Posso entrar?")));
    QVERIFY(heardNothingOf(*diego, server, toDiego, QStringLiteral("Posso entrar?")));
}

// Ana removes Bruno from the "Daily" room while he has it open, is in its huddle and records it: his
// client lets it go and tells him, the huddle loses him and his recording, and nothing more goes either
// way.
void TestLocalService::removedMemberGetsNothingMore()
{
    TwoWindows windows(fakes::DemoService::Data::demo);
    QVERIFY(windows.signIn());
    testing::DemoClient &ana = *windows.ana;
    testing::DemoClient &bruno = *windows.bruno;
    const std::unique_ptr<testing::DemoClient> diego = windows.window();
    QVERIFY(diego->signIn(QStringLiteral("diego@vesk.local")));
    fakes::FakeChatServer &server = windows.service.chat();
    const QString daily = fakes::DemoSeed::dailyRoomId();

    QVERIFY(open(ana, company, daily));
    QVERIFY(open(bruno, company, daily));
    diego->cubit.selectWorkspace(company);
    bruno.cubit.toggleHuddle(daily);
    diego->cubit.toggleHuddle(daily);
    QVERIFY(QTest::qWaitFor([&] { return server.huddleParticipants(daily).size() == 2; }, 5000));
    bruno.client.startHuddleRecording(daily, company);
    QVERIFY(QTest::qWaitFor([&] { return diego->state().huddleRecordedBy == QStringLiteral("Bruno Costa"); },
                            5000));

    ana.cubit.removeGroupMember(daily, brunoEmail);
    QVERIFY(QTest::qWaitFor([&] { return !testing::findChannel(bruno.state(), company, daily); }, 5000));
    QCOMPARE(bruno.state().selectedChannelId, testing::geral);
    QVERIFY(!bruno.state().activeHuddleChannelId);
    QCOMPARE(bruno.state().messageActionErrorMessage,
             std::optional<QString>(QStringLiteral("Você foi removido do canal #")
                                    + tulvane::isolatedName(QStringLiteral("Daily")) + QLatin1Char('.')));
    QVERIFY(QTest::qWaitFor([&] { return !diego->state().isHuddleRecording; }, 5000));
    QCOMPARE(server.huddleParticipants(daily), QStringList {diego->client.userId().value_or(QString())});
    QVERIFY(server.recordingIn(daily).isEmpty());

    QSignalSpy toBruno(&bruno.client, &ZorpServerClient::onMessage);
    QSignalSpy toAna(&ana.client, &ZorpServerClient::onMessage);
    ana.cubit.sendMessage(QStringLiteral("Pauta de hoje"));
    QVERIFY(QTest::qWaitFor([&] { return messagesOf(ana, daily).last().isRead; }, 5000));
    QVERIFY(heardNothingOf(bruno, server, toBruno, QStringLiteral("Pauta de hoje")));
    bruno.client.sendChatMessage(daily, QStringLiteral("Ainda estou aqui?"), QStringLiteral("bruno-1"),
                                 company);
    QVERIFY(testsupport::flushThrough(bruno.client, server, QStringLiteral("probe-bruno")));
    QVERIFY(heardNothingOf(ana, server, toAna, QStringLiteral("Ainda estou aqui?")));

    // Asking again brings him no history of it.
    QSignalSpy histories(&bruno.client, &ZorpServerClient::onChannelHistory);
    bruno.cubit.selectChannel(daily);
    QVERIFY(histories.wait(5000));
    QVERIFY(histories.last().first().value<ChannelHistoryEvent>().messages.isEmpty());
}

// Diego joins the "Daily" huddle that Ana is recording: his bar says so, as Bruno's already did.
void TestLocalService::joinerIsToldOfTheRecording()
{
    TwoWindows windows(fakes::DemoService::Data::demo);
    QVERIFY(windows.signIn());
    testing::DemoClient &ana = *windows.ana;
    testing::DemoClient &bruno = *windows.bruno;
    const std::unique_ptr<testing::DemoClient> diego = windows.window();
    QVERIFY(diego->signIn(QStringLiteral("diego@vesk.local")));
    const QString daily = fakes::DemoSeed::dailyRoomId();
    for (testing::DemoClient *window : {&ana, &bruno, diego.get()})
        window->cubit.selectWorkspace(company);
    ana.cubit.toggleHuddle(daily);
    bruno.cubit.toggleHuddle(daily);
    QVERIFY(
        QTest::qWaitFor([&] { return windows.service.chat().huddleParticipants(daily).size() == 2; }, 5000));
    ana.client.startHuddleRecording(daily, company);
    QVERIFY(QTest::qWaitFor([&] { return bruno.state().huddleRecordedBy == QStringLiteral("Ana Ribeiro"); },
                            5000));

    diego->cubit.toggleHuddle(daily);
    QVERIFY(QTest::qWaitFor([&] { return diego->state().isHuddleRecording; }, 5000));
    QCOMPARE(diego->state().huddleRecordedBy, std::optional<QString>(QStringLiteral("Ana Ribeiro")));
}

QTEST_MAIN(TestLocalService)
#include "tst_local_service.moc"
