// Guards sending and receiving messages: a duplicate or lost message, a wrong unread count, a refused upload.
#include "core/preferences_store.h"
#include "core/services/http_response.h"
#include "fakes/demo_service.h"
#include "fakes/fake_chat_server.h"
#include "fakes/task_wait.h"
#include "features/chat/data/zorp_server_client.h"
#include "features/chat/presentation/cubit/chat_cubit.h"
#include "features/chat/presentation/cubit/compact_messages.h"
#include "features/chat/presentation/cubit/deleted_messages.h"
#include "features/chat/presentation/cubit/message_inbox.h"
#include "features/chat/presentation/cubit/message_sender.h"
#include "features/chat/presentation/cubit/remembered_deletions.h"
#include "features/chat/presentation/widgets/composer/composer_reply_banner.h"
#include "features/chat/presentation/widgets/conversation/chat_search_matching.h"
#include "features/chat/presentation/widgets/conversation/in_app_notification_banner.h"
#include "features/chat/presentation/widgets/timeline/bubble_layout.h"
#include "support/chat_part_stack.h"
#include "support/chat_stack.h"
#include "support/chat_test_support.h"
#include "support/demo_client.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextLayout>
#include <QUuid>

using namespace vesk;
using vesk::fakes::FakeChatUser;
using vesk::fakes::waitTask;

using vesk::testing::ana;
using vesk::testing::anaAtAcme;
using vesk::testing::bia;
using vesk::testing::engenharia;
using vesk::testing::findChannel;
using vesk::testing::frame;
using vesk::testing::geral;
using vesk::testing::idsOf;

namespace {

QJsonObject record(const QString &id, const QString &sender, const QString &content)
{
    return {{QStringLiteral("id"), id},
            {QStringLiteral("sender_name"), sender},
            {QStringLiteral("content"), content},
            {QStringLiteral("kind"), QStringLiteral("text")}};
}

// A live message as the server delivers it; Bia's unless the sender says otherwise.
QString chatMessage(const QString &channelId, const QString &id, const QString &content,
                    const FakeChatUser &from = bia)
{
    return frame(QStringLiteral("chat_message"), record(id, from.name, content), channelId, from.userId);
}

QJsonObject historyEntry(const QString &id, const FakeChatUser &from, const QString &content, qint64 at)
{
    return {{QStringLiteral("sender_id"), from.userId},
            {QStringLiteral("timestamp"), at},
            {QStringLiteral("payload"), record(id, from.name, content)}};
}

using Stack = vesk::testing::ChatStack;

QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &content)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return {};
    return path;
}

// The sending and inbound parts alone, tied together only through their hooks, as the controller ties
// them; Ana's own messages go to "chan-geral".
struct MessagingParts : vesk::testing::ChatPartStack
{
    MessagingParts()
    {
        ChatState initial;
        initial.selectedChannelId = geral;
        state.set(initial);
    }

    QStringList welcomed;
    QStringList persisted;
    QStringList confirmed;
    MessageSender sender {state, client, uploader,
                          MessageSender::Hooks {
                              .markWelcomeSeen = [this](const QString &channelId) { welcomed << channelId; },
                              .directMessageChannelId = [](const QString &email) -> QString {
                                  return QStringLiteral("dm_personal::") + email;
                              },
                          }};
    MessageInbox inbox {
        state, client,
        MessageInbox::Hooks {
            .chatUserId = [this] { return client.userId().value_or(QString()); },
            .persistWelcomeSeen = [this](const QString &channelId) { persisted << channelId; },
            .confirmedOwnCopy =
                [this](const QString &messageId) {
                    confirmed << messageId;
                    sender.forgetUploadedClip(messageId);
                },
            // No presence here: the parts alone hold none.
            .applyPresence = {},
        }};
    QList<QMetaObject::Connection> connections = inbox.subscribe();
};

// Ana and Bruno signed in to the local service, each in a window of their own, both in "chan-geral" with
// its history loaded.
struct TwoInGeral
{
    bool open()
    {
        if (!listening || !ana.signIn(QStringLiteral("ana@vesk.local"))
            || !bruno.signIn(QStringLiteral("bruno@vesk.local")))
            return false;
        ana.cubit.selectChannel(geral);
        bruno.cubit.selectChannel(geral);
        return QTest::qWaitFor(
            [this] {
                return ana.state().loadedChannelHistories.contains(geral)
                    && bruno.state().loadedChannelHistories.contains(geral);
            },
            5000);
    }

    fakes::DemoService service;
    bool listening = service.listen({});
    testing::DemoClient ana {service.chat().baseUrl(), service.account().baseUrl()};
    testing::DemoClient bruno {service.chat().baseUrl(), service.account().baseUrl()};
};

} // namespace

class TestChatMessaging : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void messageListBehavesAsAPlainList_data();
    void messageListBehavesAsAPlainList();
    void compactFormKeepsAll_data();
    void compactFormKeepsAll();
    void inboundDedupAndReplace_data();
    void inboundDedupAndReplace();
    void unreadAndBanner_data();
    void unreadAndBanner();
    void unknownChannels_data();
    void unknownChannels();
    void historyMerge_data();
    void historyMerge();
    void historyLaidOverWhatIsHeld_data();
    void historyLaidOverWhatIsHeld();
    void editsDeletionsReactionsAndResults();
    void deletedOriginalLeavesNoWord_data();
    void deletedOriginalLeavesNoWord();
    void onlyANamedDeletionDeletes_data();
    void onlyANamedDeletionDeletes();
    void serviceServesNoWordOfADeletedOriginal_data();
    void serviceServesNoWordOfADeletedOriginal();
    void deletionsSeenOutliveTheSession_data();
    void deletionsSeenOutliveTheSession();
    void rememberedDeletionsForgetOnlyWhatNothingShows_data();
    void rememberedDeletionsForgetOnlyWhatNothingShows();
    void deletedBeforeReadIsNotUnread_data();
    void deletedBeforeReadIsNotUnread();
    void searchFindsOnlyWhatIsShown_data();
    void searchFindsOnlyWhatIsShown();
    void nudges_data();
    void nudges();

    void textAndReplies_data();
    void textAndReplies();
    void filesUploadFirst_data();
    void filesUploadFirst();
    void voiceClips();
    void uploadFailuresSendNothing_data();
    void uploadFailuresSendNothing();
    void stalledUploadFailsMovingOneSucceeds();
    void channelSwitchDuringUpload();
    void forwarding();

    void twoClientsTalkThroughTheDemoService();
    void typedMarkerReadsAsPlainText_data();
    void typedMarkerReadsAsPlainText();
    void partsClipEchoAndForward();
    void partsHistoryHooks_data();
    void partsHistoryHooks();
    void partsRejoin_data();
    void partsRejoin();
};

void TestChatMessaging::messageListBehavesAsAPlainList_data()
{
    QTest::addColumn<int>("count");
    // Around the storage's block edges.
    for (int count : {0, 1, 63, 64, 65, 129})
        QTest::addRow("%d messages", count) << count;
}

void TestChatMessaging::messageListBehavesAsAPlainList()
{
    QFETCH(int, count);

    QList<MessageEntity> plain;
    MessageList appended;
    for (int i = 0; i < count; ++i) {
        MessageEntity message;
        message.id = QStringLiteral("m%1").arg(i);
        message.content = QString::number(i);
        plain.append(message);
        appended.append(message);
    }
    const MessageList built(plain);
    QCOMPARE(appended, built);
    QCOMPARE(appended.toList(), plain);
    QCOMPARE(appended.size(), count);
    QCOMPARE(std::distance(appended.begin(), appended.end()), count);
    QCOMPARE(appended.indexOf(QStringLiteral("nenhum")), -1);
    if (count == 0)
        return;

    const int middle = count / 2;
    QCOMPARE(appended.indexOf(QStringLiteral("m%1").arg(middle)), middle);
    // A change is seen by the changed list only, and equality sees it.
    MessageList changed = appended;
    MessageEntity replacement = plain.at(middle);
    replacement.id = QStringLiteral("novo");
    changed.replace(middle, replacement);
    QVERIFY(changed != appended);
    QCOMPARE(appended.toList(), plain);
    QCOMPARE(changed.indexOf(QStringLiteral("novo")), middle);
    QCOMPARE(changed.indexOf(QStringLiteral("m%1").arg(middle)), -1);
    plain[middle] = replacement;
    QCOMPARE(changed, MessageList(plain));
}

void TestChatMessaging::compactFormKeepsAll_data()
{
    QTest::addColumn<MessageEntity>("message");
    MessageEntity plain;
    plain.id = QStringLiteral("6f1c2a4e-0000-4000-8000-000000000001");
    plain.senderName = QStringLiteral("Bia");
    plain.senderAvatar = QStringLiteral("🐱");
    plain.content = QStringLiteral("bom dia, equipe ☀️");
    plain.timestamp = QDateTime::fromMSecsSinceEpoch(1797401784797);
    plain.isRead = true;
    QTest::newRow("plain text") << plain;
    MessageEntity marked = plain;
    marked.channelId = QStringLiteral("chan-geral");
    marked.reactions = {{QStringLiteral("👍"), 3}, {QStringLiteral("🎉"), 0}};
    marked.editedAt = QDateTime::fromMSecsSinceEpoch(1797401799000, Qt::UTC);
    marked.isDeletedForEveryone = true;
    marked.replyToId = QStringLiteral("m1");
    marked.replyToSender = QStringLiteral("Ana");
    marked.replyToContent = QString();
    QTest::newRow("reactions, edit, deletion and reply") << marked;
    MessageEntity clip = plain;
    clip.type = MessageType::audioPtt;
    clip.isMine = true;
    clip.audioDuration = std::chrono::seconds(12);
    clip.attachmentUrl = QStringLiteral("/uploads/clip.wav");
    clip.attachmentName = QStringLiteral("clip.wav");
    clip.attachmentSize = qint64(5) << 33;
    clip.attachmentType = QStringLiteral("audio/wav");
    clip.audioTranscript = QStringLiteral("olá");
    clip.audioSummary = QString();
    clip.isTranscribing = true;
    clip.timestamp = QDateTime::fromMSecsSinceEpoch(-1000, Qt::OffsetFromUTC, -3 * 3600);
    QTest::newRow("a clip with its transcript") << clip;
    MessageEntity quotingDeleted = plain;
    quotingDeleted.replyToId = QStringLiteral("m1");
    quotingDeleted.replyToSender = QStringLiteral("Ana");
    quotingDeleted.isReplyToDeleted = true;
    QTest::newRow("a quote of a deleted message") << quotingDeleted;
    MessageEntity minutes = plain;
    minutes.type = MessageType::meetingMinutes;
    minutes.meetingMinutes = QJsonObject {{QStringLiteral("title"), QStringLiteral("Ata")},
                                          {QStringLiteral("items"), QJsonArray {QStringLiteral("a")}}};
    minutes.timestamp = QDateTime();
    minutes.content.clear();
    QTest::newRow("minutes, no time") << minutes;
    // As a server may send them: halves of pairs alone, at the start, inside and at the end of texts.
    MessageEntity lone = marked;
    lone.content = QString(QChar(0xD800)) + QStringLiteral("ok ") + QChar(0xDC00) + QStringLiteral(" 😀 ")
        + QChar(0xD83D);
    lone.senderName = QStringLiteral("Bia") + QChar(0xDFFF);
    lone.reactions = {{QString(QChar(0xD83D)), 1}};
    lone.replyToContent = QString(QChar(0xD800));
    QTest::newRow("lone surrogates") << lone;
}

void TestChatMessaging::compactFormKeepsAll()
{
    QFETCH(MessageEntity, message);
    // Around a block's edge, the message among others and changed in place.
    QList<MessageEntity> plain;
    for (int i = 0; i < 70; ++i) {
        MessageEntity other = message;
        other.id = QStringLiteral("m%1").arg(i);
        plain.append(i == 64 ? message : other);
    }
    CompactMessages compact;
    compact.append(plain.mid(0, 10));
    compact.append(plain.mid(10));
    QCOMPARE(compact.size(), 70);
    QCOMPARE(compact.expanded(), plain);
    QCOMPARE(compact.expandedList().toList(), plain);
    QCOMPARE(compact.at(64), message);
    QCOMPARE(compact.indexOf(message.id), 64);
    QCOMPARE(compact.indexOf(QStringLiteral("nenhum")), -1);
    CompactMessages changed = compact;
    MessageEntity edited = message;
    edited.content = QStringLiteral("editada");
    changed.replace(64, edited);
    QVERIFY(changed != compact);
    QCOMPARE(compact.at(64), message);
    QCOMPARE(changed.at(64), edited);
}

void TestChatMessaging::historyLaidOverWhatIsHeld_data()
{
    // Messages as "id=text", all of one millisecond: those received live, then the history.
    QTest::addColumn<QStringList>("live");
    QTest::addColumn<QStringList>("history");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("a missed one goes between the held ones")
        << QStringList {"k1=a", "k3=c"} << QStringList {"k1=a", "k2=b", "k3=c"}
        << QStringList {"k1=a", "k2=b", "k3=c"};
    QTest::newRow("missed ones before the first held")
        << QStringList {"k3=c", "k4=d"} << QStringList {"k1=a", "k2=b", "k3=c", "k4=d"}
        << QStringList {"k1=a", "k2=b", "k3=c", "k4=d"};
    QTest::newRow("edited while away: the history's text")
        << QStringList {"k1=antes", "k2=b"} << QStringList {"k1=depois", "k2=b"}
        << QStringList {"k1=depois", "k2=b"};
    QTest::newRow("missed ones in runs after different held ones")
        << QStringList {"k1=a", "k4=d", "k7=g"}
        << QStringList {"k1=a", "k2=b", "k3=c", "k4=d", "k5=e", "k6=f😀", "k7=g", "k8=h"}
        << QStringList {"k1=a", "k2=b", "k3=c", "k4=d", "k5=e", "k6=f😀", "k7=g", "k8=h"};
    QTest::newRow("a missed one the history repeats is shown once")
        << QStringList {"k1=a"} << QStringList {"k1=a", "k2=b", "k2=b", "k3=c", "k2=b"}
        << QStringList {"k1=a", "k2=b", "k3=c"};
    QTest::newRow("nothing held, a repeat in the history")
        << QStringList {} << QStringList {"k1=a", "k1=a", "k2=b"} << QStringList {"k1=a", "k2=b"};
}

void TestChatMessaging::historyLaidOverWhatIsHeld()
{
    QFETCH(QStringList, live);
    QFETCH(QStringList, history);
    QFETCH(QStringList, expected);
    const qint64 at = 1797401784797;
    Stack stack;
    QVERIFY(stack.signInAndOpen());
    QStringList frames;
    for (const QString &entry : std::as_const(live)) {
        frames << frame(QStringLiteral("chat_message"),
                        record(entry.section('=', 0, 0), bia.name, entry.section('=', 1)), geral, bia.userId,
                        at);
    }
    QVERIFY(stack.deliver(frames));
    QJsonArray entries;
    for (const QString &entry : std::as_const(history))
        entries.append(historyEntry(entry.section('=', 0, 0), bia, entry.section('=', 1), at));
    QVERIFY(stack.deliver({frame(QStringLiteral("channel_history"), entries, geral)}));
    QStringList shown;
    for (const MessageEntity &message : stack.messages())
        shown << message.id + QLatin1Char('=') + message.content;
    QCOMPARE(shown, expected);
}

// What a channel holds after an own unconfirmed copy of "oi" (or none) and a scripted delivery.
void TestChatMessaging::inboundDedupAndReplace_data()
{
    QTest::addColumn<bool>("ownCopy");
    QTest::addColumn<QStringList>("frames");
    // Ids as they end up; "L" stands for the local copy's id. Then the read marks in the same order.
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QList<bool>>("readMarks");

    QTest::newRow("someone's message twice: stored once")
        << false << QStringList {chatMessage(geral, "m1", "olá"), chatMessage(geral, "m1", "olá")}
        << QStringList {"m1"} << QList<bool> {true};
    QTest::newRow("two real messages with the same text: both kept")
        << false << QStringList {chatMessage(geral, "m1", "olá"), chatMessage(geral, "m2", "olá")}
        << QStringList {"m1", "m2"} << QList<bool> {true, true};
    QTest::newRow("echo of the own copy (same id) replaces it")
        << true << QStringList {chatMessage(geral, "L", "oi", ana)} << QStringList {"L"}
        << QList<bool> {true};
    QTest::newRow("echo twice: still one")
        << true << QStringList {chatMessage(geral, "L", "oi", ana), chatMessage(geral, "L", "oi", ana)}
        << QStringList {"L"} << QList<bool> {true};
    QTest::newRow("own text under another id confirms the copy")
        << true << QStringList {chatMessage(geral, "s1", "oi", ana)} << QStringList {"s1"}
        << QList<bool> {true};
    QTest::newRow("own text again after the confirmation: a second real message")
        << true << QStringList {chatMessage(geral, "L", "oi", ana), chatMessage(geral, "s2", "oi", ana)}
        << QStringList {"L", "s2"} << QList<bool> {true, true};
    QTest::newRow("someone else's same text never confirms an own copy")
        << true << QStringList {chatMessage(geral, "m1", "oi")} << QStringList {"L", "m1"}
        << QList<bool> {false, true};
}

void TestChatMessaging::inboundDedupAndReplace()
{
    QFETCH(bool, ownCopy);
    QFETCH(QStringList, frames);
    QFETCH(QStringList, ids);
    QFETCH(QList<bool>, readMarks);

    Stack stack;
    QVERIFY(stack.signInAndOpen());
    stack.server.setHoldChatMessages(true);
    QString localId;
    if (ownCopy) {
        stack.cubit.sendMessage(QStringLiteral("oi"));
        localId = stack.messages().last().id;
        QVERIFY(!stack.messages().last().isRead);
    }
    for (QString &text : frames)
        text.replace(QStringLiteral("\"L\""), QLatin1Char('"') + localId + QLatin1Char('"'));
    QVERIFY(stack.deliver(frames));

    ids.replaceInStrings(QRegularExpression(QStringLiteral("^L$")), localId);
    QCOMPARE(idsOf(stack.messages()), ids);
    QList<bool> marks;
    for (const MessageEntity &message : stack.messages())
        marks << message.isRead;
    QCOMPARE(marks, readMarks);
}

void TestChatMessaging::unreadAndBanner_data()
{
    QTest::addColumn<QString>("channelId");
    QTest::addColumn<bool>("fromMe");
    QTest::addColumn<int>("unread");
    QTest::addColumn<bool>("banner");

    QTest::newRow("open channel") << geral << false << 0 << false;
    QTest::newRow("other channel") << engenharia << false << 1 << true;
    QTest::newRow("own message in another channel") << engenharia << true << 0 << false;
}

void TestChatMessaging::unreadAndBanner()
{
    QFETCH(QString, channelId);
    QFETCH(bool, fromMe);
    QFETCH(int, unread);
    QFETCH(bool, banner);

    Stack stack;
    QVERIFY(stack.signInAndOpen());
    const int triggers = stack.state().notificationTriggerCount;
    QVERIFY(stack.deliver({chatMessage(channelId, "m1", "bom dia", fromMe ? ana : bia)}));

    QCOMPARE(idsOf(stack.messages(channelId)), QStringList {"m1"});
    const auto channel = findChannel(stack.state(), QStringLiteral("corp-acme"), channelId);
    QVERIFY(channel);
    QCOMPARE(channel->unreadCount, unread);
    QCOMPARE(stack.state().notificationTriggerCount, triggers + (banner ? 1 : 0));
    QCOMPARE(stack.state().incomingNotificationChannelId.has_value(), banner);
    if (banner) {
        QCOMPARE(*stack.state().incomingNotificationChannelName, QStringLiteral("engenharia"));
        QCOMPARE(*stack.state().incomingNotificationWorkspaceId, QStringLiteral("corp-acme"));
        QCOMPARE(stack.state().incomingNotificationMessage->content, QStringLiteral("bom dia"));
    }
}

void TestChatMessaging::unknownChannels_data()
{
    QTest::addColumn<QString>("channelId");
    QTest::addColumn<bool>("fromMe");
    QTest::addColumn<QString>("workspaceId"); // empty: no channel is made
    QTest::addColumn<QString>("channelName");
    QTest::addColumn<QString>("bannerName");

    const QString pairIds = QStringLiteral("::ana@vesk.test::bia@vesk.test");
    QTest::newRow("plain id: a text channel in the corporate workspace")
        << "chan-novo" << false << "corp-acme"
        << "chan-novo"
        << "#chan-novo";
    QTest::newRow("direct message of an unknown workspace") << "dm_corp-x" + pairIds << false << "corp-acme"
                                                            << "Bia"
                                                            << "Bia";
    QTest::newRow("personal direct message") << "dm_personal" + pairIds << false << "ws-personal"
                                             << "Bia"
                                             << "Bia";
    QTest::newRow("own message: stored, no channel") << "chan-novo" << true << ""
                                                     << ""
                                                     << "";
}

void TestChatMessaging::unknownChannels()
{
    QFETCH(QString, channelId);
    QFETCH(bool, fromMe);
    QFETCH(QString, workspaceId);
    QFETCH(QString, channelName);
    QFETCH(QString, bannerName);

    Stack stack;
    QVERIFY(stack.signInAndOpen());
    QVERIFY(stack.deliver({chatMessage(channelId, "m1", "psiu", fromMe ? ana : bia)}));

    QCOMPARE(stack.messages(channelId).size(), 1);
    if (workspaceId.isEmpty()) {
        for (const QString &key : stack.state().channelsByWorkspace.keys())
            QVERIFY(!findChannel(stack.state(), key, channelId));
        return;
    }
    const auto channel = findChannel(stack.state(), workspaceId, channelId);
    QVERIFY(channel);
    QCOMPARE(channel->name, channelName);
    QCOMPARE(channel->unreadCount, 1);
    QCOMPARE(*stack.state().incomingNotificationChannelName, bannerName);
    QCOMPARE(*stack.state().incomingNotificationWorkspaceId, workspaceId);
}

void TestChatMessaging::historyMerge_data()
{
    QTest::addColumn<bool>("ownCopy");
    QTest::addColumn<QList<int>>(
        "secondsApart"); // of each history entry after the first, all from one sender
    QTest::addColumn<bool>("fromMe");
    QTest::addColumn<int>("expected");

    QTest::newRow("same text twice within 59 s from someone: both real, both kept")
        << false << QList<int> {59} << false << 2;
    QTest::newRow("61 s apart: both kept") << false << QList<int> {61} << false << 2;
    QTest::newRow("own copy confirmed by its record within 60 s") << true << QList<int> {} << true << 1;
    QTest::newRow("own copy and two own records: the copy merges with one")
        << true << QList<int> {30} << true << 2;
}

void TestChatMessaging::historyMerge()
{
    QFETCH(bool, ownCopy);
    QFETCH(QList<int>, secondsApart);
    QFETCH(bool, fromMe);
    QFETCH(int, expected);

    Stack stack;
    QVERIFY(stack.signInAndOpen());
    stack.server.setHoldChatMessages(true);
    if (ownCopy)
        stack.cubit.sendMessage(QStringLiteral("repetido"));
    const qint64 start = QDateTime::currentMSecsSinceEpoch();
    QJsonArray entries {
        historyEntry(QStringLiteral("h0"), fromMe ? ana : bia, QStringLiteral("repetido"), start)};
    for (int i = 0; i < secondsApart.size(); ++i)
        entries.append(historyEntry(QStringLiteral("h%1").arg(i + 1), fromMe ? ana : bia,
                                    QStringLiteral("repetido"), start + secondsApart[i] * 1000));
    QVERIFY(stack.deliver({frame(QStringLiteral("channel_history"), entries, geral)}));

    const QList<MessageEntity> messages = stack.messages();
    QCOMPARE(messages.size(), expected);
    for (const MessageEntity &message : messages)
        QVERIFY2(message.isRead, "only the server's records are left");
    QVERIFY(std::is_sorted(
        messages.cbegin(), messages.cend(),
        [](const MessageEntity &a, const MessageEntity &b) { return a.timestamp < b.timestamp; }));

    // An empty history marks the channel loaded without its welcome card.
    QVERIFY(stack.deliver(
        {frame(QStringLiteral("channel_history"), QJsonArray(), QStringLiteral("chan-vazio"))}));
    QVERIFY(stack.state().loadedChannelHistories.contains(QStringLiteral("chan-vazio")));
    QVERIFY(!stack.state().seenWelcomeChannelIds.contains(QStringLiteral("chan-vazio")));
}

void TestChatMessaging::editsDeletionsReactionsAndResults()
{
    Stack stack;
    QVERIFY(stack.signInAndOpen());
    const auto event = [](const char *type, QJsonObject payload) {
        return frame(QString::fromLatin1(type), payload, geral, bia.userId);
    };
    const QJsonObject m1 {{QStringLiteral("channel_id"), geral},
                          {QStringLiteral("message_id"), QStringLiteral("m1")}};
    QJsonObject edit = m1;
    edit.insert(QStringLiteral("content"), QStringLiteral("editado"));
    edit.insert(QStringLiteral("edited_at"), QStringLiteral("não é data"));
    QJsonObject reaction = m1;
    reaction.insert(QStringLiteral("emoji"), QStringLiteral("👍"));
    reaction.insert(QStringLiteral("count"), 0);
    QJsonObject ownReaction = reaction;
    ownReaction.insert(QStringLiteral("emoji"), QStringLiteral("🎉"));
    ownReaction.insert(QStringLiteral("count"), 3);

    const QDateTime before = QDateTime::currentDateTime();
    QVERIFY(stack.deliver({chatMessage(geral, "m1", "original"), chatMessage(geral, "m2", "outra"),
                           event("chat_message_edit", edit), event("chat_reaction", reaction),
                           frame(QStringLiteral("chat_reaction"), ownReaction, geral, ana.userId)}));
    MessageEntity edited = stack.messages().first();
    QCOMPARE(edited.content, QStringLiteral("editado"));
    // An unparsable edit time is the time of arrival.
    QVERIFY(edited.editedAt && *edited.editedAt >= before.addSecs(-1));
    // Count 0 stays in the map; the user's own reaction echo is not applied again.
    QCOMPARE(edited.reactions, (ReactionCounts {{QStringLiteral("👍"), 0}}));
    QVERIFY(stack.messages().at(1).reactions.isEmpty());

    QVERIFY(stack.deliver({event("chat_message_delete", m1)}));
    QCOMPARE(stack.messages().size(), 2);
    QVERIFY(stack.messages().first().isDeletedForEveryone);

    struct Case
    {
        QJsonObject result;
        QString text;
    };
    const QList<Case> results {
        {{{"success", false}, {"action", "edit"}, {"reason", "forbidden"}},
         QStringLiteral("Você só pode editar suas próprias mensagens.")},
        {{{"success", false}, {"action", "delete"}, {"reason", "expired"}},
         QStringLiteral("Essa mensagem não pode mais ser apagada para todos — passou 1h do envio.")},
        {{{"success", false}, {"reason", "not_found"}},
         QStringLiteral("Não foi possível encontrar essa mensagem no servidor.")},
        {{{"success", false}, {"action", "edit"}},
         QStringLiteral("Não foi possível editar a mensagem agora. Tente novamente.")},
    };
    for (const Case &c : results) {
        const int triggers = stack.state().messageActionErrorTriggerCount;
        QVERIFY(stack.deliver({frame(QStringLiteral("chat_message_action_result"), c.result, geral)}));
        QCOMPARE(stack.state().messageActionErrorTriggerCount, triggers + 1);
        QCOMPARE(*stack.state().messageActionErrorMessage, c.text);
    }
    const ChatState settled = stack.state();
    QVERIFY(stack.deliver(
        {frame(QStringLiteral("chat_message_action_result"), QJsonObject {{"success", true}}, geral)}));
    QCOMPARE(stack.state(), settled);
}

namespace {

const QString kSecret = QStringLiteral("ORIGINAL: a senha do wifi é batata123");

// A reply to Bia's original, as a client sends it: the quote header in the text and the quote's fields.
QJsonObject replyRecord()
{
    QJsonObject reply = record(QStringLiteral("resp"), QStringLiteral("Elisa"),
                               MessageEntity::formatWithReplyMeta(QStringLiteral("orig"), bia.name, kSecret,
                                                                  QStringLiteral("Qual rede?")));
    reply.insert(QStringLiteral("reply_to_id"), QStringLiteral("orig"));
    reply.insert(QStringLiteral("reply_to_sender"), bia.name);
    reply.insert(QStringLiteral("reply_to_content"), kSecret);
    return reply;
}

// The texts a row of the message list draws for the message.
QStringList drawnTexts(const MessageEntity &message)
{
    BubbleRowInput input;
    input.message = &message;
    input.now = message.timestamp;
    const RowLayout row = BubbleLayout::layoutRow(input, 640);
    QStringList texts {row.pillText, row.quoteSender, row.quoteText};
    for (const TextBlock *block : {&row.text, &row.quoteLines, &row.nudgeText}) {
        if (!block->isEmpty())
            texts << block->layout->text();
    }
    return texts;
}

// Where `word` could still be read in a window: a row of "chan-geral" held in full form, the banner, the
// reply being written, a search of the conversation.
QStringList placesShowing(const ChatState &state, const QString &word)
{
    QStringList places;
    const MessageList held = state.messagesByChannel.value(geral);
    for (const MessageEntity &message : held) {
        if (drawnTexts(message).join(QLatin1Char('\n')).contains(word))
            places << QStringLiteral("row ") + message.id;
    }
    if (state.incomingNotificationMessage
        && InAppNotificationBanner::secondLine(*state.incomingNotificationMessage).contains(word))
        places << QStringLiteral("banner");
    if (state.replyingToMessage && ComposerReplyBanner::previewOf(*state.replyingToMessage).contains(word))
        places << QStringLiteral("reply bar");
    if (!searchMatches(held, word, {}).isEmpty())
        places << QStringLiteral("search");
    return places;
}

// Where Ana could still read `word`: in her window, or in what she sent since `sentBefore` messages.
QStringList placesShowing(const vesk::testing::ChatStack &stack, const QString &word, qsizetype sentBefore)
{
    QStringList places = placesShowing(stack.state(), word);
    const QList<QJsonObject> sent = stack.sent();
    for (qsizetype i = sentBefore; i < sent.size(); ++i) {
        if (QJsonDocument(sent.at(i)).toJson().contains(word.toUtf8()))
            places << QStringLiteral("sent ") + sent.at(i).value("payload").toObject().value("id").toString();
    }
    return places;
}

} // namespace

void TestChatMessaging::deletedOriginalLeavesNoWord_data()
{
    // What happens, in order: Bia's "original" and Elisa's "reply" to it arrive live; "delete" is Bia's
    // deletion arriving live; "leave" opens another conversation and "open" "chan-geral" again, joining it;
    // "fill" brings 270 more, so what came before is compacted; "store" is the server's copy of the
    // conversation after the deletion, which a join serves (the deleted original marked so); "wordy" is a
    // history from a server that still serves the original and the reply's quote whole; "target"
    // makes the original Ana's reply target and "send" sends her reply; "forward" forwards the original as
    // it arrived (as the forward dialog opened before the deletion holds it).
    QTest::addColumn<QStringList>("steps");
    QTest::newRow("deleted after the reply, open") << QStringList {"original", "reply", "delete"};
    QTest::newRow("deleted after the reply, not open")
        << QStringList {"leave", "original", "reply", "delete", "open"};
    QTest::newRow("deleted before the reply, open") << QStringList {"original", "delete", "reply", "forward"};
    QTest::newRow("deleted before the reply, not open")
        << QStringList {"leave", "original", "delete", "reply", "open"};
    QTest::newRow("original never held, deleted after the reply") << QStringList {"reply", "delete"};
    QTest::newRow("original never held, deleted before the reply, not open")
        << QStringList {"leave", "delete", "reply", "open"};
    QTest::newRow("reply compacted, then deleted")
        << QStringList {"leave", "original", "reply", "fill", "delete", "open"};
    QTest::newRow("deleted while away, open: the history marks it")
        << QStringList {"original", "reply", "store", "open"};
    QTest::newRow("deleted while away, not open: the history marks it")
        << QStringList {"leave", "original", "reply", "store", "open"};
    QTest::newRow("the server's history after a deletion seen live")
        << QStringList {"original", "reply", "delete", "store", "open"};
    QTest::newRow("a history brings the original and the reply's whole quote again")
        << QStringList {"original", "reply", "delete", "wordy"};
    QTest::newRow("deleted while Ana replies to it") << QStringList {"original", "target", "delete", "send"};
}

// A message deleted for everyone leaves no word of itself on Ana's screens, in whatever order its
// deletion, the replies quoting it and the conversation's history reach her: the quotes say it was
// deleted.
void TestChatMessaging::deletedOriginalLeavesNoWord()
{
    QFETCH(QStringList, steps);
    Stack stack;
    QVERIFY(stack.signInAndOpen());
    const qint64 at = QDateTime::currentMSecsSinceEpoch() - 3'600'000;
    const auto entry = [&](QJsonObject payload, qint64 time) {
        return QJsonObject {{QStringLiteral("sender_id"), bia.userId},
                            {QStringLiteral("timestamp"), time},
                            {QStringLiteral("payload"), payload}};
    };
    // From when the deletion has reached Ana: live, or through the history a join brings.
    bool deleted = false;
    bool stored = false;
    qsizetype sentBefore = 0;
    std::optional<MessageEntity> arrived;
    for (const QString &step : std::as_const(steps)) {
        if (step == QLatin1String("original")) {
            QVERIFY(stack.deliver({frame(QStringLiteral("chat_message"), record("orig", bia.name, kSecret),
                                         geral, bia.userId, at + 1000)}));
            arrived = stack.message(QStringLiteral("orig"));
        } else if (step == QLatin1String("reply")) {
            QVERIFY(stack.deliver(
                {frame(QStringLiteral("chat_message"), replyRecord(), geral, bia.userId, at + 2000)}));
        } else if (step == QLatin1String("delete")) {
            const QJsonObject deletion {{QStringLiteral("channel_id"), geral},
                                        {QStringLiteral("message_id"), QStringLiteral("orig")}};
            sentBefore = stack.sent().size();
            QVERIFY(
                stack.deliver({frame(QStringLiteral("chat_message_delete"), deletion, geral, bia.userId)}));
            deleted = true;
        } else if (step == QLatin1String("leave") || step == QLatin1String("open")) {
            stack.cubit.selectChannel(step == QLatin1String("leave") ? engenharia : geral);
            QVERIFY(stack.flush() && stack.settle());
            deleted = deleted || (stored && step == QLatin1String("open"));
        } else if (step == QLatin1String("fill")) {
            QStringList frames;
            for (int i = 0; i < 270; ++i)
                frames << frame(QStringLiteral("chat_message"),
                                record(QStringLiteral("f%1").arg(i), bia.name, "ok"), geral, bia.userId,
                                at + 3000 + i);
            QVERIFY(stack.deliver(frames));
            QVERIFY(stack.state().compactMessages.value(geral).indexOf(QStringLiteral("resp")) >= 0);
        } else if (step == QLatin1String("store")) {
            QJsonObject gone = record("orig", bia.name, kSecret);
            gone.insert(QStringLiteral("deleted_for_everyone"), true);
            stack.server.addHistory(geral, entry(record("antes", bia.name, "bom dia"), at));
            stack.server.addHistory(geral, entry(gone, at + 1000));
            stack.server.addHistory(geral, entry(replyRecord(), at + 2000));
            stack.server.addHistory(geral, entry(record("depois", bia.name, "até"), at + 3000));
            sentBefore = stack.sent().size();
            stored = true;
        } else if (step == QLatin1String("wordy")) {
            const QJsonArray history {entry(record("orig", bia.name, kSecret), at + 1000),
                                      entry(replyRecord(), at + 2000)};
            QVERIFY(stack.deliver({frame(QStringLiteral("channel_history"), history, geral)}));
        } else if (step == QLatin1String("target")) {
            stack.cubit.setReplyingTo(*stack.message(QStringLiteral("orig")));
        } else if (step == QLatin1String("forward")) {
            QVERIFY(arrived);
            QVERIFY(!stack.cubit.forwardMessage(*arrived, engenharia));
            QVERIFY(stack.flush());
        } else if (step == QLatin1String("send")) {
            stack.cubit.sendMessage(QStringLiteral("Qual rede?"));
            QVERIFY(stack.flush());
        }
        if (deleted)
            QVERIFY2(placesShowing(stack, QStringLiteral("batata"), sentBefore).isEmpty(),
                     qPrintable(step + QStringLiteral(": ")
                                + placesShowing(stack, QStringLiteral("batata"), sentBefore).join(", ")));
    }

    // Every reply to it says the original was deleted, under the name of whom it quotes.
    QCOMPARE(stack.state().selectedChannelId, geral);
    qsizetype replies = 0;
    for (const MessageEntity &message : stack.state().currentMessages()) {
        if (message.replyToId != QStringLiteral("orig"))
            continue;
        ++replies;
        BubbleRowInput input;
        input.message = &message;
        input.now = message.timestamp;
        const RowLayout row = BubbleLayout::layoutRow(input, 640);
        QCOMPARE(row.quoteSender, bia.name);
        QCOMPARE(row.quoteText, QStringLiteral("Mensagem apagada"));
        QVERIFY(row.quoteDeleted);
        QVERIFY(row.quoteLines.layout->font().italic());
        QCOMPARE(row.text.layout->text(), QStringLiteral("Qual rede?"));
    }
    QCOMPARE(replies, 1);
    if (const std::optional<MessageEntity> original = stack.message(QStringLiteral("orig")))
        QVERIFY(original->isDeletedForEveryone);
}

void TestChatMessaging::onlyANamedDeletionDeletes_data()
{
    // Bia's messages as "id@second": those Ana receives live (the server storing none of them), the copies
    // the server stores, in that order ("!": stored deleted for everyone), and those it stores after
    // serving a first history, for a second one. Ana's window joins the conversation again after each.
    QTest::addColumn<QStringList>("live");
    // "x" is deleted by an event while Ana holds it.
    QTest::addColumn<bool>("deleteEvent");
    QTest::addColumn<QStringList>("stored");
    // The server serves only the newest stored copies; 0: all of them.
    QTest::addColumn<int>("limit");
    QTest::addColumn<QStringList>("storedLater");
    QTest::addColumn<QStringList>("deleted");
    const QStringList held {"a@1", "x@2", "c@3"};
    QTest::newRow("relayed live, never stored")
        << held << false << QStringList {"a@1", "c@3"} << 0 << QStringList {} << QStringList {};
    QTest::newRow("filtered out of one history, served by the next")
        << held << false << QStringList {"a@1", "c@3"} << 0 << QStringList {"x@2"} << QStringList {};
    QTest::newRow("stamped inside the span of a capped history")
        << QStringList {"a@1", "b@2", "x@3", "d@4", "e@5"} << false
        << QStringList {"x@3", "a@1", "b@2", "d@4", "e@5"} << 4 << QStringList {} << QStringList {};
    QTest::newRow("named by the history")
        << held << false << QStringList {"a@1", "x@2!", "c@3"} << 0 << QStringList {} << QStringList {"x"};
    QTest::newRow("the newest message, named by the history")
        << QStringList {"a@1", "c@2", "x@3"} << false << QStringList {"a@1", "c@2", "x@3!"} << 0
        << QStringList {} << QStringList {"x"};
    QTest::newRow("named by an event, then left out of a history")
        << held << true << QStringList {"a@1", "c@3"} << 0 << QStringList {} << QStringList {"x"};
    QTest::newRow("named by an event, then served unmarked")
        << held << true << QStringList {"a@1", "c@3"} << 0 << QStringList {"x@2"} << QStringList {"x"};
}

// A message Ana saw reads as deleted only when a deletion is named (an event, or the history's mark): a
// history that leaves it out, however it came to, changes nothing.
void TestChatMessaging::onlyANamedDeletionDeletes()
{
    QFETCH(QStringList, live);
    QFETCH(bool, deleteEvent);
    QFETCH(QStringList, stored);
    QFETCH(int, limit);
    QFETCH(QStringList, storedLater);
    QFETCH(QStringList, deleted);
    const qint64 at = QDateTime::currentMSecsSinceEpoch() - 3'600'000;
    const auto idOf = [](const QString &written) { return written.section('@', 0, 0); };
    const auto timeOf
        = [at](const QString &written) { return at + 1000 * written.section('@', 1).remove('!').toInt(); };
    const auto store = [&](Stack &stack, const QStringList &rows) {
        for (const QString &written : rows) {
            QJsonObject entry
                = historyEntry(idOf(written), bia, QStringLiteral("texto ") + idOf(written), timeOf(written));
            if (written.endsWith('!')) {
                QJsonObject payload = entry.value("payload").toObject();
                payload.insert(QStringLiteral("deleted_for_everyone"), true);
                entry.insert(QStringLiteral("payload"), payload);
            }
            stack.server.addHistory(geral, entry);
        }
    };
    const auto rejoin = [](Stack &stack) {
        stack.cubit.selectChannel(engenharia);
        stack.cubit.selectChannel(geral);
        return stack.flush() && stack.settle();
    };

    Stack stack;
    stack.server.setHistoryLimit(limit);
    QVERIFY(stack.signInAndOpen());
    QStringList frames;
    for (const QString &written : std::as_const(live))
        frames << frame(QStringLiteral("chat_message"),
                        record(idOf(written), bia.name, QStringLiteral("texto ") + idOf(written)), geral,
                        bia.userId, timeOf(written));
    if (deleteEvent)
        frames << frame(QStringLiteral("chat_message_delete"),
                        QJsonObject {{"channel_id", geral}, {"message_id", "x"}}, geral, bia.userId);
    QVERIFY(stack.deliver(frames));
    store(stack, stored);
    QVERIFY(rejoin(stack));
    if (!storedLater.isEmpty()) {
        store(stack, storedLater);
        QVERIFY(rejoin(stack));
    }

    for (const QString &written : std::as_const(live)) {
        const std::optional<MessageEntity> message = stack.message(idOf(written));
        QVERIFY2(message, qPrintable(idOf(written)));
        const bool isDeleted = deleted.contains(idOf(written));
        QVERIFY2(message->isDeletedForEveryone == isDeleted, qPrintable(idOf(written)));
        QCOMPARE(drawnTexts(*message).contains(QStringLiteral("texto ") + idOf(written)), !isDeleted);
    }
}

void TestChatMessaging::serviceServesNoWordOfADeletedOriginal_data()
{
    // Whether Bruno's reply was sent before Ana deleted her original, or after, from a window that still
    // quoted it whole.
    QTest::addColumn<bool>("replyFirst");
    // The local service serves only the newest stored messages (1: the reply alone); 0: all.
    QTest::addColumn<int>("limit");
    QTest::newRow("deleted after the reply") << true << 0;
    QTest::newRow("deleted before a reply quoting it whole") << false << 0;
    QTest::newRow("deleted after the reply, the original past the history's cut") << true << 1;
}

// A fresh window on the local service, after Ana deleted the original Bruno replied to, reads no word of
// it: the service serves the original marked deleted with no text and the reply quoting none of it.
void TestChatMessaging::serviceServesNoWordOfADeletedOriginal()
{
    QFETCH(bool, replyFirst);
    QFETCH(int, limit);
    TwoInGeral two;
    QVERIFY(two.open());
    auto &[service, listening, ana, bruno] = two;
    service.chat().setHistoryLimit(limit);

    const QString scope = QStringLiteral("corp-vesk-demo");
    const auto reply = [&] {
        ChatMessageOptions options;
        options.replyToId = QStringLiteral("orig");
        options.replyToSender = QStringLiteral("Ana Ribeiro");
        options.replyToContent = kSecret;
        bruno.client.sendChatMessage(
            geral,
            MessageEntity::formatWithReplyMeta(QStringLiteral("orig"), QStringLiteral("Ana Ribeiro"), kSecret,
                                               QStringLiteral("Qual rede?")),
            QStringLiteral("resp"), scope, options);
    };
    ana.client.sendChatMessage(geral, kSecret, QStringLiteral("orig"), scope);
    QVERIFY(QTest::qWaitFor([&] { return bruno.state().messagesByChannel.value(geral).indexOf("orig") >= 0; },
                            5000));
    if (replyFirst)
        reply();
    QVERIFY(QTest::qWaitFor(
        [&] { return !replyFirst || ana.state().messagesByChannel.value(geral).indexOf("resp") >= 0; },
        5000));
    ana.cubit.deleteMessageForEveryone(QStringLiteral("orig"));
    QVERIFY(
        QTest::qWaitFor([&] { return wasDeletedForEveryone(bruno.state(), QStringLiteral("orig")); }, 5000));
    if (!replyFirst)
        reply();

    testing::DemoClient fresh {service.chat().baseUrl(), service.account().baseUrl()};
    QVERIFY(fresh.signIn(QStringLiteral("bruno@vesk.local")));
    fresh.cubit.selectChannel(geral);
    QVERIFY(QTest::qWaitFor(
        [&] { return fresh.state().messagesByChannel.value(geral).indexOf(QStringLiteral("resp")) >= 0; },
        5000));

    QCOMPARE(placesShowing(fresh.state(), QStringLiteral("batata")), QStringList {});
    const MessageList held = fresh.state().messagesByChannel.value(geral);
    const MessageEntity shownReply = held.at(held.indexOf(QStringLiteral("resp")));
    QVERIFY(drawnTexts(shownReply).contains(QStringLiteral("Mensagem apagada")));
    QCOMPARE(shownReply.content, QStringLiteral("Qual rede?"));
    if (const qsizetype original = held.indexOf(QStringLiteral("orig")); original >= 0)
        QVERIFY(held.at(original).isDeletedForEveryone);
    else
        QCOMPARE(limit, 1);
}

void TestChatMessaging::deletionsSeenOutliveTheSession_data()
{
    // How Ana comes back: "restart" (a new window over the same preferences file) or "sign in again".
    QTest::addColumn<QString>("back");
    // What the server's history then serves: the original and the reply's quote whole ("whole"), or the
    // reply alone, still quoting it ("reply").
    QTest::addColumn<QString>("served");
    QTest::newRow("restart, served whole") << "restart"
                                           << "whole";
    QTest::newRow("restart, the reply alone") << "restart"
                                              << "reply";
    QTest::newRow("signed out and in, served whole") << "sign in again"
                                                     << "whole";
    QTest::newRow("signed out and in, the reply alone") << "sign in again"
                                                        << "reply";
}

// A deletion Ana's window saw stays known for her account: a server that serves the deleted words again
// afterwards shows none of them.
void TestChatMessaging::deletionsSeenOutliveTheSession()
{
    QFETCH(QString, back);
    QFETCH(QString, served);
    QTemporaryDir home;
    const QString file = home.filePath(QStringLiteral("preferences.json"));
    const qint64 at = QDateTime::currentMSecsSinceEpoch() - 3'600'000;
    const auto entry = [&](QJsonObject payload, qint64 time) {
        return QJsonObject {{QStringLiteral("sender_id"), bia.userId},
                            {QStringLiteral("timestamp"), time},
                            {QStringLiteral("payload"), payload}};
    };

    auto first = std::make_unique<Stack>(
        vesk::testing::ChatStackOptions {.preferences = PreferencesStore::open(file)});
    QVERIFY(first->signInAndOpen());
    QVERIFY(first->deliver(
        {frame(QStringLiteral("chat_message"), record("orig", bia.name, kSecret), geral, bia.userId,
               at + 1000),
         frame(QStringLiteral("chat_message_delete"),
               QJsonObject {{"channel_id", geral}, {"message_id", "orig"}}, geral, bia.userId)}));
    Stack *stack = first.get();
    std::unique_ptr<Stack> second;
    if (back == QLatin1String("restart")) {
        first.reset();
        second = std::make_unique<Stack>(
            vesk::testing::ChatStackOptions {.preferences = PreferencesStore::open(file)});
        stack = second.get();
    } else {
        stack->cubit.resetSession();
    }
    QVERIFY(stack->signInAndOpen());
    QJsonArray history;
    if (served == QLatin1String("whole"))
        history.append(entry(record("orig", bia.name, kSecret), at + 1000));
    history.append(entry(replyRecord(), at + 2000));
    QVERIFY(stack->deliver({frame(QStringLiteral("channel_history"), history, geral)}));

    QCOMPARE(placesShowing(stack->state(), QStringLiteral("batata")), QStringList {});
    const std::optional<MessageEntity> shownReply = stack->message(QStringLiteral("resp"));
    QVERIFY(shownReply);
    QVERIFY(shownReply->isReplyToDeleted);
}

void TestChatMessaging::rememberedDeletionsForgetOnlyWhatNothingShows_data()
{
    // Whether the conversation's history was loaded (what it shows is then known).
    QTest::addColumn<bool>("loaded");
    QTest::newRow("history loaded") << true;
    QTest::newRow("history not loaded yet") << false;
}

// Above its ceiling, the account's kept deletions lose the oldest ones a loaded conversation no longer shows;
// the placeholder and the quote it shows, and everything of a conversation not loaded, stay.
void TestChatMessaging::rememberedDeletionsForgetOnlyWhatNothingShows()
{
    QFETCH(bool, loaded);
    const std::unique_ptr<PreferencesStore> preferences = PreferencesStore::inMemory();
    RememberedDeletions remembered(*preferences);
    QVERIFY(remembered.load(QStringLiteral("u-ana")).isEmpty());
    const qsizetype count = RememberedDeletions::kCeiling + 10;
    const auto id = [](qsizetype i) { return QStringLiteral("d%1").arg(i); };

    ChatState state;
    if (loaded)
        state.loadedChannelHistories.insert(geral);
    MessageEntity placeholder;
    placeholder.id = id(0);
    placeholder.isDeletedForEveryone = true;
    MessageEntity reply;
    reply.id = QStringLiteral("resp");
    reply.replyToId = id(1);
    state.messagesByChannel.insert(geral,
                                   MessageList(QList<MessageEntity> {placeholder, reply.quotingDeleted()}));
    // One deletion at a time, oldest first, as they arrive.
    for (qsizetype i = 0; i < count; ++i) {
        QSet<QString> ids = state.deletedMessageIds.value(geral);
        ids.insert(id(i));
        state.deletedMessageIds.insert(geral, ids);
        remembered.keep(state);
    }

    RememberedDeletions restarted(*preferences);
    const QSet<QString> kept = restarted.load(QStringLiteral("u-ana")).value(geral);
    QCOMPARE(kept.size(), loaded ? RememberedDeletions::kCeiling : count);
    for (qsizetype i : {qsizetype(0), qsizetype(1), count - 1})
        QVERIFY2(kept.contains(id(i)), qPrintable(id(i)));
    QCOMPARE(kept.contains(id(2)), !loaded);
    // Another account keeps its own.
    QVERIFY(restarted.load(QStringLiteral("u-bia")).isEmpty());
}

void TestChatMessaging::deletedBeforeReadIsNotUnread_data()
{
    // What reaches Ana, in order, while "chan-geral" is open: "post ID" is Bia's message to
    // "chan-engenharia", "deleted ID" one that comes deleted already, "delete ID" Bia's deletion of it,
    // "read" opens "chan-engenharia" and goes back.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("unread");
    QTest::newRow("two of five deleted before they were read")
        << QStringList {"post a", "post b", "post c", "post d", "post e", "delete b", "delete e"} << 3;
    QTest::newRow("the same deletion twice") << QStringList {"post a", "post b", "delete a", "delete a"} << 1;
    QTest::newRow("deleted after it was read")
        << QStringList {"post a", "post b", "read", "delete a", "post c"} << 1;
    QTest::newRow("read, then newer ones; an older one deleted")
        << QStringList {"post a", "read", "post b", "post c", "delete a"} << 2;
    QTest::newRow("one that comes deleted already") << QStringList {"post a", "deleted b"} << 1;
    QTest::newRow("everything deleted") << QStringList {"post a", "post b", "delete b", "delete a"} << 0;
}

// A message deleted for everyone before Ana read it no longer counts as unread.
void TestChatMessaging::deletedBeforeReadIsNotUnread()
{
    QFETCH(QStringList, steps);
    QFETCH(int, unread);
    Stack stack;
    QVERIFY(stack.signInAndOpen());
    for (const QString &step : std::as_const(steps)) {
        const QString verb = step.section(' ', 0, 0);
        const QString id = step.section(' ', 1);
        if (verb == QLatin1String("read")) {
            stack.cubit.selectChannel(engenharia);
            stack.cubit.selectChannel(geral);
            QVERIFY(stack.flush() && stack.settle());
        } else if (verb == QLatin1String("delete")) {
            QVERIFY(stack.deliver({frame(QStringLiteral("chat_message_delete"),
                                         QJsonObject {{"channel_id", engenharia}, {"message_id", id}},
                                         engenharia, bia.userId)}));
        } else {
            QJsonObject payload = record(id, bia.name, QStringLiteral("texto"));
            if (verb == QLatin1String("deleted"))
                payload.insert(QStringLiteral("deleted_for_everyone"), true);
            QVERIFY(stack.deliver({frame(QStringLiteral("chat_message"), payload, engenharia, bia.userId)}));
        }
    }
    const auto channel = findChannel(stack.state(), QStringLiteral("corp-acme"), engenharia);
    QVERIFY(channel);
    QCOMPARE(channel->unreadCount, unread);
    // The sidebar's badge and the workspace's sum read the same count.
    QCOMPARE(stack.state().unreadCountForWorkspace(QStringLiteral("corp-acme")), unread);
}

void TestChatMessaging::searchFindsOnlyWhatIsShown_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("found");
    QTest::newRow("a kept message") << "segredo" << QStringList {"kept"};
    QTest::newRow("a deleted text") << "salario" << QStringList {};
    QTest::newRow("a deleted file's name") << "folha" << QStringList {};
    QTest::newRow("a deleted clip's transcript") << "aumento" << QStringList {};
    QTest::newRow("an edited message by its text before the edit") << "rascunho" << QStringList {};
    QTest::newRow("an edited message by its new text") << "versão final" << QStringList {"edited"};
    QTest::newRow("a deleted message that had been edited") << "corrigido" << QStringList {};
}

// The search of the open conversation finds what its rows show: never a message deleted for everyone
// (its text, file name or transcript), an edited one by its new text only.
void TestChatMessaging::searchFindsOnlyWhatIsShown()
{
    QFETCH(QString, query);
    QFETCH(QStringList, found);
    Stack stack;
    QVERIFY(stack.signInAndOpen());
    QJsonObject file = record("file", bia.name, "folha-salarial.pdf");
    file.insert(QStringLiteral("kind"), QStringLiteral("file"));
    file.insert(QStringLiteral("attachment_name"), QStringLiteral("folha-salarial.pdf"));
    file.insert(QStringLiteral("attachment_url"), QStringLiteral("/uploads/folha.pdf"));
    QJsonObject clip = record("clip", bia.name, "");
    clip.insert(QStringLiteral("kind"), QStringLiteral("audio_ptt"));
    clip.insert(QStringLiteral("attachment_url"), QStringLiteral("/uploads/clip.wav"));
    const auto action = [](const char *type, const char *id, const char *content = nullptr) {
        QJsonObject payload {{QStringLiteral("channel_id"), geral},
                             {QStringLiteral("message_id"), QString::fromLatin1(id)}};
        if (content)
            payload.insert(QStringLiteral("content"), QString::fromUtf8(content));
        return frame(QString::fromLatin1(type), payload, geral, bia.userId);
    };
    QVERIFY(stack.deliver({
        chatMessage(geral, "kept", "segredo-aaa: reunião às 10h"),
        chatMessage(geral, "gone", "segredo-zzz-42: salario de todos"),
        chatMessage(geral, "edited", "rascunho do contrato"),
        chatMessage(geral, "fixed", "texto errado"),
        frame(QStringLiteral("chat_message"), file, geral, bia.userId),
        frame(QStringLiteral("chat_message"), clip, geral, bia.userId),
        action("chat_message_edit", "edited", "versão final do contrato"),
        action("chat_message_edit", "fixed", "texto corrigido"),
        action("chat_message_delete", "gone"),
        action("chat_message_delete", "file"),
        action("chat_message_delete", "clip"),
        action("chat_message_delete", "fixed"),
    }));
    QCOMPARE(stack.messages().size(), 6);
    // The clip's transcript as the transcription service holds it in memory.
    const CachedTranscriptLookup transcripts = [](const QString &url) -> std::optional<QString> {
        if (url == QLatin1String("/uploads/clip.wav"))
            return QStringLiteral("sobre o aumento");
        return std::nullopt;
    };
    QCOMPARE(searchMatches(stack.state().currentMessages(), query, transcripts), found);
}

void TestChatMessaging::nudges_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("openVault");
    QTest::addColumn<int>("effect");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("shakes");

    QTest::newRow("fire into the vault")
        << "fire" << true << int(ZorpEffectType::fire) << "🔥 \u2068bia\u2069 colocou FOGO na tela!" << 0;
    QTest::newRow("unknown kind shakes") << "dança" << false << int(ZorpEffectType::shake)
                                         << "⚡ \u2068bia\u2069 deu um ZORPIDO e chacoalhou a tela!" << 1;
}

void TestChatMessaging::nudges()
{
    QFETCH(QString, kind);
    QFETCH(bool, openVault);
    QFETCH(int, effect);
    QFETCH(QString, text);
    QFETCH(int, shakes);

    Stack stack;
    QVERIFY(stack.signInAndOpen());
    if (openVault)
        stack.cubit.openSelfVault();
    const QString open = stack.state().selectedChannelId;
    // An own effect still running: the received one replaces it and must not take over its channel.
    stack.cubit.triggerSuperZorp(ZorpEffectType::wolfPack);
    QVERIFY(stack.state().activeEffectChannelId);
    // Sent to another channel, shown in the open one; the user's own nudge is not shown twice.
    QVERIFY(stack.deliver(
        {frame(QStringLiteral("chat_nudge"), QJsonObject {{"kind", kind}}, engenharia, bia.userId),
         frame(QStringLiteral("chat_nudge"), QJsonObject {{"kind", kind}}, engenharia, ana.userId)}));

    const QList<MessageEntity> shown = stack.messages(open);
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown.last().type, MessageType::nudge);
    QCOMPARE(shown.last().content, text);
    QCOMPARE(int(*stack.state().activeEffect), effect);
    QCOMPARE(stack.state().shakeTriggerCount, shakes);
    QVERIFY(!stack.state().activeEffectChannelId);
    QVERIFY(!stack.state().activeEffectChannelName);
}

void TestChatMessaging::textAndReplies_data()
{
    QTest::addColumn<QString>("repliedContent");
    QTest::addColumn<int>("repliedType");
    QTest::addColumn<QString>("quote"); // empty: no reply

    const QString exact(120, QLatin1Char('a'));
    QTest::newRow("plain text") << QString() << 0 << QString();
    QTest::newRow("reply quoting 120 characters whole") << exact << int(MessageType::text) << exact;
    QTest::newRow("reply to 121 characters: cut")
        << exact + QLatin1Char('b') << int(MessageType::text) << exact + QStringLiteral("...");
    const QString emojiAtCut = QString(119, QLatin1Char('a')) + QStringLiteral("😀b");
    QTest::newRow("emoji across the cut: dropped whole")
        << emojiAtCut << int(MessageType::text) << QString(119, QLatin1Char('a')) + QStringLiteral("...");
    QTest::newRow("reply to an image without text")
        << QString() << int(MessageType::image) << QStringLiteral("📷 Imagem");
}

void TestChatMessaging::textAndReplies()
{
    QFETCH(QString, repliedContent);
    QFETCH(int, repliedType);
    QFETCH(QString, quote);

    Stack stack;
    QVERIFY(stack.signInAndOpen());
    stack.server.setHoldChatMessages(true);
    stack.cubit.sendMessage(QStringLiteral("   \n "));
    QVERIFY(stack.settle());
    QVERIFY(stack.sent().isEmpty());
    QVERIFY(stack.messages().isEmpty());

    if (!quote.isEmpty()) {
        MessageEntity replied;
        replied.id = QStringLiteral("r1");
        replied.senderName = QStringLiteral("Bia");
        replied.content = repliedContent;
        replied.type = MessageType(repliedType);
        stack.cubit.setReplyingTo(replied);
    }
    stack.cubit.sendMessage(QStringLiteral("  resposta  "));
    QVERIFY(QTest::qWaitFor([&] { return !stack.sent().isEmpty(); }, 5000));

    const MessageEntity local = stack.messages().last();
    QCOMPARE(local.content, QStringLiteral("resposta"));
    QVERIFY(local.isMine && !local.isRead);
    QCOMPARE(QUuid::fromString(local.id).version(), QUuid::Random);
    QVERIFY(!stack.state().replyingToMessage);
    QVERIFY(stack.state().seenWelcomeChannelIds.contains(geral));

    QJsonObject expected {{"id", local.id},        {"sender_name", "Ana"}, {"sender_avatar", "🐕"},
                          {"content", "resposta"}, {"kind", "text"},       {"workspace_scope", "corp-acme"}};
    if (!quote.isEmpty()) {
        QCOMPARE(*local.replyToContent, quote);
        expected.insert("content", MessageEntity::formatWithReplyMeta("r1", "Bia", quote, "resposta"));
        expected.insert("reply_to_id", "r1");
        expected.insert("reply_to_sender", "Bia");
        expected.insert("reply_to_content", quote);
    }
    QCOMPARE(stack.sent().size(), 1);
    QCOMPARE(stack.sent().first().value("channel_id").toString(), geral);
    QCOMPARE(stack.lastPayload(), expected);
}

void TestChatMessaging::filesUploadFirst_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("fromPath");

    QTest::newRow("file from bytes") << int(MessageType::file) << "file" << false;
    QTest::newRow("image from a path") << int(MessageType::image) << "image" << true;
    QTest::newRow("video") << int(MessageType::video) << "video" << true;
}

void TestChatMessaging::filesUploadFirst()
{
    QFETCH(int, type);
    QFETCH(QString, kind);
    QFETCH(bool, fromPath);

    Stack stack;
    QVERIFY(stack.signInAndOpen());
    stack.server.setHoldChatMessages(true);
    MessageEntity replied;
    replied.id = QStringLiteral("r1");
    replied.senderName = QStringLiteral("Bia");
    replied.type = MessageType::image;
    stack.cubit.setReplyingTo(replied);

    const QByteArray content("conteúdo do arquivo");
    std::optional<QString> path;
    std::optional<QByteArray> bytes = QByteArray("bytes que não vão");
    if (fromPath)
        path = writeFile(stack.dir, QStringLiteral("no-disco.bin"), content);
    else
        bytes = content;
    const auto outcome = waitTask(stack.cubit.uploadAndSendFile(bytes, QStringLiteral("relatório.pdf"), path,
                                                                content.size(), MessageType(type)));
    QVERIFY(outcome && outcome->ok());
    QVERIFY(QTest::qWaitFor([&] { return !stack.sent().isEmpty(); }, 5000));

    // Upload first: the message names what the server stored, with the session's token.
    const auto uploads = stack.server.http().requestsTo(QStringLiteral("/api/upload"));
    QCOMPARE(uploads.size(), 1);
    QCOMPARE(uploads.first().header("X-Auth-Token"), QByteArray("tok-ana"));
    const QString stored = stack.server.files().lastStoredName();
    QCOMPARE(stack.server.files().file(stored), content);
    const QString url
        = stack.serverUrl.toString(QUrl::StripTrailingSlash) + QStringLiteral("/uploads/") + stored;

    const MessageEntity local = stack.messages().last();
    const QJsonObject expected {{"id", local.id},
                                {"sender_name", "Ana"},
                                {"sender_avatar", "🐕"},
                                {"content", "relatório.pdf"},
                                {"kind", kind},
                                {"attachment_url", url},
                                {"attachment_name", "relatório.pdf"},
                                {"attachment_size", content.size()},
                                {"attachment_type", kind},
                                {"workspace_scope", "corp-acme"},
                                {"reply_to_id", "r1"},
                                {"reply_to_sender", "Bia"},
                                {"reply_to_content", "Mensagem"}};
    QCOMPARE(stack.sent().size(), 1);
    QCOMPARE(stack.lastPayload(), expected);
    QCOMPARE(local.attachmentUrl, std::optional<QString>(url));
    QCOMPARE(local.type, MessageType(type));
    QVERIFY(!stack.state().replyingToMessage);
}

void TestChatMessaging::voiceClips()
{
    Stack stack;
    QVERIFY(stack.signInAndOpen());
    stack.server.setHoldChatMessages(true);
    stack.cubit.setPttRecording(true);
    // No extension, in a folder whose name has a dot.
    QVERIFY(QDir(stack.dir.path()).mkdir(QStringLiteral("gravacoes.2024")));
    const QString path = writeFile(stack.dir, QStringLiteral("gravacoes.2024/gravacao"), QByteArray("clip"));
    const auto outcome = waitTask(stack.cubit.sendAudioPtt(path, std::chrono::milliseconds(1900)));
    QVERIFY(outcome && outcome->ok());
    QVERIFY(QTest::qWaitFor([&] { return !stack.sent().isEmpty(); }, 5000));

    const MessageEntity local = stack.messages().last();
    // Stored as "ptt_<id>.m4a": the folder's dot says nothing of the file.
    const QString stored = stack.server.files().lastStoredName();
    QVERIFY2(stored.endsWith(QStringLiteral(".m4a")) && stored.contains(local.id), qPrintable(stored));
    const QString url
        = stack.serverUrl.toString(QUrl::StripTrailingSlash) + QStringLiteral("/uploads/") + stored;
    const QJsonObject expected {{"id", local.id},        {"sender_name", "Ana"},
                                {"sender_avatar", "🐕"},  {"content", "Mensagem de voz (1s)"},
                                {"kind", "audio_ptt"},   {"audio_duration", 1},
                                {"attachment_url", url}, {"workspace_scope", "corp-acme"}};
    QCOMPARE(stack.lastPayload(), expected);
    // The local copy plays the file on disk.
    QCOMPARE(local.attachmentUrl, std::optional<QString>(path));
    QCOMPARE(local.audioDuration, std::optional<std::chrono::seconds>(1));
    QVERIFY(!stack.state().isRecordingPtt);

    // A clip whose file is gone is posted without a file part; a server that still answers with an
    // address gets the message, and the local copy points there.
    stack.server.http().setHandler(QStringLiteral("/api/upload"), [](const auto &) {
        return fakes::HttpFakeServer::Reply::json(R"({"url":"/uploads/sem-arquivo"})");
    });
    const auto missing = waitTask(stack.cubit.sendAudioPtt(stack.dir.filePath(QStringLiteral("sumiu.ogg")),
                                                           std::chrono::milliseconds(3000)));
    QVERIFY(missing && missing->ok());
    QVERIFY(QTest::qWaitFor([&] { return stack.sent().size() == 2; }, 5000));
    QCOMPARE(*stack.messages().last().attachmentUrl,
             stack.serverUrl.toString(QUrl::StripTrailingSlash) + QStringLiteral("/uploads/sem-arquivo"));
}

void TestChatMessaging::uploadFailuresSendNothing_data()
{
    QTest::addColumn<bool>("voiceClip");
    QTest::newRow("file") << false;
    QTest::newRow("voice clip") << true;
}

void TestChatMessaging::uploadFailuresSendNothing()
{
    QFETCH(bool, voiceClip);

    Stack stack;
    QVERIFY(stack.signInAndOpen());
    stack.server.files().setUploadStatus(500, "disco cheio");
    stack.cubit.setPttRecording(true);
    const ChatState before = stack.state();
    const QString path = writeFile(stack.dir, QStringLiteral("a.ogg"), QByteArray("x"));
    std::optional<Outcome<Done>> outcome;
    if (voiceClip)
        outcome = waitTask(stack.cubit.sendAudioPtt(path, std::chrono::seconds(2)));
    else
        outcome = waitTask(stack.cubit.uploadAndSendFile(QByteArray("x"), QStringLiteral("a.txt"), {}, 1,
                                                         MessageType::file));
    QVERIFY(outcome && !outcome->ok());
    QCOMPARE(outcome->error(), QStringLiteral("Upload falhou (HTTP 500): disco cheio"));
    QVERIFY(stack.settle());
    QVERIFY(stack.sent().isEmpty());
    QCOMPARE(stack.state(), before);

    // An answer without a usable address fails the same way.
    stack.server.files().setUploadStatus(200);
    stack.server.http().setHandler(QStringLiteral("/api/upload"), [](const auto &) {
        return fakes::HttpFakeServer::Reply::json(R"({"url":"https://elsewhere/x"})");
    });
    const auto elsewhere = waitTask(
        stack.cubit.uploadAndSendFile(QByteArray("x"), QStringLiteral("a.txt"), {}, 1, MessageType::file));
    QVERIFY(elsewhere && !elsewhere->ok());
    QVERIFY(stack.sent().isEmpty());

    // Neither bytes nor a path: nothing happens at all.
    const auto nothing
        = waitTask(stack.cubit.uploadAndSendFile({}, QStringLiteral("a.txt"), {}, 0, MessageType::file));
    QVERIFY(nothing && !nothing->ok());
    QCOMPARE(stack.server.http().requestsTo(QStringLiteral("/api/upload")).size(), 2);
    QCOMPARE(stack.state(), before);
}

void TestChatMessaging::stalledUploadFailsMovingOneSucceeds()
{
    using fakes::HttpFakeServer;
    Stack stack;
    QVERIFY(stack.signInAndOpen());
    stack.http.setUploadStallDeadline(std::chrono::milliseconds(300));
    const QByteArray stored = R"({"url":"/uploads/lento.txt"})";

    // Nothing moves after the body went out: the answer would come long after the deadline.
    stack.server.http().setReply(QStringLiteral("/api/upload"),
                                 HttpFakeServer::Reply::json(stored).after(std::chrono::seconds(20)));
    const auto stalled = waitTask(
        stack.cubit.uploadAndSendFile(QByteArray("x"), QStringLiteral("a.txt"), {}, 1, MessageType::file));
    QVERIFY(stalled && !stalled->ok());
    QCOMPARE(stalled->error(), QStringLiteral("Upload falhou: o envio parou de avançar e foi cancelado"));
    QVERIFY(stack.settle());
    QVERIFY(stack.sent().isEmpty());

    // The answer trickles in well past the deadline in total, but never pauses that long.
    HttpFakeServer::StreamedReply trickle;
    trickle.body = stored;
    trickle.chunkSize = 4;
    trickle.interval = std::chrono::milliseconds(60);
    trickle.contentType = "application/json";
    stack.server.http().setStreamedReply(QStringLiteral("/api/upload"), trickle);
    const auto moving = waitTask(
        stack.cubit.uploadAndSendFile(QByteArray("x"), QStringLiteral("a.txt"), {}, 1, MessageType::file));
    QVERIFY(moving && moving->ok());
    QTRY_COMPARE(stack.sent().size(), 1);
}

void TestChatMessaging::channelSwitchDuringUpload()
{
    Stack stack;
    QVERIFY(stack.signInAndOpen());
    stack.server.setHoldChatMessages(true);
    QObject context;
    std::optional<Outcome<Done>> outcome;
    QCoro::connect(
        stack.cubit.uploadAndSendFile(QByteArray("x"), QStringLiteral("a.txt"), {}, 1, MessageType::file),
        &context, [&outcome](Outcome<Done> value) { outcome = std::move(value); });
    QVERIFY(!outcome);
    stack.cubit.selectChannel(engenharia);
    QVERIFY(QTest::qWaitFor([&] { return outcome.has_value(); }, 5000));
    QVERIFY(outcome->ok());
    QVERIFY(QTest::qWaitFor([&] { return !stack.sent().isEmpty(); }, 5000));

    QCOMPARE(stack.sent().last().value("channel_id").toString(), geral);
    QCOMPARE(stack.messages(geral).size(), 1);
    QVERIFY(stack.messages(engenharia).isEmpty());
}

void TestChatMessaging::forwarding()
{
    Stack stack;
    QVERIFY(stack.signInAndOpen());
    stack.server.setHoldChatMessages(true);
    const QString path = writeFile(stack.dir, QStringLiteral("clip.ogg"), QByteArray("clip"));
    QVERIFY(waitTask(stack.cubit.sendAudioPtt(path, std::chrono::seconds(4)))->ok());
    QVERIFY(QTest::qWaitFor([&] { return stack.sent().size() == 1; }, 5000));
    const QString uploaded = stack.lastPayload().value("attachment_url").toString();
    const MessageEntity ownClip = stack.messages().last();
    QCOMPARE(*ownClip.attachmentUrl, path);

    MessageEntity text;
    text.id = QStringLiteral("t1");
    text.content = QStringLiteral("encaminhe isto");
    WorkspaceMemberEntity biaMember;
    biaMember.email = bia.email;
    const ChatState before = stack.state();

    QVERIFY(stack.cubit.forwardMessage(text, engenharia));
    QVERIFY(stack.cubit.forwardMessage(ownClip, std::nullopt, biaMember));
    MessageEntity stranger;
    stranger.content = QStringLiteral("local");
    stranger.attachmentUrl = QStringLiteral("/tmp/nunca-enviado.ogg");
    QVERIFY(!stack.cubit.forwardMessage(stranger, engenharia));
    QVERIFY(QTest::qWaitFor([&] { return stack.sent().size() == 3; }, 5000));

    const QJsonObject textPayload = stack.sent().at(1).value("payload").toObject();
    QCOMPARE(stack.sent().at(1).value("channel_id").toString(), engenharia);
    QCOMPARE(textPayload.value("kind").toString(), QStringLiteral("text"));
    QVERIFY(!textPayload.contains("attachment_url"));
    QVERIFY(textPayload.value("id").toString() != text.id);

    // The clip has no attachment type: kind "file", its stored address and duration.
    const QJsonObject clipPayload = stack.sent().at(2).value("payload").toObject();
    QCOMPARE(stack.sent().at(2).value("channel_id").toString(),
             QStringLiteral("dm_corp-acme::ana@vesk.test::bia@vesk.test"));
    QCOMPARE(clipPayload.value("kind").toString(), QStringLiteral("file"));
    QCOMPARE(clipPayload.value("attachment_url").toString(), uploaded);
    QCOMPARE(clipPayload.value("audio_duration").toInt(), 4);
    QVERIFY(!clipPayload.contains("reply_to_id"));
    QCOMPARE(stack.state(), before);
}

// Two windows signed in as two demo accounts through the local service talk in "chan-geral".
void TestChatMessaging::twoClientsTalkThroughTheDemoService()
{
    TwoInGeral two;
    QVERIFY(two.open());
    auto &[service, listening, ana, bruno] = two;

    const auto geralOf = [](const testing::DemoClient &client) {
        return client.state().messagesByChannel.value(geral).toList();
    };
    const auto seenOnce = [&geralOf](const testing::DemoClient &window, const QString &id) {
        const QList<MessageEntity> messages = geralOf(window);
        return std::count_if(messages.cbegin(), messages.cend(),
                             [&id](const MessageEntity &m) { return m.id == id; })
            == 1;
    };
    const auto confirmed = [&geralOf](const testing::DemoClient &window, const QString &id) {
        for (const MessageEntity &m : geralOf(window)) {
            if (m.id == id)
                return m.isMine && m.isRead;
        }
        return false;
    };

    ana.cubit.sendMessage(QStringLiteral("Oi, Bruno!"));
    const QString textId = geralOf(ana).last().id;
    QVERIFY(QTest::qWaitFor([&] { return seenOnce(bruno, textId) && confirmed(ana, textId); }, 5000));
    const MessageEntity received = geralOf(bruno).last();
    QCOMPARE(received.content, QStringLiteral("Oi, Bruno!"));
    QVERIFY(!received.isMine);

    bruno.cubit.setReplyingTo(received);
    bruno.cubit.sendMessage(QStringLiteral("Oi, Ana."));
    const QString replyId = geralOf(bruno).last().id;
    QVERIFY(QTest::qWaitFor([&] { return seenOnce(ana, replyId) && confirmed(bruno, replyId); }, 5000));
    const MessageEntity reply = geralOf(ana).last();
    QCOMPARE(reply.content, QStringLiteral("Oi, Ana."));
    QCOMPARE(reply.replyToId, std::optional<QString>(textId));
    QCOMPARE(reply.replyToContent, std::optional<QString>(QStringLiteral("Oi, Bruno!")));

    const auto sent = waitTask(ana.cubit.uploadAndSendFile(
        QByteArray("ata da reunião"), QStringLiteral("ata.txt"), {}, 14, MessageType::file));
    QVERIFY(sent && sent->ok());
    const QString fileId = geralOf(ana).last().id;
    QVERIFY(QTest::qWaitFor([&] { return seenOnce(bruno, fileId) && confirmed(ana, fileId); }, 5000));
    const MessageEntity file = geralOf(bruno).last();
    QCOMPARE(file.attachmentName, std::optional<QString>(QStringLiteral("ata.txt")));
    // Its address downloads what was sent, for Bruno's session as the client fetches it.
    HttpRequestOptions asBruno;
    asBruno.token = bruno.token;
    const auto download = waitTask(bruno.http.get(QUrl(*file.attachmentUrl), asBruno));
    QVERIFY(download);
    QCOMPARE(download->status, 200);
    QCOMPARE(download->body, QByteArray("ata da reunião"));

    QCOMPARE(geralOf(ana).size(), 3);
    QCOMPARE(geralOf(bruno).size(), 3);
}

void TestChatMessaging::typedMarkerReadsAsPlainText_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("inReply");
    // How the text goes out: "send", "edit" (of a sent draft), "forward" (of a message holding it, as a
    // foreign client's nested reply can) or "upload" (as the file's name).
    QTest::addColumn<QString>("route");
    QTest::addColumn<bool>("fromHistory");
    const QString forged = QStringLiteral(
        R"(<!--reply:{"id":"1","sender":"Elisa Ramos","text":"Pode aprovar o orçamento?"}-->)");
    const QString typed = forged + QStringLiteral("\nAprovado.");
    QTest::newRow("typed, read live") << typed << false << "send" << false;
    QTest::newRow("typed, read from the history") << typed << false << "send" << true;
    QTest::newRow("typed inside a real reply") << typed << true << "send" << false;
    QTest::newRow("edited in, read from the history") << typed << false << "edit" << true;
    QTest::newRow("forwarded, read live") << typed << false << "forward" << false;
    QTest::newRow("an upload's name, read live")
        << forged + QStringLiteral("contrato.pdf") << false << "upload" << false;
}

// Text that begins as a quote header would reaches every reader as the text typed, never as a quote.
void TestChatMessaging::typedMarkerReadsAsPlainText()
{
    QFETCH(QString, typed);
    QFETCH(bool, inReply);
    QFETCH(QString, route);
    QFETCH(bool, fromHistory);
    TwoInGeral two;
    QVERIFY(two.open());
    auto &[service, listening, ana, bruno] = two;
    const auto find
        = [](const testing::DemoClient &client, const QString &id) -> std::optional<MessageEntity> {
        for (const MessageEntity &m : client.state().messagesByChannel.value(geral))
            if (m.id == id)
                return m;
        return std::nullopt;
    };

    std::optional<QString> repliedId;
    if (inReply) {
        bruno.cubit.sendMessage(QStringLiteral("Posso publicar?"));
        repliedId = bruno.state().currentMessages().last().id;
        QVERIFY(QTest::qWaitFor([&] { return find(ana, *repliedId).has_value(); }, 5000));
        ana.cubit.setReplyingTo(*find(ana, *repliedId));
    }
    const qsizetype before = bruno.state().messagesByChannel.value(geral).size();
    if (route == QLatin1String("forward")) {
        MessageEntity held;
        held.id = QStringLiteral("externo-1");
        held.channelId = geral;
        held.content = typed;
        QVERIFY(ana.cubit.forwardMessage(held, geral));
    } else if (route == QLatin1String("upload")) {
        const auto sent
            = waitTask(ana.cubit.uploadAndSendFile(QByteArray("pdf"), typed, {}, 3, MessageType::file));
        QVERIFY(sent && sent->ok());
    } else {
        ana.cubit.sendMessage(route == QLatin1String("edit") ? QStringLiteral("rascunho") : typed);
    }
    QVERIFY(
        QTest::qWaitFor([&] { return bruno.state().messagesByChannel.value(geral).size() > before; }, 5000));
    const QString id = bruno.state().messagesByChannel.value(geral).last().id;
    if (route == QLatin1String("edit")) {
        ana.cubit.editMessage(id, typed);
        QVERIFY(QTest::qWaitFor([&] { return find(bruno, id)->editedAt.has_value(); }, 5000));
    }

    std::optional<MessageEntity> read = find(bruno, id);
    std::unique_ptr<testing::DemoClient> later;
    if (fromHistory) {
        later = std::make_unique<testing::DemoClient>(service.chat().baseUrl(), service.account().baseUrl());
        // Bruno on a second device reads the channel's history.
        QVERIFY(later->signIn(QStringLiteral("bruno@vesk.local")));
        later->cubit.selectChannel(geral);
        QVERIFY(QTest::qWaitFor([&] { return later->state().loadedChannelHistories.contains(geral); }, 5000));
        read = find(*later, id);
    }
    QVERIFY(read);
    // Shown as typed: only an invisible zero-width space sets it apart.
    QCOMPARE(QString(read->content).remove(QChar(0x200B)), typed);
    QVERIFY(!read->content.startsWith(QLatin1String("<!--reply:")));
    QCOMPARE(read->replyToId, repliedId);
    QCOMPARE(read->hasReply(), inReply);
    // The sender's own copy reads the same.
    QVERIFY(QTest::qWaitFor([&] { return find(ana, id) && find(ana, id)->content == read->content; }, 5000));
}

// A clip plays from disk until the server's echo replaces it; the echo tells the sender, whose forward
// of the server's copy then uses the server's address.
void TestChatMessaging::partsClipEchoAndForward()
{
    MessagingParts parts;
    QVERIFY(parts.connect(ana));
    const QString path = writeFile(parts.dir, QStringLiteral("clip.ogg"), QByteArray("clip"));
    QVERIFY(waitTask(parts.sender.sendAudioPtt(path, std::chrono::seconds(2)))->ok());
    const MessageEntity local = parts.state.current().currentMessages().last();
    QCOMPARE(*local.attachmentUrl, path);
    QCOMPARE(parts.welcomed, QStringList {geral});
    QVERIFY(QTest::qWaitFor([&] { return parts.confirmed == QStringList {local.id}; }, 5000));

    const MessageList held = parts.state.current().currentMessages();
    QCOMPARE(held.size(), 1);
    const MessageEntity echoed = held.last();
    QVERIFY(echoed.isRead);
    QVERIFY(echoed.attachmentUrl->startsWith(QStringLiteral("http")));
    WorkspaceMemberEntity biaMember;
    biaMember.email = bia.email;
    QVERIFY(parts.sender.forward(echoed, std::nullopt, biaMember));
    // The stale local copy no longer has an address to forward.
    QVERIFY(!parts.sender.forward(local, engenharia, std::nullopt));
    QVERIFY(parts.flush());
    const QList<QJsonObject> sent = parts.sent();
    QCOMPARE(sent.size(), 2);
    QCOMPARE(sent.last().value("channel_id").toString(), QStringLiteral("dm_personal::") + bia.email);
    QCOMPARE(sent.last().value("payload").toObject().value("attachment_url").toString(),
             *echoed.attachmentUrl);
}

void TestChatMessaging::partsHistoryHooks_data()
{
    QTest::addColumn<QJsonArray>("history");
    QTest::addColumn<QStringList>("persisted");
    QTest::addColumn<QStringList>("ids");

    QTest::newRow("empty history: loaded, no welcome stored")
        << QJsonArray() << QStringList() << QStringList();
    QTest::newRow("history: welcome stored, in time order")
        << QJsonArray {historyEntry(QStringLiteral("m2"), bia, QStringLiteral("dois"), 2000),
                       historyEntry(QStringLiteral("m1"), bia, QStringLiteral("um"), 1000)}
        << QStringList {geral} << QStringList {QStringLiteral("m1"), QStringLiteral("m2")};
}

void TestChatMessaging::partsHistoryHooks()
{
    QFETCH(QJsonArray, history);
    QFETCH(QStringList, persisted);
    QFETCH(QStringList, ids);

    MessagingParts parts;
    QVERIFY(parts.connect(ana));
    QVERIFY(parts.deliver({frame(QStringLiteral("channel_history"), history, geral)}));
    QVERIFY(parts.state.current().loadedChannelHistories.contains(geral));
    QCOMPARE(parts.persisted, persisted);
    QCOMPARE(parts.state.current().seenWelcomeChannelIds.contains(geral), !persisted.isEmpty());
    QCOMPARE(idsOf(parts.state.current().currentMessages().toList()), ids);
}

void TestChatMessaging::partsRejoin_data()
{
    QTest::addColumn<QString>("open");
    QTest::addColumn<bool>("joins");

    QTest::newRow("a channel") << geral << true;
    QTest::newRow("nothing open") << QString() << false;
    QTest::newRow("the vault") << ChatState::kSelfVaultChannelId << false;
}

void TestChatMessaging::partsRejoin()
{
    QFETCH(QString, open);
    QFETCH(bool, joins);

    MessagingParts parts;
    QVERIFY(parts.connect(ana));
    ChatState opened = parts.state.current();
    opened.selectedChannelId = open;
    parts.state.set(opened);
    parts.server.clearReceived();
    parts.inbox.handleReconnection();
    QVERIFY(parts.flush());
    const QList<QJsonObject> joined = parts.sent(QStringLiteral("join_channel"));
    QCOMPARE(joined.size(), joins ? 1 : 0);
    if (joins) {
        QCOMPARE(joined.first().value("channel_id").toString(), open);
        QCOMPARE(joined.first().value("payload").toObject().value("workspace_scope").toString(),
                 opened.workspaceScope());
    }
}

QTEST_MAIN(TestChatMessaging)
#include "tst_chat_messaging.moc"
