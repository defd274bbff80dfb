// Guards the open conversation: which tab lists which message, the composer only on Chat, kept scroll,
// the search's matching and stepping, the in-app banner's texts, taps and timing, and the welcome card,
// on the signed-in main window against the chat fake with the demo data.
#include "core/services/audio_transcription_service.h"
#include "fakes/demo_seed.h"
#include "fakes/task_wait.h"
#include "features/chat/presentation/cubit/chat_cubit.h"
#include "features/chat/presentation/views/channel_tabbed_body.h"
#include "features/chat/presentation/views/zorp_main_view.h"
#include "features/chat/presentation/widgets/channel_area.h"
#include "features/chat/presentation/widgets/channel_top_bar.h"
#include "features/chat/presentation/widgets/channel_top_bar_model.h"
#include "features/chat/presentation/widgets/composer/chat_input_bar.h"
#include "features/chat/presentation/widgets/composer/chat_text_input.h"
#include "features/chat/presentation/widgets/composer/composer_reply_banner.h"
#include "features/chat/presentation/widgets/conversation/channel_welcome_card.h"
#include "features/chat/presentation/widgets/conversation/chat_search_bar.h"
#include "features/chat/presentation/widgets/conversation/chat_search_matching.h"
#include "features/chat/presentation/widgets/conversation/in_app_notification_banner.h"
#include "features/chat/presentation/widgets/timeline/channel_message_list.h"
#include "features/chat/presentation/widgets/timeline/message_filter_model.h"
#include "features/chat/presentation/widgets/timeline/message_list_view.h"
#include "support/chat_test_support.h"
#include "support/demo_client.h"
#include "support/foreign_drag.h"
#include "support/main_window_harness.h"
#include "support/screen_artifacts.h"
#include "support/screen_checks.h"
#include "tulvane/tulvane_isolated_name.h"
#include "tulvane/tulvane_message_edit.h"
#include "tulvane/tulvane_overlay.h"
#include "tulvane/tulvane_snackbar_host.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextLayout>
#include <QToolButton>
#include <QVariantAnimation>

using namespace vesk;
using fakes::DemoSeed;
using testsupport::ScreenArtifacts;
using testsupport::ScreenChecks;

namespace {

// Sender id for every seeded history record and every live message built here; the welcome-card
// test also adds it to a new group and then removes it, which takes that group from two members to
// one.
const QString kBruno = QStringLiteral("bruno@vesk.local");

// The cast yields null if the root screen is not a ZorpMainView. body() and banner() dereference
// the result at once, so every caller here uses it only after harness.start() has succeeded.
ZorpMainView *mainView(MainWindowHarness &harness)
{
    return qobject_cast<ZorpMainView *>(harness.rootScreen());
}

// Looks the body up beneath the main view on each call. The tests keep the returned pointer across
// channel switches, so they expect one ChannelTabbedBody to outlive a change of conversation.
ChannelTabbedBody *body(MainWindowHarness &harness)
{
    return mainView(harness)->findChild<ChannelTabbedBody *>();
}

// Finds the banner the main view owns. Tests that build an extra InAppNotificationBanner of their
// own create it as a local object, so it is not a child of the main view and is not returned here.
InAppNotificationBanner *banner(MainWindowHarness &harness)
{
    return mainView(harness)->findChild<InAppNotificationBanner *>();
}

// Builds one stored-history record in the shape addHistory takes: sender_id and timestamp at the
// top, message fields under payload. The id, sender name, avatar and workspace scope always
// overwrite the caller's values. Kind is filled only when missing, so {"kind","call_log"} stays a
// call log and a payload holding only content becomes "text".
QJsonObject historyEntry(const QString &id, qint64 at, QJsonObject payload)
{
    payload.insert(QStringLiteral("id"), id);
    payload.insert(QStringLiteral("sender_name"), QStringLiteral("Bruno Costa"));
    payload.insert(QStringLiteral("sender_avatar"), QStringLiteral("🐻"));
    payload.insert(QStringLiteral("workspace_scope"), QLatin1String(DemoSeed::kCompanyId));
    // The kind is filled only when missing, so every seeded record has one even if the caller gave
    // content alone.
    if (!payload.contains(QStringLiteral("kind")))
        payload.insert(QStringLiteral("kind"), QStringLiteral("text"));
    return {{QStringLiteral("sender_id"), kBruno},
            {QStringLiteral("timestamp"), at},
            {QStringLiteral("payload"), payload}};
}

// Engenharia gets one message of every kind after a long run of texts, so its Chat list scrolls.
void seedEveryKind(MainWindowHarness &harness)
{
    // Every caller seeds before harness.start(), so these records are already on the fake server
    // when the client first opens engenharia.
    fakes::FakeChatServer &chat = harness.service.chat();
    const QString channel = DemoSeed::engenhariaId();
    const QString base = chat.baseUrl().toString(QUrl::StripTrailingSlash);
    // Timestamps start three hours back (3 * 3600 * 1000 = 10,800,000 ms) and each record adds
    // 1000 ms, so the 36 records come in a fixed order: 30 texts, then call, file, image, nudge
    // and minutes. The last one still lies in the past.
    qint64 at = QDateTime::currentMSecsSinceEpoch() - 3 * 3600 * 1000;
    // Thirty texts make the Chat list taller than its viewport, which the scroll checks need. They
    // are numbered 0 to 29, so "mero 1" matches "número 1" and "número 10" to "número 19": eleven
    // texts.
    for (int i = 0; i < 30; ++i)
        chat.addHistory(
            channel,
            historyEntry(QStringLiteral("k-text-%1").arg(i), at += 1000,
                         {{"content", QStringLiteral("Atualização número %1 do deploy").arg(i)}}));
    // The call log is the one record the tab test expects on Histórico only, and the record the
    // system-message search finds.
    chat.addHistory(channel,
                    historyEntry("k-call", at += 1000, {{"kind", "call_log"}, {"content", "call:missed"}}));
    // The file and the image both carry attachment URLs on the fake server's base. Their names are
    // the only seeded texts containing "q" ("Plano-Q3.pdf", "quadro.png"), which the search test
    // relies on.
    chat.addHistory(channel,
                    historyEntry("k-file", at += 1000,
                                 {{"kind", "file"},
                                  {"content", "Plano-Q3.pdf"},
                                  {"attachment_url", QString(base + "/uploads/plano.pdf")},
                                  {"attachment_name", "Plano-Q3.pdf"},
                                  {"attachment_size", 52000}}));
    chat.addHistory(channel,
                    historyEntry("k-image", at += 1000,
                                 {{"kind", "image"},
                                  {"content", "quadro.png"},
                                  {"attachment_url", QString(base + "/uploads/quadro.png")},
                                  {"attachment_name", "quadro.png"}}));
    // The nudge and the meeting minutes are expected on Chat only, neither on Histórico nor on
    // Anexos.
    chat.addHistory(
        channel, historyEntry("k-nudge", at += 1000, {{"kind", "nudge"}, {"content", "chamou sua atenção"}}));
    chat.addHistory(channel,
                    historyEntry("k-minutes", at += 1000,
                                 {{"kind", "meeting_minutes"},
                                  {"content", "Ata"},
                                  {"meeting_minutes",
                                   QJsonObject {{"title", "Retro da sprint"},
                                                {"summary", "Fechamos o escopo."},
                                                {"duration_sec", 600}}}}));
}

// The texts a welcome card shows now: its title and its fact chips.
QStringList welcomeTexts(const ChannelWelcomeCard *card)
{
    // The title comes first, so index 0 is the title and index 1 the first chip; the member-count
    // checks read value(1). value() gives an empty string when a chip is missing, so the
    // comparison fails instead of crashing.
    QStringList texts {card->titleLabel()->text()};
    for (const QLabel *chip : card->findChildren<QLabel *>(QStringLiteral("pillText")))
        texts << chip->text();
    return texts;
}

// Selects the company workspace first, because the demo channel ids live there. It then waits
// until the channel is both selected and its history recorded as loaded; selection alone can
// become true before the messages are in. It returns whatever waitForState reports, and callers
// wrap it in QVERIFY.
bool openChannel(MainWindowHarness &harness, const QString &channelId)
{
    harness.chat().selectWorkspace(QLatin1String(DemoSeed::kCompanyId));
    harness.chat().selectChannel(channelId);
    // Both conditions are needed: tests that read rows right after this call would otherwise see a
    // list whose history has not arrived yet.
    return harness.waitForState([&](const ChatState &s) {
        return s.selectedChannelId == channelId && s.loadedChannelHistories.contains(channelId);
    });
}

// A message from Bruno that the server delivers live.
void incoming(MainWindowHarness &harness, const QString &channelId, const QString &id, QJsonObject payload)
{
    // Fills the payload the same way historyEntry does, but pushes it as a live chat_message frame
    // to every connected client instead of storing it as history. It returns at once; callers wait
    // on state or on the banner.
    payload.insert(QStringLiteral("id"), id);
    payload.insert(QStringLiteral("sender_name"), QStringLiteral("Bruno Costa"));
    payload.insert(QStringLiteral("sender_avatar"), QStringLiteral("🐻"));
    payload.insert(QStringLiteral("workspace_scope"), QLatin1String(DemoSeed::kCompanyId));
    if (!payload.contains(QStringLiteral("kind")))
        payload.insert(QStringLiteral("kind"), QStringLiteral("text"));
    harness.service.chat().sendToAll(
        testing::frame(QStringLiteral("chat_message"), payload, channelId, kBruno));
}

// QVERIFY inside a void helper records the failure and returns from the helper only, so the
// calling test goes on running after a failed wait or save. Pass keepBanner as true when the
// banner itself is what the picture shows.
void shoot(MainWindowHarness &harness, const char *name, bool keepBanner = false)
{
    // The sign-in's announcements (the group invite) would cover the top of every picture; the
    // cross-fade from the previous conversation and any scrolling end first.
    QVERIFY(harness.waitAtRest(keepBanner));
    // A non-empty path is how saveScreenshot reports that the picture was written.
    QVERIFY(!ScreenArtifacts::saveScreenshot(&harness.window(), QLatin1String(name)).isEmpty());
}

// Whether the message's row lies whole inside the list's viewport.
bool inView(ChannelMessageList *list, const QString &messageId)
{
    // rowOf gives -1 when the filter model does not hold the message, and that counts as not in
    // view.
    const int row = list->filtered()->rowOf(messageId);
    if (row < 0)
        return false;
    // The whole visual rect must lie inside the viewport, so a row clipped at the top or bottom
    // edge counts as out of view.
    const QRect shown = list->view()->visualRect(list->filtered()->index(row, 0));
    return list->view()->viewport()->rect().contains(shown);
}

// Minimal entity: only id, type and content are set and every other field keeps its default, so
// each test sets just the fields its case depends on.
MessageEntity message(const QString &id, MessageType type, const QString &content)
{
    MessageEntity m;
    m.id = id;
    m.type = type;
    m.content = content;
    return m;
}

} // namespace

// Each GUI test builds its own MainWindowHarness, which signs in against the chat fake with the
// demo data. The *_data slots feed the pure checks of matching, wording and timing.
class ConversationTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before every test. The 30 ms applies to the whole run; tests that need other
    // timings copy defaultTiming() and restore it with a qScopeGuard.
    void initTestCase()
    {
        // The banner's entrance and exit take a frame or two instead of 350 ms.
        InAppNotificationBanner::defaultTiming().animationMs = 30;
    }

    // How the rows play out: a whitespace-only query finds nothing rather than everything; "MUNDO"
    // finds "Olá Mundo", so case is ignored; "relatorio" finds f1 only through its attachment
    // name; "reunião" finds a1 through its transcript; "orçamento" finds a2 through the cached
    // lookup. Results always follow list order.
    void searchMatching_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("blanks") << "   " << QStringList {};
        QTest::newRow("case") << "MUNDO" << QStringList {"t1"};
        QTest::newRow("attachment name") << "relatorio" << QStringList {"f1"};
        QTest::newRow("transcript") << "reunião" << QStringList {"a1"};
        QTest::newRow("memory-cached transcript") << "orçamento" << QStringList {"a2"};
        // With "o", a1 and a3 also match through their content "Mensagem de voz"; s1
        // ("call:missed") has no "o" and stays out.
        QTest::newRow("several, in list order") << "o" << QStringList {"t1", "f1", "a1", "a2", "a3"};
        QTest::newRow("nothing") << "zzz" << QStringList {};
    }

    void searchMatching()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, expected);
        // The file's content "Arquivo" does not contain "relatorio", so the attachment-name row
        // passes only if the name is searched too.
        MessageEntity file = message("f1", MessageType::file, "Arquivo");
        file.attachmentName = QStringLiteral("Relatorio.PDF");
        MessageEntity clip = message("a1", MessageType::audioPtt, "Mensagem de voz");
        clip.audioTranscript = QStringLiteral("Reunião amanhã cedo");
        MessageEntity cached = message("a2", MessageType::audioPtt, "Mensagem de voz (3s)");
        cached.attachmentUrl = QStringLiteral("http://127.0.0.1/uploads/ptt_9.m4a");
        // A URL of two blanks: the lookup below answers even for it, which lets the "orçamento"
        // row show whether a blank URL is looked up.
        MessageEntity blankUrl = message("a3", MessageType::audioPtt, "Mensagem de voz");
        blankUrl.attachmentUrl = QStringLiteral("  ");
        const MessageList list({message("t1", MessageType::text, "Olá Mundo"), file, clip, cached, blankUrl,
                                message("s1", MessageType::system, "call:missed")});
        // Answers only for the ptt_9.m4a URL and for blank URLs; every other URL gets nullopt.
        // a3's blank URL would give a text containing "orçamento", yet that row expects only a2.
        // So a whitespace-only attachment URL must bring no cached transcript into matching.
        const CachedTranscriptLookup lookup = [](const QString &url) -> std::optional<QString> {
            if (url.endsWith(QLatin1String("ptt_9.m4a")))
                return QStringLiteral("O orçamento foi aprovado");
            if (url.trimmed().isEmpty())
                return QStringLiteral("orçamento de um endereço vazio");
            return std::nullopt;
        };
        QCOMPARE(searchMatches(list, query, lookup), expected);
    }

    // Index and count go in, the index kept after the match count changes comes out. The index
    // stays when it is still in range (2 of 5 stays 2), moves to the last match when the count
    // shrank (2 with 2 gives 1), and is 0, not -1, when nothing is left.
    void matchIndexSettles_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("settled");
        QTest::newRow("third of five stays") << 2 << 5 << 2;
        QTest::newRow("two left: the last") << 2 << 2 << 1;
        QTest::newRow("none left") << 3 << 0 << 0;
    }

    void matchIndexSettles()
    {
        QFETCH(int, index);
        QFETCH(int, count);
        QFETCH(int, settled);
        QCOMPARE(settledMatchIndex(index, count), settled);
    }

    // Names are wrapped in U+2068 and U+2069, the Unicode first-strong-isolate and pop-isolate
    // marks, so a right-to-left name cannot reorder the sentence around it. An empty name falls
    // back to a plain noun with no isolates. A text-type channel reads as "grupo" here, not
    // "canal".
    void chatEmptyTexts_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("unnamed DM") << int(ChannelType::directMessage) << ""
                                    << "Início da conversa com contato";
        QTest::newRow("named DM") << int(ChannelType::directMessage) << "Bruno"
                                  << "Início da conversa com \u2068Bruno\u2069";
        QTest::newRow("unnamed group") << int(ChannelType::text) << ""
                                       << "Início do grupo grupo";
        QTest::newRow("named channel") << int(ChannelType::text) << "geral"
                                       << "Início do grupo \u2068geral\u2069";
    }

    // The type travels through the data table as an int and is cast back, which QTest can carry
    // without ChannelType being registered as a metatype.
    void chatEmptyTexts()
    {
        QFETCH(int, type);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        ChannelEntity channel;
        channel.id = QStringLiteral("c");
        channel.type = ChannelType(type);
        channel.name = name;
        QCOMPARE(ChannelTabbedBody::chatEmptyText(channel), expected);
    }

    // One test walks the engenharia conversation through its tabs. It runs in order: where each
    // kind of message is listed, composer and scroll across tab switches, a search hit that is a
    // system message, a switch to another channel, then a return after the vault.
    void tabsListTheirMessagesAndKeepTheirScroll()
    {
        MainWindowHarness harness;
        seedEveryKind(harness);
        QVERIFY(harness.start());
        QVERIFY(openChannel(harness, DemoSeed::engenhariaId()));
        ChannelTabbedBody *view = body(harness);
        QVERIFY(view);
        // list(0) can be null, or still on another page, right after opening; the membership
        // checks below need the messages page.
        QVERIFY(QTest::qWaitFor(
            [&] { return view->list(0) && view->list(0)->page() == ChannelMessageList::Page::messages; }));

        struct Case
        {
            const char *id;
            bool chat, history, attachments;
        };
        // Expected membership per tab: the call log on Histórico only; the file and the image on
        // Chat and Anexos; texts, nudges and minutes on Chat only.
        const Case cases[] = {
            {"k-text-0", true, false, false}, {"k-call", false, true, false},
            {"k-file", true, false, true},    {"k-image", true, false, true},
            {"k-nudge", true, false, false},  {"k-minutes", true, false, false},
        };
        for (const Case &c : cases) {
            const QString id = QLatin1String(c.id);
            // rowOf of zero or more means the filtered model of that tab holds the message.
            QCOMPARE(view->list(ChannelTabbedBody::Chat)->filtered()->rowOf(id) >= 0, c.chat);
            QCOMPARE(view->list(ChannelTabbedBody::History)->filtered()->rowOf(id) >= 0, c.history);
            QCOMPARE(view->list(ChannelTabbedBody::Attachments)->filtered()->rowOf(id) >= 0, c.attachments);
        }
        shoot(harness, "conversation_chat");
        ScreenChecks::verifyDesign(view);

        // The composer lives on Chat only; each list keeps its scroll across tab switches.
        QVERIFY(view->composer());
        MessageListView *chatView = view->list(ChannelTabbedBody::Chat)->view();
        QScrollBar *chatScroll = chatView->verticalScrollBar();
        // Waits until the content overflows. With a maximum of 0, setValue(maximum / 3) would be 0
        // and the kept-scroll check would pass without proving anything.
        QVERIFY(QTest::qWaitFor([&] { return chatScroll->maximum() > 0; }));
        // refineAll runs before the scroll value is set and read, so keptRow is taken from the
        // layout the view then keeps.
        chatView->refineAll();
        chatScroll->setValue(chatScroll->maximum() / 3);
        // The check records the row under the scroll position rather than the raw pixel value.
        const int keptRow = chatView->rowAt(chatView->scrollValue());
        // Leaving Chat removes the composer, so composer() returns null on Histórico and Anexos
        // and a view again on return to Chat.
        QTest::mouseClick(view->tabButton(ChannelTabbedBody::History), Qt::LeftButton);
        QCOMPARE(view->selectedTab(), int(ChannelTabbedBody::History));
        QVERIFY(!view->composer());
        QVERIFY(view->list(ChannelTabbedBody::History)->isVisible());
        shoot(harness, "conversation_history");
        QTest::mouseClick(view->tabButton(ChannelTabbedBody::Attachments), Qt::LeftButton);
        QVERIFY(!view->composer());
        QTest::mouseClick(view->tabButton(ChannelTabbedBody::Chat), Qt::LeftButton);
        QVERIFY(view->composer());
        // Back on Chat, the same row sits at the top: each tab's list keeps its own scroll while
        // hidden.
        QCOMPARE(chatView->rowAt(chatView->scrollValue()), keptRow);

        // A search match that is a system message is highlighted in Histórico only; Chat stays selected.
        QTest::mouseClick(view->searchToggle(), Qt::LeftButton);
        QVERIFY(harness.state().isSearchOpen);
        QVERIFY(view->searchBar());
        // Set at once: typing it would step through the texts that hold its first letters.
        const int chatRow = chatView->rowAt(chatView->scrollValue());
        // Setting the query in one step avoids the intermediate matches that typing letter by
        // letter would step through and scroll to.
        harness.chat().setSearchQuery(QStringLiteral("call:missed"));
        QCOMPARE(view->searchBar()->field()->text(), QStringLiteral("call:missed"));
        // The body's highlight names k-call, yet Chat stays selected and its scroll row is
        // unchanged. The system message is shown highlighted only in the Histórico list, which is
        // not visible.
        QCOMPARE(view->highlightedMessageId(), std::optional<QString>("k-call"));
        QCOMPARE(view->selectedTab(), int(ChannelTabbedBody::Chat));
        QCOMPARE(view->list(ChannelTabbedBody::History)->highlightedMessageId(),
                 std::optional<QString>("k-call"));
        QCOMPARE(chatView->rowAt(chatView->scrollValue()), chatRow);

        // Another conversation: back to Chat, no highlight, its lists as if new (no highlight left
        // from the old one, the Chat tab's empty text for the new name, at the end).
        QTest::mouseClick(view->tabButton(ChannelTabbedBody::Attachments), Qt::LeftButton);
        harness.chat().closeSearch();
        QVERIFY(!view->searchBar());
        QVERIFY(openChannel(harness, DemoSeed::geralId()));
        QCOMPARE(view->selectedTab(), int(ChannelTabbedBody::Chat));
        QCOMPARE(view->highlightedMessageId(), std::nullopt);
        QVERIFY(view->composer());
        // Lists 0, 1 and 2 are Chat, Histórico and Anexos; none may carry the old conversation's
        // highlight.
        for (int tab = 0; tab < 3; ++tab)
            QCOMPARE(view->list(tab)->highlightedMessageId(), std::nullopt);
        // The empty-text label is found by object name and must already read the new channel's
        // name, not engenharia's.
        auto *emptyText = view->list(ChannelTabbedBody::Chat)->findChild<QLabel *>("timelineEmptyText");
        QVERIFY(emptyText);
        QCOMPARE(emptyText->text(), ChannelTabbedBody::chatEmptyText(harness.state().currentChannel()));

        // The same conversation again after the vault starts at its end, not where it was left.
        QVERIFY(openChannel(harness, DemoSeed::engenhariaId()));
        QScrollBar *scroll = view->list(ChannelTabbedBody::Chat)->view()->verticalScrollBar();
        QVERIFY(QTest::qWaitFor([&] { return scroll->maximum() > 0; }));
        // Leaves engenharia scrolled a third of the way down before going to the vault, so
        // reaching the bottom afterwards shows the position was reset, not kept.
        scroll->setValue(scroll->maximum() / 3);
        harness.chat().openSelfVault();
        QVERIFY(openChannel(harness, DemoSeed::engenhariaId()));
        QVERIFY(QTest::qWaitFor([&] { return view->list(ChannelTabbedBody::Chat)->view()->isAtBottom(); }));
    }

    // Files dropped on the conversation's list on Chat go to the composer, answered as a copy; on the
    // other tabs, which have no composer, nothing is taken and the user is told where to drop them.
    void filesDroppedOnTheList_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<bool>("sent");
        QTest::newRow("Chat") << int(ChannelTabbedBody::Chat) << true;
        QTest::newRow("Histórico") << int(ChannelTabbedBody::History) << false;
        QTest::newRow("Anexos") << int(ChannelTabbedBody::Attachments) << false;
    }
    // One harness per row. The file lives in a QTemporaryDir and is removed when the test ends.
    void filesDroppedOnTheList()
    {
        QFETCH(int, tab);
        QFETCH(bool, sent);
        MainWindowHarness harness;
        QVERIFY(harness.start());
        QVERIFY(openChannel(harness, DemoSeed::engenhariaId()));
        ChannelTabbedBody *view = body(harness);
        QVERIFY(view);
        QTest::mouseClick(view->tabButton(tab), Qt::LeftButton);
        QCOMPARE(view->selectedTab(), tab);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("relatorio.pdf"));
        QFile file(path);
        // A few bytes are written so the dropped file is not empty; write is only reached when
        // open succeeded.
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("%PDF-1.4") > 0);
        file.close();

        QWidget *list = view->list(tab)->view()->viewport();
        // The drag offers Copy and Move with Shift held; the Chat row still expects CopyAction, so
        // the modifier does not turn the drop into a move.
        testsupport::ForeignDrag drag(testsupport::ForeignDrag::localFiles({path}),
                                      Qt::CopyAction | Qt::MoveAction, Qt::ShiftModifier);
        const testsupport::ForeignDrag::Answer answer
            = drag.drop(list->window(), testsupport::inWindow(list));
        // The drop point lies on the list's viewport, yet the answering widget is the
        // ChannelTabbedBody on every tab, so the body decides.
        QCOMPARE(answer.target, QPointer<QWidget>(view));
        QCOMPARE(answer.accepted, sent);
        QCOMPARE(answer.action, sent ? Qt::CopyAction : Qt::IgnoreAction);
        if (sent) {
            // Sending a file goes through an upload, hence the 20 s limit. The message must be the
            // user's own (isMine) and carry the dropped file's name.
            QVERIFY(harness.waitForState(
                [](const ChatState &state) {
                    const MessageList messages = state.currentMessages();
                    return std::any_of(messages.cbegin(), messages.cend(), [](const MessageEntity &message) {
                        return message.attachmentName == QStringLiteral("relatorio.pdf") && message.isMine;
                    });
                },
                20000));
        } else {
            // The snackbar shown now must point the user to the Chat tab.
            const auto &notice = tulvane::TulvaneOverlay::of(list->window()).snackbars()->current();
            QVERIFY(notice);
            QCOMPARE(notice->text,
                     QStringLiteral("Para enviar arquivos, abra a aba Chat e arraste-os para lá."));
            // flush comes before the negative check, so an absent attachment is not read before
            // pending work could have added it.
            QVERIFY(harness.flush());
            const MessageList messages = harness.state().currentMessages();
            QVERIFY(std::none_of(messages.cbegin(), messages.cend(), [](const MessageEntity &message) {
                return message.attachmentName == QStringLiteral("relatorio.pdf");
            }));
        }
    }

    // Three ways of leaving geral's composer: 0 switches to Histórico, 1 opens the vault, 2
    // selects the personal workspace.
    void draftsOutliveTheComposer_data()
    {
        QTest::addColumn<int>("away");
        QTest::newRow("Histórico and back") << 0;
        QTest::newRow("the vault and back") << 1;
        QTest::newRow("the personal workspace and back") << 2;
    }
    // The composer goes with the Chat tab and with the conversation view: what was written in
    // #engenharia and in #geral waits for them, wherever the user went meanwhile.
    void draftsOutliveTheComposer()
    {
        QFETCH(int, away);
        MainWindowHarness harness;
        QVERIFY(harness.start());
        // The id is passed as a literal rather than through DemoSeed.
        const QString geral = QStringLiteral("chan-geral");
        // The field is looked up afresh on every call, because the composer disappears and is
        // rebuilt; a pointer kept across the trip would not survive. It returns null whenever no
        // composer is shown.
        const auto field = [&harness]() -> tulvane::TulvaneMessageEdit * {
            ChatInputBar *composer = body(harness)->composer();
            return composer ? composer->textInput()->field() : nullptr;
        };
        QVERIFY(openChannel(harness, DemoSeed::engenhariaId()));
        QVERIFY(field());
        field()->setPlainText(QStringLiteral("para a engenharia"));
        QVERIFY(openChannel(harness, geral));
        field()->setPlainText(QStringLiteral("para o geral"));

        ChatCubit &chat = harness.chat();
        if (away == 0) {
            QTest::mouseClick(body(harness)->tabButton(ChannelTabbedBody::History), Qt::LeftButton);
            // Waiting until the field is gone proves the composer was really destroyed, so the
            // restored text below must come from a kept draft, not from a widget that stayed
            // alive.
            QVERIFY(QTest::qWaitFor([&] { return !field(); }));
            QTest::mouseClick(body(harness)->tabButton(ChannelTabbedBody::Chat), Qt::LeftButton);
        } else {
            if (away == 1)
                chat.openSelfVault();
            else
                chat.selectWorkspace(ChatState::kPersonalWorkspaceId);
            QVERIFY(QTest::qWaitFor([&] { return !field(); }));
            // Returning from the vault or from the personal workspace needs the company workspace
            // back before geral can be selected.
            chat.selectWorkspace(QLatin1String(DemoSeed::kCompanyId));
            chat.selectChannel(geral);
        }
        QVERIFY(QTest::qWaitFor([&] { return field(); }));
        // Geral's draft comes back first; engenharia's is then checked without any wait, so drafts
        // are kept per channel and shown as soon as the channel is selected.
        QCOMPARE(field()->toPlainText(), QStringLiteral("para o geral"));
        chat.selectChannel(DemoSeed::engenhariaId());
        QCOMPARE(field()->toPlainText(), QStringLiteral("para a engenharia"));
    }

    void searchStepsThroughMatches()
    {
        MainWindowHarness harness;
        seedEveryKind(harness);
        QVERIFY(harness.start());
        QVERIFY(openChannel(harness, DemoSeed::engenhariaId()));
        ChannelTabbedBody *view = body(harness);
        ZorpMainView *main = mainView(harness);

        // Ctrl+F through the main view opens it with the field focused.
        QTest::keyClick(main, Qt::Key_F, Qt::ControlModifier);
        QVERIFY(harness.state().isSearchOpen);
        ChatSearchBar *bar = view->searchBar();
        QVERIFY(bar);
        QVERIFY(QTest::qWaitFor([&] { return bar->field()->hasFocus(); }));
        QVERIFY(!bar->counter()->isVisible());

        // "mero 1" is in "número 1" and 10 to 19: eleven matches.
        QTest::keyClicks(bar->field(), "mero 1");
        QCOMPARE(harness.state().searchQuery, QStringLiteral("mero 1"));
        // Eleven matches, as counted at the seeding: "número 1" plus "número 10" to "número 19".
        QCOMPARE(bar->matches().size(), 11);
        QCOMPARE(bar->counter()->text(), QStringLiteral("1 de 11"));
        // Shift+Return steps backwards and wraps from the first match to the last (1 to 11);
        // Return wraps forward from 11 to 1. Two more presses reach 3.
        QTest::keyClick(bar->field(), Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(bar->counter()->text(), QStringLiteral("11 de 11"));
        QTest::keyClick(bar->field(), Qt::Key_Return);
        QCOMPARE(bar->counter()->text(), QStringLiteral("1 de 11"));
        QTest::keyClick(bar->field(), Qt::Key_Return);
        QTest::keyClick(bar->field(), Qt::Key_Return);
        QCOMPARE(bar->counter()->text(), QStringLiteral("3 de 11"));
        // The counter is 1-based and matches() 0-based, so "3 de 11" highlights matches().at(2).
        QCOMPARE(view->highlightedMessageId(), bar->matches().at(2));
        // The picture shows the match it counts, scrolled into view.
        ChannelMessageList *chat = view->list(ChannelTabbedBody::Chat);
        // Waits until the third match is fully scrolled into view before the picture, and checks
        // again afterwards, because shoot waits for any scrolling to end.
        QVERIFY(QTest::qWaitFor([&] { return inView(chat, bar->matches().at(2)); }));
        shoot(harness, "conversation_search");
        QVERIFY(inView(chat, bar->matches().at(2)));
        ScreenChecks::verifyDesign(view);

        // A new message that does not match keeps the third; fewer matches fall back to the last.
        incoming(harness, DemoSeed::engenhariaId(), "k-live", {{"content", "Sem relação"}});
        QVERIFY(harness.waitForState(
            [](const ChatState &s) { return s.currentMessages().last().id == "k-live"; }));
        QCOMPARE(bar->counter()->text(), QStringLiteral("3 de 11"));
        // "q": the file's and the image's names only.
        bar->field()->selectAll();
        QTest::keyClicks(bar->field(), "q");
        QCOMPARE(bar->matches(), (QStringList {"k-file", "k-image"}));
        QCOMPARE(bar->counter()->text(), QStringLiteral("2 de 2"));

        // Nothing matches: "Sem resultados", arrows disabled, Enter does nothing.
        bar->field()->selectAll();
        // With no match, both arrows are disabled and Return leaves whatever highlight there was.
        QTest::keyClicks(bar->field(), "nada disso");
        QCOMPARE(bar->counter()->text(), QStringLiteral("Sem resultados"));
        QVERIFY(!bar->previousButton()->isEnabled());
        QVERIFY(!bar->nextButton()->isEnabled());
        const std::optional<QString> before = view->highlightedMessageId();
        QTest::keyClick(bar->field(), Qt::Key_Return);
        QCOMPARE(view->highlightedMessageId(), before);

        // Blanks: no counter, but the clear button.
        bar->field()->selectAll();
        // isVisibleTo(bar) tests visibility relative to the bar, independent of whether the bar
        // itself is shown. A blanks-only query hides the counter but keeps the clear button, and
        // clearing empties the query in the state.
        QTest::keyClicks(bar->field(), "   ");
        QVERIFY(!bar->counter()->isVisibleTo(bar));
        QVERIFY(bar->clearButton()->isVisibleTo(bar));
        QTest::mouseClick(bar->clearButton(), Qt::LeftButton);
        QCOMPARE(harness.state().searchQuery, QString());

        // Escape through the main view closes; reopening starts empty.
        QTest::keyClicks(bar->field(), "deploy");
        // Escape in the field closes the search and its bar is removed; reopening starts with an
        // empty field and no matches.
        QTest::keyClick(bar->field(), Qt::Key_Escape);
        QVERIFY(!harness.state().isSearchOpen);
        QVERIFY(!view->searchBar());
        QTest::mouseClick(view->searchToggle(), Qt::LeftButton);
        QVERIFY(view->searchBar());
        QCOMPARE(view->searchBar()->field()->text(), QString());
        QVERIFY(view->searchBar()->matches().isEmpty());
    }

    // The second line chosen by kind: voice shows its duration in seconds, and 0s when none is
    // set; a file shows its isolated name, or a fallback without one; an image a fixed text; a
    // text its content; a missed-call system message a readable phrase. The content "x" is ignored
    // for every non-text kind.
    void bannerSecondLine_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("content");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("voice 12 s") << int(MessageType::audioPtt) << "x" << 12 << ""
                                    << "🎤 Mensagem de voz (12s)";
        QTest::newRow("voice without duration") << int(MessageType::audioPtt) << "x" << -1 << ""
                                                << "🎤 Mensagem de voz (0s)";
        QTest::newRow("file without name") << int(MessageType::file) << "x" << -1 << ""
                                           << "📎 Arquivo: anexo";
        QTest::newRow("file") << int(MessageType::file) << "x" << -1 << "a.pdf"
                              << "📎 Arquivo: \u2068a.pdf\u2069";
        QTest::newRow("image") << int(MessageType::image) << "x" << -1 << ""
                               << "📷 Foto enviada";
        QTest::newRow("text") << int(MessageType::text) << "Oi!" << -1 << ""
                              << "Oi!";
        QTest::newRow("missed call") << int(MessageType::system) << "call:missed" << -1 << ""
                                     << "Chamada perdida";
    }

    // A seconds value of -1 leaves audioDuration unset and an empty name leaves attachmentName
    // unset, so the rows cover the missing-value cases.
    void bannerSecondLine()
    {
        QFETCH(int, type);
        QFETCH(QString, content);
        QFETCH(int, seconds);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        MessageEntity m = message("m", MessageType(type), content);
        if (seconds >= 0)
            m.audioDuration = std::chrono::seconds(seconds);
        if (!name.isEmpty())
            m.attachmentName = name;
        QCOMPARE(InAppNotificationBanner::secondLine(m), expected);
    }

    // Diego's message, which Elisa answered and Ana was answering, is deleted for everyone while Ana
    // searches for it: on Ana's window its row, Elisa's quote of it, Ana's reply bar and what her reply
    // sends, the search and the banner say it was deleted, and the search keeps the keyboard; Elisa's
    // and Diego's quotes too.
    void deletedMessageReadsDeletedOnEveryScreen()
    {
        // The banner stays until the deletion has come, however slow the machine.
        const InAppNotificationBanner::Timing kept = InAppNotificationBanner::defaultTiming();
        // Ten minutes keeps the banner up through the deletion; the scope guard restores the old
        // timing even when a QVERIFY leaves the test early.
        InAppNotificationBanner::defaultTiming().visibleMs = 600'000;
        const auto restore = qScopeGuard([kept] { InAppNotificationBanner::defaultTiming() = kept; });
        MainWindowHarness harness;
        QVERIFY(harness.start());
        QVERIFY(openChannel(harness, DemoSeed::geralId()));
        const QString geral = DemoSeed::geralId();
        // Two more signed-in clients on the same fake chat and account servers, so the deletion is
        // seen from the sender's side, a replier's side and the main window's.
        testing::DemoClient diego(harness.service.chat().baseUrl(), harness.service.account().baseUrl());
        testing::DemoClient elisa(harness.service.chat().baseUrl(), harness.service.account().baseUrl());
        QVERIFY(diego.signIn(QStringLiteral("diego@vesk.local")));
        QVERIFY(elisa.signIn(QStringLiteral("elisa@vesk.local")));
        // Finds a message by id in geral within any client's state; nullopt if that client does
        // not hold it.
        const auto held
            = [&geral](const ChatState &state, const QString &id) -> std::optional<MessageEntity> {
            for (const MessageEntity &message : state.messagesByChannel.value(geral)) {
                if (message.id == id)
                    return message;
            }
            return std::nullopt;
        };
        const auto heldByAll = [&](const QString &id) {
            return held(harness.state(), id) && held(diego.state(), id) && held(elisa.state(), id);
        };

        diego.cubit.selectChannel(geral);
        diego.cubit.sendMessage(QStringLiteral("ORIGINAL: a senha do wifi é batata123"));
        // The id is read from the sender's own list right after sendMessage, so the local copy is
        // taken to be appended at once.
        const QString originalId = diego.state().messagesByChannel.value(geral).last().id;
        // The reply is written only once all three clients hold the original, so setReplyingTo
        // finds the original in the replier's state.
        QVERIFY(QTest::qWaitFor([&] { return heldByAll(originalId); }));
        elisa.cubit.selectChannel(geral);
        elisa.cubit.setReplyingTo(held(elisa.state(), originalId));
        elisa.cubit.sendMessage(QStringLiteral("Qual rede?"));
        const QString replyId = elisa.state().messagesByChannel.value(geral).last().id;
        QVERIFY(QTest::qWaitFor([&] { return heldByAll(replyId); }));
        harness.chat().setReplyingTo(held(harness.state(), originalId));
        ComposerReplyBanner *replyBar = mainView(harness)->findChild<ChatInputBar *>()->replyBanner();
        QVERIFY(QTest::qWaitFor([&] { return replyBar->isVisible(); }));
        QVERIFY(replyBar->previewText().contains(QLatin1String("batata123")));
        QTest::keyClick(mainView(harness), Qt::Key_F, Qt::ControlModifier);
        ChatSearchBar *bar = body(harness)->searchBar();
        QVERIFY(bar);
        QVERIFY(QTest::qWaitFor([&] { return bar->field()->hasFocus(); }));
        QTest::keyClicks(bar->field(), "batata");
        // "1 de 1": only the original's text contains the search term.
        QCOMPARE(bar->counter()->text(), QStringLiteral("1 de 1"));

        diego.cubit.deleteMessageForEveryone(originalId);
        // The arrow dereferences are reached only after heldByAll proved each client holds the
        // original.
        QVERIFY(QTest::qWaitFor([&] {
            return held(harness.state(), originalId)->isDeletedForEveryone
                && held(elisa.state(), originalId)->isDeletedForEveryone
                && held(diego.state(), originalId)->isDeletedForEveryone;
        }));
        // Where something still reads as the original, or the keyboard went elsewhere.
        QStringList wrong;
        for (const testing::DemoClient *other : {&diego, &elisa}) {
            // Each other client's copy of the reply must be marked as replying to a deleted
            // message and keep no quoted content.
            if (!held(other->state(), replyId)->isReplyToDeleted
                || held(other->state(), replyId)->replyToContent)
                wrong << other->signedIn->email + QStringLiteral(": Elisa's quote");
        }
        // The open search re-runs on the deletion: no results, and focus stays in the field.
        if (bar->counter()->text() != QLatin1String("Sem resultados"))
            wrong << QStringLiteral("search: ") + bar->counter()->text();
        if (!bar->field()->hasFocus())
            wrong << QStringLiteral("the search lost the keyboard");
        // What Ana's list draws: the placeholder, and Elisa's quote saying the original was deleted.
        QTest::keyClick(bar->field(), Qt::Key_Escape);
        ChannelMessageList *chat = body(harness)->list(ChannelTabbedBody::Chat);
        QVERIFY(QTest::qWaitFor([&] { return inView(chat, replyId); }));
        const int originalRow = chat->filtered()->rowOf(originalId);
        // The original's row must be laid out as a deleted row.
        if (chat->view()->layoutFor(originalRow).kind != RowLayout::Kind::deleted)
            wrong << QStringLiteral("the original's row");
        // What assistive tools read out as the row's text.
        if (chat->filtered()->index(originalRow, 0).data().toString() != QLatin1String("Mensagem apagada"))
            wrong << QStringLiteral("the original's row read out");
        const RowLayout &reply = chat->view()->layoutFor(chat->filtered()->rowOf(replyId));
        // The reply keeps the quoted sender's name but shows the placeholder as its quote, in
        // italics.
        if (reply.quoteSender != QLatin1String("Diego Martins") || reply.quoteLines.isEmpty()
            || reply.quoteLines.layout->text() != QLatin1String("Mensagem apagada"))
            wrong << QStringLiteral("Elisa's quote in the list");
        else if (!reply.quoteLines.layout->font().italic())
            wrong << QStringLiteral("Elisa's quote in upright letters");
        // Scans the text and the quote lines of every row for the secret word; empty blocks are
        // skipped.
        for (int row = 0; row < chat->filtered()->rowCount(); ++row) {
            const RowLayout &layout = chat->view()->layoutFor(row);
            for (const TextBlock *block : {&layout.text, &layout.quoteLines}) {
                if (!block->isEmpty() && block->layout->text().contains(QLatin1String("batata")))
                    wrong << QStringLiteral("row %1").arg(row);
            }
        }
        // The reply being written says so too, and what it sends quotes no word of it.
        if (replyBar->previewText() != QLatin1String("Mensagem apagada"))
            wrong << QStringLiteral("reply bar: ") + replyBar->previewText();
        else if (!replyBar->previewLabel()->font().italic())
            wrong << QStringLiteral("reply bar in upright letters");
        shoot(harness, "conversation_deleted_quote");
        // The main window's own reply is sent with the reply bar still set. flush comes before
        // reading the server's last chat_message.
        harness.chat().sendMessage(QStringLiteral("Também quero saber"));
        QVERIFY(harness.flush());
        const QJsonObject sent = harness.service.chat().receivedOfType(QStringLiteral("chat_message")).last();
        // The sent frame must quote the placeholder, and no part of its JSON may hold the secret
        // word.
        if (sent.value("payload").toObject().value("reply_to_content") != QLatin1String("Mensagem apagada"))
            wrong << QStringLiteral("the sent quote");
        if (QJsonDocument(sent).toJson().contains("batata"))
            wrong << QStringLiteral("the sent reply's words");

        // A message announced in the banner and then deleted: the banner says it was deleted.
        QVERIFY(openChannel(harness, DemoSeed::engenhariaId()));
        harness.chat().dismissNotification();
        InAppNotificationBanner *card = banner(harness);
        diego.cubit.sendMessage(QStringLiteral("segredo-zzz-42: salario de todos"));
        // Read from the sender's geral list, which is still its selected channel.
        const QString secondId = diego.state().messagesByChannel.value(geral).last().id;
        QVERIFY(QTest::qWaitFor([&] { return card->isCardShown(); }));
        // The banner's line exposes the full message as its accessible name; after the deletion
        // both that name and the shown text must drop it, and the line turns italic.
        QCOMPARE(card->lineLabel()->accessibleName(), QStringLiteral("segredo-zzz-42: salario de todos"));
        diego.cubit.deleteMessageForEveryone(secondId);
        QVERIFY(QTest::qWaitFor([&] { return held(harness.state(), secondId)->isDeletedForEveryone; }));
        if (card->lineLabel()->accessibleName() != QLatin1String("Mensagem apagada")
            || card->lineLabel()->text().contains(QLatin1String("segredo")))
            wrong << QStringLiteral("banner: ") + card->lineLabel()->text();
        else if (!card->lineLabel()->font().italic())
            wrong << QStringLiteral("banner in upright letters");
        // keepBanner is true so the picture is taken with the banner still showing.
        shoot(harness, "conversation_deleted_banner", true);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
    }

    void bannerAnnouncesAndOpens()
    {
        MainWindowHarness harness;
        QVERIFY(harness.start());
        QVERIFY(openChannel(harness, DemoSeed::engenhariaId()));
        InAppNotificationBanner *card = banner(harness);
        QVERIFY(card);
        // The sign-in's own announcements first go away.
        harness.chat().dismissNotification();
        QVERIFY(!card->isCardShown());

        // A state change without a new announcement shows nothing.
        harness.chat().openSearch();
        harness.chat().closeSearch();
        QVERIFY(!card->isCardShown());

        // The message goes to geral while engenharia is open. The sender's name and "geral" are
        // isolated in the labels; the line keeps the text as sent.
        incoming(harness, DemoSeed::geralId(), "b-1", {{"content", "Alguém viu o e-mail do cliente?"}});
        QVERIFY(QTest::qWaitFor([&] { return card->isCardShown(); }));
        QCOMPARE(card->senderLabel()->text(), QStringLiteral("\u2068Bruno Costa\u2069"));
        QCOMPARE(card->placeLabel()->accessibleName(), QStringLiteral("em \u2068geral\u2069"));
        QCOMPARE(card->lineLabel()->accessibleName(), QStringLiteral("Alguém viu o e-mail do cliente?"));
        // Waits for the card to settle at top 8 inside the banner, which the test takes as the
        // entrance being over, before the picture.
        QVERIFY(QTest::qWaitFor([&] { return card->card()->geometry().top() == 8; }));
        shoot(harness, "conversation_banner", true);
        ScreenChecks::verifyDesign(card);

        // A second announcement re-enters and counts its 5 s from itself.
        QVERIFY(QTest::qWaitFor([&] { return card->hideRemainingMs() < 3500; }));
        const int trigger = harness.state().notificationTriggerCount;
        incoming(harness, DemoSeed::geralId(), "b-2",
                 {{"kind", "image"}, {"content", "foto.png"}, {"attachment_url", "/uploads/foto.png"}});
        QVERIFY(
            harness.waitForState([&](const ChatState &s) { return s.notificationTriggerCount > trigger; }));
        QVERIFY(card->hideRemainingMs() > 3500);
        QCOMPARE(card->lineLabel()->accessibleName(), QStringLiteral("📷 Foto enviada"));

        // A tap dismisses and opens the conversation.
        QTest::mouseClick(card, Qt::LeftButton, {}, card->card()->geometry().center());
        QVERIFY(harness.waitForState(
            [](const ChatState &s) { return s.selectedChannelId == DemoSeed::geralId(); }));
        // The tap opens geral, clears the pending notification from the state and hides the card.
        QVERIFY(!harness.state().incomingNotificationMessage);
        QVERIFY(!card->isCardShown());

        // The close button only hides.
        incoming(harness, DemoSeed::engenhariaId(), "b-3", {{"content", "Deploy feito"}});
        QVERIFY(QTest::qWaitFor([&] { return card->isCardShown(); }));
        QTest::mouseClick(card->closeButton(), Qt::LeftButton);
        QVERIFY(harness.waitForState([](const ChatState &s) { return !s.incomingNotificationMessage; }));
        QCOMPARE(harness.state().selectedChannelId, DemoSeed::geralId());
    }

    void bannerTapSelectsTheWorkspaceFirstAndInvitesSelectNothing()
    {
        MainWindowHarness harness;
        QVERIFY(harness.start());
        // Ana is in her personal space; a message arrives in the company's channel.
        QVERIFY(harness.state().isCurrentWorkspacePersonal());
        InAppNotificationBanner *card = banner(harness);
        harness.chat().dismissNotification();
        QVERIFY(!card->isCardShown());
        incoming(harness, DemoSeed::geralId(), "w-1", {{"content", "Reunião às 15h"}});
        QVERIFY(QTest::qWaitFor([&] { return card->isCardShown(); }));
        card->open();
        QVERIFY(harness.waitForState([](const ChatState &s) {
            return s.selectedWorkspaceId == QLatin1String(DemoSeed::kCompanyId)
                && s.selectedChannelId == DemoSeed::geralId();
        }));

        // An invite carries no ids: "em Chat", and a tap selects nothing.
        harness.service.chat().sendToAll(testing::frame(
            QStringLiteral("group_invite"),
            QJsonObject {
                {"channel_id", "grp-novo"}, {"channel_name", "Trilha"}, {"inviter_name", "Carla Dias"}},
            QStringLiteral("grp-novo"), QStringLiteral("carla@vesk.local")));
        QVERIFY(QTest::qWaitFor([&] { return card->isCardShown(); }));
        QCOMPARE(card->placeLabel()->accessibleName(), QStringLiteral("em Chat"));
        card->open();
        QVERIFY(harness.waitForState([](const ChatState &s) { return !s.incomingNotificationMessage; }));
        QCOMPARE(harness.state().selectedChannelId, DemoSeed::geralId());

        // A banner made anew (the main view rebuilt) does not replay the last announcement.
        incoming(harness, DemoSeed::engenhariaId(), "w-2", {{"content", "Oi"}});
        QVERIFY(harness.waitForState(
            [](const ChatState &s) { return s.incomingNotificationMessage.has_value(); }));
        // Built on the same cubit while a notification is pending; the state change from
        // openSearch must not make it show that earlier notification.
        InAppNotificationBanner fresh(harness.chat());
        // Gives the banner a real size, so isCardShown() is not false merely because the widget
        // has none.
        fresh.resize(600, 80);
        harness.chat().openSearch();
        QVERIFY(!fresh.isCardShown());
    }

    void aCardArrivingDuringTheExitStaysItsTime_data()
    {
        QTest::addColumn<bool>("byCross");
        QTest::newRow("the card hides by itself") << false;
        QTest::newRow("the cross hides it") << true;
    }

    void aCardArrivingDuringTheExitStaysItsTime()
    {
        QFETCH(bool, byCross);
        // Slides slow enough for the next message to land inside the exit.
        const InAppNotificationBanner::Timing kept = InAppNotificationBanner::defaultTiming();
        // Slows the slides enough for the second message to arrive while the first card is still
        // leaving; the scope guard restores the timing on every exit.
        InAppNotificationBanner::defaultTiming() = {600, 1500};
        const auto restore = qScopeGuard([kept] { InAppNotificationBanner::defaultTiming() = kept; });
        MainWindowHarness harness;
        QVERIFY(harness.start());
        InAppNotificationBanner *card = banner(harness);
        // The banner's slide animation: Forward while the card enters, Backward while it leaves.
        auto *slide = card->findChild<QVariantAnimation *>();
        QVERIFY(slide);
        harness.chat().dismissNotification();
        QVERIFY(!card->isCardShown());

        incoming(harness, DemoSeed::geralId(), "e-1", {{"content", "Primeira"}});
        // Waits until the first card has fully entered before it is hidden, by the cross or by its
        // own timeout.
        QVERIFY(QTest::qWaitFor(
            [&] { return card->isCardShown() && slide->state() == QAbstractAnimation::Stopped; }));
        if (byCross)
            QTest::mouseClick(card->closeButton(), Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] {
            return slide->state() == QAbstractAnimation::Running
                && slide->direction() == QAbstractAnimation::Backward;
        }));
        const int trigger = harness.state().notificationTriggerCount;
        incoming(harness, DemoSeed::engenhariaId(), "e-2", {{"content", "Segunda"}});
        QVERIFY(
            harness.waitForState([&](const ChatState &s) { return s.notificationTriggerCount > trigger; }));
        // The message arriving mid-exit turns the same animation back to Forward instead of
        // letting the exit finish.
        QCOMPARE(slide->direction(), QAbstractAnimation::Forward);

        // Its entrance over, the new card is still there, counting its own time, and a tap opens it.
        QVERIFY(QTest::qWaitFor([&] { return slide->state() == QAbstractAnimation::Stopped; }));
        QVERIFY(card->isCardShown());
        QCOMPARE(card->lineLabel()->accessibleName(), QStringLiteral("Segunda"));
        // Once entered, the second card still has time left and the notification is still in the
        // state, so opening it selects engenharia, the channel of "Segunda".
        QVERIFY(card->hideRemainingMs() > 0);
        QVERIFY(harness.state().incomingNotificationMessage);
        card->open();
        QVERIFY(harness.waitForState(
            [](const ChatState &s) { return s.selectedChannelId == DemoSeed::engenhariaId(); }));
    }

    // Created: a new channel made here. Not created: whichever channel the workspace switch
    // selects first.
    void conversationsWithoutAHistoryRequestNeverSpin_data()
    {
        QTest::addColumn<bool>("created");
        QTest::newRow("a channel created here") << true;
        QTest::newRow("the first channel of a workspace switched to") << false;
    }

    void conversationsWithoutAHistoryRequestNeverSpin()
    {
        QFETCH(bool, created);
        MainWindowHarness harness;
        QVERIFY(harness.start());
        QVERIFY(harness.state().isCurrentWorkspacePersonal());
        harness.chat().selectWorkspace(QLatin1String(DemoSeed::kCompanyId));
        if (created)
            harness.chat().createChannel(QStringLiteral("Lançamentos"), ChannelType::text, {}, false,
                                         std::nullopt);
        // Nothing is on its way, so the conversation shows what it holds at once rather than a spinner
        // for good: a new channel its welcome card; the switch's channel (whichever the list names first)
        // its welcome card, or its messages when some arrived live.
        ChannelTabbedBody *view = body(harness);
        // Returns nothing when the Chat list does not exist yet, so the wait below treats a
        // missing list like a spinner.
        const auto page = [&] {
            ChannelMessageList *chat = view->list(ChannelTabbedBody::Chat);
            return chat ? chat->page() : ChannelMessageList::Page::nothing;
        };
        // A new channel must reach its welcome card. The switched-to channel may instead show
        // messages that arrived live, so any page but spinner and nothing passes for it.
        QVERIFY(QTest::qWaitFor([&] {
            return page() == ChannelMessageList::Page::welcome
                || (!created && page() != ChannelMessageList::Page::spinner
                    && page() != ChannelMessageList::Page::nothing);
        }));
        if (created)
            QVERIFY(view->list(ChannelTabbedBody::Chat)->findChild<ChannelWelcomeCard *>());
    }

    void welcomeCardFacts_data()
    {
        // The description column holds either the topic, when one is set, or a fixed text for the
        // channel's kind.
        QTest::addColumn<ChannelEntity>("channel");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QStringList>("facts");
        ChannelEntity dm;
        dm.id = QStringLiteral("dm_x");
        dm.name = QStringLiteral("Bruno");
        dm.type = ChannelType::directMessage;
        dm.isOnline = true;
        QTest::newRow("DM online")
            << dm << "Conversa com \u2068Bruno\u2069"
            << "Esta é uma conversa direta e privada com \u2068Bruno\u2069. Mensagens, áudios e anexos "
               "enviados aqui são confidenciais entre vocês."
            << QStringList {"Conversa Privada", "Online agora"};
        // With no members the chip still reads "1 membro".
        ChannelEntity group;
        group.id = QStringLiteral("grp-1");
        group.name = QStringLiteral("Trilha");
        QTest::newRow("group without members")
            << group << "Início do grupo #\u2068Trilha\u2069"
            << "Este é o início do grupo \u2068Trilha\u2069. Comece a conversa "
               "enviando uma mensagem, compartilhando arquivos ou "
               "iniciando uma chamada."
            << QStringList {"1 membro", "Grupo Privado"};
        // A topic replaces the stock description, two members read "2 membros", and clearing
        // isPrivate turns the chip into "Grupo Aberto".
        ChannelEntity topical = group;
        topical.topic = QStringLiteral("Corridas de domingo");
        topical.privacySettings.isPrivate = false;
        topical.members = {GroupMemberEntity {}, GroupMemberEntity {}};
        QTest::newRow("group with topic")
            << topical << "Início do grupo #\u2068Trilha\u2069"
            << "Corridas de domingo" << QStringList {"2 membros", "Grupo Aberto"};
        // grp-1 and chan-x keep the same default type, yet one reads as a group and this one as a
        // channel with a single "Canal Corporativo" chip; in these rows the split follows the id.
        ChannelEntity channel;
        channel.id = QStringLiteral("chan-x");
        channel.name = QStringLiteral("avisos");
        channel.topic = QString();
        channel.privacySettings.isPrivate = false;
        QTest::newRow("channel with empty topic")
            << channel << "Bem-vindo ao canal #\u2068avisos\u2069"
            << "Este é o início do canal #\u2068avisos\u2069. Use este espaço para "
               "alinhar ideias, discutir projetos e colaborar "
               "com a equipe."
            << QStringList {"Canal Corporativo"};
        // A voice room keeps the group title with "#" but takes its own huddle description.
        ChannelEntity room;
        room.id = QStringLiteral("voice-x");
        room.name = QStringLiteral("Sala");
        room.type = ChannelType::voiceHuddle;
        room.members = {GroupMemberEntity {}};
        QTest::newRow("voice room with members") << room << "Início do grupo #\u2068Sala\u2069"
                                                 << "Esta é uma sala de Huddle por voz. Entre a qualquer "
                                                    "momento para conversar com quem estiver conectado."
                                                 << QStringList {"1 membro", "Grupo Privado"};
    }

    void welcomeCardFacts()
    {
        QFETCH(ChannelEntity, channel);
        QFETCH(QString, title);
        QFETCH(QString, description);
        QFETCH(QStringList, facts);
        QCOMPARE(ChannelWelcomeCard::title(channel), title);
        QCOMPARE(ChannelWelcomeCard::description(channel), description);
        QCOMPARE(ChannelWelcomeCard::factTexts(channel), facts);
    }

    // While a conversation is greeted, what changes in it (a member removed, a contact renamed or
    // removed) shows on the card as on the top bar and in the sidebar: one count, one name.
    void welcomeCardFollowsTheConversation()
    {
        MainWindowHarness harness;
        QVERIFY(harness.start());
        ChannelTabbedBody *view = body(harness);
        ChannelTopBar *topBar = mainView(harness)->topBar();
        // Returns null unless the Chat list is on its welcome page, so the QTRY polls below wait
        // for the card rather than crash.
        const auto card = [&]() -> ChannelWelcomeCard * {
            ChannelMessageList *chat = view->list(ChannelTabbedBody::Chat);
            if (chat->page() != ChannelMessageList::Page::welcome)
                return nullptr;
            return chat->findChild<ChannelWelcomeCard *>();
        };
        // An empty string when the top bar has no model yet, so startsWith just fails while
        // polling.
        const auto topStatus = [&] { return topBar->model() ? topBar->model()->status.text : QString(); };

        // A member removed from a new group.
        harness.chat().selectWorkspace(QLatin1String(DemoSeed::kCompanyId));
        // Waits for the company's members before creating the group, so kBruno can be added; the
        // group counts the creator plus kBruno.
        QVERIFY(harness.waitForMembers(5));
        harness.chat().createChannel(QStringLiteral("leitura"), ChannelType::text, {kBruno}, false);
        QVERIFY(harness.waitForState([](const ChatState &s) {
            const auto channel = s.currentChannel();
            return channel && channel->name == QLatin1String("leitura") && channel->members.size() == 2;
        }));
        QTRY_VERIFY(card());
        QCOMPARE(welcomeTexts(card()).value(1), QStringLiteral("2 membros"));
        QVERIFY(topStatus().startsWith(QStringLiteral("2 membros")));
        const QString groupId = harness.state().selectedChannelId;
        harness.chat().removeGroupMember(groupId, kBruno);
        // The top bar and the card must each drop to "1 membro"; both are polled, since the
        // removal reaches them asynchronously.
        QTRY_VERIFY2(topStatus().startsWith(QStringLiteral("1 membro")), qPrintable(topStatus()));
        QTRY_COMPARE(welcomeTexts(card()).value(1), QStringLiteral("1 membro"));
        shoot(harness, "conversation_welcome_member_removed");

        // Carla nicknamed, removed and added again.
        harness.chat().selectWorkspace(ChatState::kPersonalWorkspaceId);
        // Waits until the personal workspace lists the contact, then copies that member entity out
        // of the state.
        QVERIFY(harness.waitForState([](const ChatState &s) {
            return std::any_of(s.members.cbegin(), s.members.cend(), [](const WorkspaceMemberEntity &m) {
                return m.email == QLatin1String("carla@vesk.local");
            });
        }));
        WorkspaceMemberEntity carla;
        for (const WorkspaceMemberEntity &member : harness.state().members) {
            if (member.email == QLatin1String("carla@vesk.local"))
                carla = member;
        }
        harness.chat().openDirectMessage(carla);
        QTRY_VERIFY(card());
        // The card's title isolates the name; the top bar title is compared without the isolate
        // marks.
        const QString own = QStringLiteral("Conversa com ") + tulvane::isolatedName(carla.name);
        QCOMPARE(welcomeTexts(card()).first(), own);
        harness.chat().renameContact(carla.email, QStringLiteral("Carlinha do Clube"));
        QTRY_COMPARE(welcomeTexts(card()).first(),
                     QStringLiteral("Conversa com \u2068Carlinha do Clube\u2069"));
        QCOMPARE(topBar->model()->title, QStringLiteral("Carlinha do Clube"));
        // The conversation that stays is hers, by her own name, never her address.
        harness.chat().removeContact(carla.email);
        // After the contact is removed, the conversation stays and falls back to her own name from
        // the member entity, never to her email.
        QTRY_COMPARE(topBar->model()->title, carla.name);
        QCOMPARE(welcomeTexts(card()).first(), own);
        // The composer that shows: one let go of with the workspace may still wait for its deletion.
        QVERIFY(view->composer());
        tulvane::TulvaneMessageEdit *field = view->composer()->textInput()->field();
        // The composer's hint names the contact, isolated, and ends with three dots.
        QCOMPARE(field->hint(),
                 QStringLiteral("Mensagem para ") + tulvane::isolatedName(carla.name)
                     + QStringLiteral("..."));
        AddContactOptions again;
        again.knownName = carla.name;
        again.knownAvatar = carla.avatar;
        again.notifyRequest = false;
        // waitTask blocks until the add completes; the outcome must be added, after which the
        // titles stay on her own name.
        QCOMPARE(fakes::waitTask(harness.chat().addPersonalContact(carla.email, again)),
                 std::optional(AddContactOutcome::added));
        QTRY_COMPARE(topBar->model()->title, carla.name);
        QTRY_COMPARE(welcomeTexts(card()).first(), own);
        shoot(harness, "conversation_welcome_contact_added_again");
    }

    void welcomeCardGreetsAndDismisses()
    {
        MainWindowHarness harness;
        QVERIFY(harness.start());
        harness.chat().selectWorkspace(QLatin1String(DemoSeed::kCompanyId));
        QVERIFY(harness.waitForMembers(5));
        ChannelTabbedBody *view = body(harness);

        // A direct message without messages greets with "👋 Olá!" and gives way to the message.
        WorkspaceMemberEntity elisa;
        for (const WorkspaceMemberEntity &member : harness.state().members) {
            if (member.email == QLatin1String("elisa@vesk.local"))
                elisa = member;
        }
        // A direct message with no messages opens on the welcome page. Its card has no huddle and
        // no members buttons.
        harness.chat().openDirectMessage(elisa);
        ChannelMessageList *chat = view->list(ChannelTabbedBody::Chat);
        QVERIFY(QTest::qWaitFor([&] { return chat->page() == ChannelMessageList::Page::welcome; }));
        auto *card = chat->findChild<ChannelWelcomeCard *>();
        QVERIFY(card);
        QVERIFY(!card->huddleButton());
        QVERIFY(!card->membersButton());
        shoot(harness, "conversation_welcome_dm");
        ScreenChecks::verifyDesign(card);
        // Saying hello sends "👋 Olá!" as a chat_message; the page moves to messages once it is in
        // the list.
        QTest::mouseClick(card->helloButton(), Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return chat->page() == ChannelMessageList::Page::messages; }));
        QVERIFY(QTest::qWaitFor([&] {
            const QList<QJsonObject> sent = harness.service.chat().receivedOfType("chat_message");
            return !sent.isEmpty()
                && sent.last().value("payload").toObject().value("content").toString()
                == QStringLiteral("👋 Olá!");
        }));

        // A voice room: "Iniciar Huddle" joins it; "Olá a todos"; dismissing stores the mark.
        QVERIFY(openChannel(harness, DemoSeed::voiceRoomId()));
        chat = view->list(ChannelTabbedBody::Chat);
        const bool welcomed
            = QTest::qWaitFor([&] { return chat->page() == ChannelMessageList::Page::welcome; });
        // On failure the message prints the page number, whether the room is marked as seen, and
        // how many messages it holds.
        QVERIFY2(welcomed,
                 qPrintable(QStringLiteral("page %1, seen %2, messages %3")
                                .arg(int(chat->page()))
                                .arg(harness.state().seenWelcomeChannelIds.contains(DemoSeed::voiceRoomId()))
                                .arg(harness.state().currentMessages().size())));
        card = chat->findChild<ChannelWelcomeCard *>();
        QVERIFY(card->huddleButton());
        QVERIFY(card->membersButton());
        shoot(harness, "conversation_welcome_channel");
        ScreenChecks::verifyDesign(card);
        // The huddle button sends a huddle_join frame for this room's id.
        QTest::mouseClick(card->huddleButton(), Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] {
            const QList<QJsonObject> joins = harness.service.chat().receivedOfType("huddle_join");
            return !joins.isEmpty() && joins.last().value("channel_id").toString() == DemoSeed::voiceRoomId();
        }));
        // Dismissing stores the room in seenWelcomeChannelIds at once. The page then becomes empty
        // rather than messages, since the room holds none.
        QTest::mouseClick(card->dismissButton(), Qt::LeftButton);
        QVERIFY(harness.state().seenWelcomeChannelIds.contains(DemoSeed::voiceRoomId()));
        QVERIFY(QTest::qWaitFor([&] { return chat->page() == ChannelMessageList::Page::empty; }));

        // Where only administrators write, "Dizer Olá" is not offered.
        ChannelEntity locked;
        locked.id = QStringLiteral("chan-avisos");
        locked.name = QStringLiteral("avisos");
        locked.privacySettings.onlyAdminsCanMessage = true;
        // Built directly with no parent. A channel where only admins may write offers no hello
        // button but keeps the members button.
        ChannelWelcomeCard lockedCard(harness.chat(), nullptr, locked, {});
        QVERIFY(!lockedCard.helloButton());
        QVERIFY(lockedCard.membersButton());
    }
};

// QTEST_MAIN creates the application object and runs every private slot. The moc include is needed
// because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(ConversationTest)
#include "tst_conversation.moc"
