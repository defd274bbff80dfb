// Walks the paths people take most, end to end through the widgets of signed-in main windows on the local
// service: a message typed and sent with Enter reaching a colleague's window, a reply, an edit and a
// deletion reaching both sides, a received file or picture opened, and signing out and in as someone else
// in the same window.
#include "core/page_navigator.h"
#include "core/services/authenticated_media.h"
#include "core/services/media_image_cache.h"
#include "fakes/demo_seed.h"
#include "fakes/http_fake_server.h"
#include "fakes/task_wait.h"
#include "features/auth/presentation/views/email_login_view.h"
#include "features/auth/presentation/views/zorp_login_view.h"
#include "features/auth/presentation/widgets/login_method_tile.h"
#include "features/auth/presentation/widgets/login_text_field.h"
#include "features/chat/presentation/cubit/chat_cubit.h"
#include "features/chat/presentation/views/channel_tabbed_body.h"
#include "features/chat/presentation/views/zorp_main_view.h"
#include "features/chat/presentation/widgets/channels_sidebar.h"
#include "features/chat/presentation/widgets/composer/chat_input_bar.h"
#include "features/chat/presentation/widgets/composer/chat_text_input.h"
#include "features/chat/presentation/widgets/composer/composer_reply_banner.h"
#include "features/chat/presentation/widgets/conversation/in_app_notification_banner.h"
#include "features/chat/presentation/widgets/group_invite_banners.h"
#include "features/chat/presentation/widgets/sidebar_list_view.h"
#include "features/chat/presentation/widgets/sidebar_model.h"
#include "features/chat/presentation/widgets/timeline/bubble_layout.h"
#include "features/chat/presentation/widgets/timeline/channel_message_list.h"
#include "features/chat/presentation/widgets/timeline/edit_message_dialog.h"
#include "features/chat/presentation/widgets/timeline/hover_action_bar.h"
#include "features/chat/presentation/widgets/timeline/image_full_view.h"
#include "features/chat/presentation/widgets/timeline/message_filter_model.h"
#include "features/chat/presentation/widgets/timeline/message_list_view.h"
#include "features/chat/presentation/widgets/timeline/message_row_controller.h"
#include "features/chat/presentation/widgets/user_profile_badge.h"
#include "features/chat/presentation/widgets/workspace_rail.h"
#include "features/chat/presentation/widgets/workspace_tile.h"
#include "support/chat_test_support.h"
#include "support/main_window_harness.h"
#include "support/screen_artifacts.h"
#include "tulvane/tulvane_message_edit.h"
#include "tulvane/tulvane_modal_layer.h"
#include "tulvane/tulvane_overlay.h"
#include "tulvane/tulvane_snackbar_host.h"

#include <QDesktopServices>
#include <QFile>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace vesk;
using fakes::DemoSeed;
using fakes::HttpFakeServer;
using fakes::waitTask;

namespace {

// The account id Bruno's window signs in with; kBrunoEmail is the address his frames are sent
// from, and the address no sidebar row may name once Carla has taken over the window.
const QString kBruno = QStringLiteral("u-bruno");
const QString kBrunoEmail = QStringLiteral("bruno@vesk.local");

// The qobject_cast yields null while the root screen is anything other than the signed-in main
// view, as on the login screen after signing out. The helpers below dereference it unchecked, so
// they need a signed-in window.
ZorpMainView *mainView(MainWindowHarness &harness)
{
    return qobject_cast<ZorpMainView *>(harness.rootScreen());
}

ChannelTabbedBody *body(MainWindowHarness &harness)
{
    return mainView(harness)->findChild<ChannelTabbedBody *>();
}

// The Chat tab's list of the open conversation. Every helper that reads rows or layouts goes
// through it, so all of them see only that tab.
ChannelMessageList *chatList(MainWindowHarness &harness)
{
    return body(harness)->list(ChannelTabbedBody::Chat);
}

MessageListView *listView(MainWindowHarness &harness)
{
    return chatList(harness)->view();
}

// Looks the key up in the sidebar model and returns that row. The tests wait on a null result with
// QTRY_VERIFY until a row appears, so a missing key shows up as null.
const SidebarRow *sidebarRow(MainWindowHarness &harness, const QString &key)
{
    const SidebarModel *model = mainView(harness)->sidebar()->model();
    return model->rowAt(model->indexOfKey(key));
}

// Sidebar rows are keyed by kind and id, so a channel with id X has the key "channel:X".
QString channelKey(const QString &channelId)
{
    return QStringLiteral("channel:") + channelId;
}

// The window takes the keyboard, as when its person clicks into it.
bool activate(MainWindowHarness &harness)
{
    harness.window().activateWindow();
    return QTest::qWaitForWindowActive(&harness.window());
}

// A click on the workspace's tile in the rail.
bool clickWorkspace(MainWindowHarness &harness, const QString &workspaceId)
{
    for (WorkspaceTile *tile : mainView(harness)->rail()->tiles()) {
        if (tile->workspace().id == workspaceId) {
            QTest::mouseClick(tile, Qt::LeftButton);
            return harness.waitForState(
                [&](const ChatState &s) { return s.selectedWorkspaceId == workspaceId; });
        }
    }
    qWarning("no tile for the workspace %s", qPrintable(workspaceId));
    return false;
}

// A click on the channel's row in the sidebar, then its history shown.
bool clickChannel(MainWindowHarness &harness, const QString &channelId)
{
    // The model row is scrolled into view first, because rowRect of a row outside the viewport
    // would put the click somewhere else.
    SidebarListView *list = mainView(harness)->sidebar()->list();
    const int row = mainView(harness)->sidebar()->model()->indexOfKey(channelKey(channelId));
    if (row < 0) {
        qWarning("no sidebar row for the channel %s", qPrintable(channelId));
        return false;
    }
    list->scrollTo(list->model()->index(row, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->rowRect(row).center());
    // Three waits in order: the state has the channel selected with its history loaded, the list
    // has switched to its messages page, and the cross-fade widget is gone. A hover or right-click
    // sent before the last one would miss the list.
    return harness.waitForState([&](const ChatState &s) {
        return s.selectedChannelId == channelId && s.loadedChannelHistories.contains(channelId);
    })
        && QTest::qWaitFor([&] { return chatList(harness)->page() == ChannelMessageList::Page::messages; })
        // The list takes the pointer once the cross-fade from the previous conversation is over.
        && QTest::qWaitFor([&] { return !harness.rootScreen()->findChild<QWidget *>("bodyCrossFade"); });
}

// The && chain stops at the first step that fails. Activating comes first so the clicks land in a
// window that has the keyboard.
bool openCompanyChannel(MainWindowHarness &harness, const QString &channelId)
{
    return activate(harness) && clickWorkspace(harness, QLatin1String(DemoSeed::kCompanyId))
        && clickChannel(harness, channelId);
}

// Types into the composer and presses Enter, as a person does.
bool typeAndSend(MainWindowHarness &harness, const QString &text)
{
    // Returns true once Enter has been pressed and does not wait for the message; callers wait for
    // it to show, for example with idOfContent.
    if (!activate(harness))
        return false;
    tulvane::TulvaneMessageEdit *field = body(harness)->composer()->textInput()->field();
    field->setFocus();
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
    return true;
}

// The message's row in the filtered model, with a negative value when it is not in the list;
// shownRow treats any value below zero as absent.
int rowOf(MainWindowHarness &harness, const QString &messageId)
{
    return chatList(harness)->filtered()->rowOf(messageId);
}

// The id of the last message in the open conversation with this content; empty when none.
QString idOfContent(MainWindowHarness &harness, const QString &content)
{
    // Reads from the end so the newest message wins: if the same text was sent twice, the later
    // one's id is returned.
    const MessageList messages = harness.state().currentMessages();
    for (qsizetype i = messages.size() - 1; i >= 0; --i) {
        if (messages.at(i).content == content)
            return messages.at(i).id;
    }
    return {};
}

// The row of a message scrolled into view, with its exact layout.
const RowLayout *shownRow(MainWindowHarness &harness, const QString &messageId)
{
    // Null when the message is not in the filtered list.
    const int row = rowOf(harness, messageId);
    if (row < 0)
        return nullptr;
    MessageListView *view = listView(harness);
    // The processEvents call after scrollTo lets the view lay the row out before its layout is
    // read.
    view->scrollTo(chatList(harness)->filtered()->index(row, 0));
    QCoreApplication::processEvents();
    return &view->layoutFor(row);
}

// The pill text wins over the body text; a deleted message shows "Mensagem apagada" this way. An
// absent row or an empty layout gives an empty string, so QTRY_COMPARE keeps retrying until the
// row is laid out.
QString shownText(MainWindowHarness &harness, const QString &messageId)
{
    const RowLayout *layout = shownRow(harness, messageId);
    if (!layout)
        return {};
    if (!layout->pillText.isEmpty())
        return layout->pillText;
    return layout->text.layout ? layout->text.layout->text() : QString();
}

// Needs the message to be in the list, since the layout is dereferenced unchecked. It takes the
// pill when there is one, otherwise the bubble, and turns the centre into viewport coordinates for
// mouse events.
QPoint bubblePoint(MainWindowHarness &harness, const QString &messageId)
{
    const RowLayout *layout = shownRow(harness, messageId);
    const QRect bubble = layout->pill.isNull() ? layout->bubble : layout->pill;
    return listView(harness)->toViewport(rowOf(harness, messageId), bubble.center());
}

// Right-clicks the bubble and picks an entry of the message menu.
bool pickFromMessageMenu(MainWindowHarness &harness, const QString &messageId, const QString &entry)
{
    // The right-click opens the menu; the wait then finds it by its object name among the chat
    // list's children.
    QTest::mouseClick(listView(harness)->viewport(), Qt::RightButton, {}, bubblePoint(harness, messageId));
    QMenu *menu = nullptr;
    if (!QTest::qWaitFor([&] {
            return (menu = chatList(harness)->findChild<QMenu *>(QStringLiteral("messageContextMenu")));
        }))
        return false;
    // Entries are matched by their exact text. The menu is closed and the action triggered
    // directly rather than clicked. A missing entry warns and returns false.
    for (QAction *action : menu->actions()) {
        if (action->text() == entry) {
            menu->close();
            action->trigger();
            return true;
        }
    }
    qWarning("the message menu holds no \"%s\"", qPrintable(entry));
    return false;
}

QJsonObject lastSent(MainWindowHarness &harness, const QString &type)
{
    // The latest frame of that type the chat server received. When there is none, an empty object
    // comes back, so a later value() lookup compares as empty rather than crashing.
    const QList<QJsonObject> sent = harness.service.chat().receivedOfType(type);
    return sent.isEmpty() ? QJsonObject() : sent.last();
}

// May return null; callers check it before looking for a dialog or full view.
tulvane::TulvaneModalLayer *topLayer(MainWindowHarness &harness)
{
    return tulvane::TulvaneOverlay::of(&harness.window()).topLayer();
}

// The addresses the client hands to the desktop, by scheme, instead of opening them.
class DesktopProbe : public QObject
{
    Q_OBJECT

public:
    // Registers this object's "open" slot as the handler for file, http and https, so
    // QDesktopServices::openUrl calls the slot instead of leaving the process. Only opens made
    // after construction are caught, so the test builds the probe before clicking.
    DesktopProbe()
    {
        for (const char *scheme : {"file", "http", "https"})
            QDesktopServices::setUrlHandler(QLatin1String(scheme), this, "open");
    }
    // Removes the three handlers. Because the probe lives on a test's stack, the redirection ends
    // with that test.
    ~DesktopProbe() override
    {
        for (const char *scheme : {"file", "http", "https"})
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
    }

    // Each address handed over, in the order they came; its scheme tells a local copy ("file")
    // from a forwarded address ("http").
    QList<QUrl> opened;

public Q_SLOTS:
    // Must stay a slot named "open", since the constructor passes that name to setUrlHandler and
    // Qt invokes it by name.
    void open(const QUrl &url) { opened.append(url); }
};

// A message with an attachment that Bruno's client sent, as the server delivers it.
void receiveAttachment(MainWindowHarness &harness, const QString &channelId, const QString &id,
                       const QString &kind, const QString &url, const QString &name)
{
    // The frame's content and attachment name are both the file name, and the size is always 2048.
    // The workspace_scope ties the message to the company workspace.
    const QJsonObject payload {{"id", id},
                               {"kind", kind},
                               {"content", name},
                               {"attachment_url", url},
                               {"attachment_name", name},
                               {"attachment_size", 2048},
                               {"sender_name", "Bruno Costa"},
                               {"sender_avatar", "🐻"},
                               {"workspace_scope", QLatin1String(DemoSeed::kCompanyId)}};
    // Sent as a chat_message frame from Bruno's address to every connected client, as if his
    // client had posted it.
    harness.service.chat().sendToAll(
        testing::frame(QStringLiteral("chat_message"), payload, channelId, kBrunoEmail));
}

} // namespace

// Each slot drives real widgets with QTest mouse and key events and checks the outcome in both the
// chat state and the laid-out rows.
class UserPathsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aWorkspaceOpensItsFirstChannelWithItsHistory()
    {
        MainWindowHarness ana;
        QVERIFY(ana.start());
        // No channel is clicked here, so whatever channel is selected after the workspace click
        // was chosen by the client itself.
        QVERIFY(clickWorkspace(ana, QLatin1String(DemoSeed::kCompanyId)));
        const QString opened = ana.state().selectedChannelId;
        QVERIFY(!opened.isEmpty());
        // The channel is joined, so the server's history for it arrives and is shown.
        QVERIFY(
            ana.waitForState([&](const ChatState &s) { return s.loadedChannelHistories.contains(opened); }));
        // The join frame sent for that channel; its channel_id must match the one that opened.
        QCOMPARE(lastSent(ana, QStringLiteral("join_channel")).value("channel_id").toString(), opened);
    }

    void enterSendsToTheChannelAndTheColleague()
    {
        MainWindowHarness ana;
        QVERIFY(ana.start());
        // A second window built from Ana's harness. The test expects Ana's messages to reach it,
        // so both must talk to the same local service.
        MainWindowHarness bruno(ana);
        QVERIFY(bruno.start(kBruno));
        // Bruno reads another channel; "geral" is where Ana writes.
        QVERIFY(openCompanyChannel(bruno, DemoSeed::engenhariaId()));
        QVERIFY(openCompanyChannel(ana, DemoSeed::geralId()));
        // Read before sending so the check is relative: if the row showed 2 unread, 3 is expected
        // afterwards.
        const int unreadBefore = sidebarRow(bruno, channelKey(DemoSeed::geralId()))->unread;

        const QString text = QStringLiteral("Deploy pronto em 10 minutos");
        QVERIFY(typeAndSend(ana, text));

        // Ana's bubble, confirmed by the server, and an empty field.
        QVERIFY(QTest::qWaitFor([&] { return !idOfContent(ana, text).isEmpty(); }));
        const QString id = idOfContent(ana, text);
        // Waits for the message to be both Ana's own and marked read in the geral list, which the
        // test takes as the server's confirmation.
        QVERIFY(ana.waitForState([&](const ChatState &s) {
            const MessageList messages = s.messagesByChannel.value(DemoSeed::geralId());
            return std::any_of(messages.cbegin(), messages.cend(),
                               [&](const MessageEntity &m) { return m.id == id && m.isMine && m.isRead; });
        }));
        QTRY_COMPARE(shownText(ana, id), text);
        // Enter must also clear the composer field.
        QVERIFY(body(ana)->composer()->textInput()->field()->toPlainText().isEmpty());
        const QJsonObject sent = lastSent(ana, QStringLiteral("chat_message"));
        QCOMPARE(sent.value("channel_id").toString(), DemoSeed::geralId());
        QCOMPARE(sent.value("payload").toObject().value("content").toString(), text);

        // Bruno's copy, counted unread on the channel's row while he reads elsewhere.
        QTRY_COMPARE(sidebarRow(bruno, channelKey(DemoSeed::geralId()))->unread, unreadBefore + 1);
        // The incoming message must not move Bruno away from the channel he is reading.
        QCOMPARE(bruno.state().selectedChannelId, DemoSeed::engenhariaId());
        QVERIFY(clickChannel(bruno, DemoSeed::geralId()));
        QTRY_COMPARE(shownText(bruno, id), text);
        QCOMPARE(shownRow(bruno, id)->senderText, QStringLiteral("Ana Ribeiro"));
    }

    void aChannelAcceptedFromAnotherCompanyOpensInThePersonalSpace()
    {
        MainWindowHarness ana;
        QVERIFY(ana.start());
        MainWindowHarness carla(ana);
        QVERIFY(carla.start(QLatin1String(MainWindowHarness::kCarla)));
        // Carla has no company: her personal space is all she has.
        QCOMPARE(carla.state().workspaces.size(), 1);
        const QString engenharia = DemoSeed::engenhariaId();

        // Ana invites Carla's address into a channel of "Vesk Demo"; Carla presses "Aceitar".
        ana.chat().addGroupMember(engenharia, QStringLiteral("carla@vesk.local"));
        auto *invites = mainView(carla)->findChild<GroupInviteBanners *>();
        // Adding her address on Ana's side makes exactly one invite banner appear for Carla; it
        // must be gone once she accepts.
        QTRY_COMPARE(invites->bannerCount(), 1);
        auto *accept = invites->findChild<QPushButton *>(QStringLiteral("acceptInvite"));
        QVERIFY(accept);
        QTest::mouseClick(accept, Qt::LeftButton);
        QTRY_COMPARE(invites->bannerCount(), 0);

        // The channel shows in the space she is in, naming the workspace it comes from.
        QTRY_VERIFY(sidebarRow(carla, channelKey(engenharia)));
        // The row's origin is the company's id, while the selected workspace stays the personal
        // one.
        QCOMPARE(sidebarRow(carla, channelKey(engenharia))->origin, QLatin1String(DemoSeed::kCompanyId));
        QCOMPARE(carla.state().selectedWorkspaceId, ChatState::kPersonalWorkspaceId);
        // Waits until the window is at rest before the screenshot, and checks that a file path
        // came back.
        QVERIFY(carla.waitAtRest());
        QVERIFY(!testsupport::ScreenArtifacts::saveScreenshot(&carla.window(),
                                                              QStringLiteral("accepted_company_channel"))
                     .isEmpty());

        // She opens it, reads what was written before her, and writes there; Ana reads her.
        QVERIFY(activate(carla));
        QVERIFY(clickChannel(carla, engenharia));
        // A message written before she joined must show, so the history comes with the accepted
        // channel.
        QTRY_VERIFY(
            !idOfContent(carla, QStringLiteral("Subi a correção do login no ramo principal.")).isEmpty());
        QVERIFY(openCompanyChannel(ana, engenharia));
        const QString hello = QStringLiteral("Oi, pessoal da engenharia!");
        QVERIFY(typeAndSend(carla, hello));
        QString id;
        // The id is assigned inside the wait so the loop both polls and keeps the value it found.
        QVERIFY(QTest::qWaitFor([&] { return !(id = idOfContent(ana, hello)).isEmpty(); }));
        QTRY_COMPARE(shownText(ana, id), hello);
        QCOMPARE(shownRow(ana, id)->senderText, QStringLiteral("Carla Dias"));

        // Away from it, Ana's answer counts on its row, and the banner's tap opens it.
        carla.chat().openSelfVault();
        const int unreadBefore = sidebarRow(carla, channelKey(engenharia))->unread;
        const QString answer = QStringLiteral("Bem-vinda, Carla!");
        QVERIFY(typeAndSend(ana, answer));
        QTRY_COMPARE(sidebarRow(carla, channelKey(engenharia))->unread, unreadBefore + 1);
        auto *card = mainView(carla)->findChild<InAppNotificationBanner *>();
        QTRY_VERIFY(card->isCardShown());
        // Opening the card must select the channel inside the personal workspace, not in the
        // company.
        card->open();
        QVERIFY(carla.waitForState([&](const ChatState &s) {
            return s.selectedWorkspaceId == ChatState::kPersonalWorkspaceId
                && s.selectedChannelId == engenharia;
        }));
        QTRY_VERIFY(!idOfContent(carla, answer).isEmpty());
    }

    void replyEditAndDeleteReachBothSides()
    {
        MainWindowHarness ana;
        QVERIFY(ana.start());
        MainWindowHarness bruno(ana);
        QVERIFY(bruno.start(kBruno));
        QVERIFY(openCompanyChannel(bruno, DemoSeed::geralId()));
        QVERIFY(openCompanyChannel(ana, DemoSeed::geralId()));

        // The hover bar's reply on Elisa's message, and the answer typed under its banner.
        const QString elisas = idOfContent(ana, QStringLiteral("Está sim, reservei ontem."));
        QVERIFY(!elisas.isEmpty());
        // Moving the pointer over the bubble brings up the hover bar, which must point at Elisa's
        // message before "Responder" is clicked.
        QTest::mouseMove(listView(ana)->viewport(), bubblePoint(ana, elisas));
        HoverActionBar *bar = chatList(ana)->rows()->hoverBar();
        QTRY_VERIFY(bar->isShown());
        QCOMPARE(chatList(ana)->rows()->hoveredMessageId(), elisas);
        QTest::mouseClick(bar->button(QStringLiteral("Responder")), Qt::LeftButton);
        ComposerReplyBanner *banner = body(ana)->composer()->replyBanner();
        QTRY_VERIFY(banner->isVisible());
        QCOMPARE(banner->previewText(), QStringLiteral("Está sim, reservei ontem."));
        const QString answer = QStringLiteral("Obrigada!");
        QVERIFY(typeAndSend(ana, answer));
        QTRY_VERIFY(!banner->isVisible());
        // Sending must clear both the banner and the state's reply target.
        QVERIFY(!ana.state().replyingToMessage);
        // Checked with endsWith rather than equality, so only the end of the sent content must be
        // the typed answer.
        QTRY_VERIFY(lastSent(ana, QStringLiteral("chat_message"))
                        .value("payload")["content"]
                        .toString()
                        .endsWith(answer));
        const QJsonObject reply = lastSent(ana, QStringLiteral("chat_message")).value("payload").toObject();
        QCOMPARE(reply.value("reply_to_id").toString(), elisas);

        // Both sides show the answer quoting Elisa.
        QString id;
        // The id is taken from Bruno's side, then Ana's must match it, so both windows show one
        // and the same message.
        QVERIFY(QTest::qWaitFor([&] { return !(id = idOfContent(bruno, answer)).isEmpty(); }));
        QTRY_COMPARE(idOfContent(ana, answer), id);
        for (MainWindowHarness *side : {&ana, &bruno}) {
            QTRY_COMPARE(shownText(*side, id), answer);
            QCOMPARE(shownRow(*side, id)->quoteText, QStringLiteral("Está sim, reservei ontem."));
            QCOMPARE(shownRow(*side, id)->quoteSender, QStringLiteral("Elisa Prado"));
        }

        // "Editar" from the message menu: Enter in the dialog saves, both sides show the new text.
        QVERIFY(pickFromMessageMenu(ana, id, QStringLiteral("Editar")));
        EditMessageDialog *dialog = nullptr;
        // The dialog lives in the window's top modal layer, which may be null until it opens.
        QTRY_VERIFY((dialog = topLayer(ana) ? topLayer(ana)->findChild<EditMessageDialog *>() : nullptr));
        QCOMPARE(dialog->field()->toPlainText(), answer);
        // Keys are typed only after the field has focus, and selectAll first makes the typed text
        // replace the old one instead of adding to it.
        QTRY_VERIFY(dialog->field()->hasFocus());
        dialog->field()->selectAll();
        QTest::keyClicks(dialog->field(), QStringLiteral("Obrigada, Elisa!"));
        QTest::keyClick(dialog->field(), Qt::Key_Return);
        for (MainWindowHarness *side : {&ana, &bruno}) {
            QTRY_COMPARE(shownText(*side, id), QStringLiteral("Obrigada, Elisa!"));
            // A non-null edited marker on each side shows the row is flagged as edited.
            QVERIFY(!shownRow(*side, id)->edited.isNull());
        }
        // The edit frame names the edited message by the id both sides share.
        QCOMPARE(lastSent(ana, QStringLiteral("chat_message_edit"))
                     .value("payload")
                     .toObject()
                     .value("message_id"),
                 id);

        // "Apagar para Todos", confirmed: both sides show it deleted, with neither text nor quote.
        QVERIFY(pickFromMessageMenu(ana, id, QStringLiteral("Apagar para Todos")));
        QPushButton *confirm = nullptr;
        // Searched in the whole window, since the confirmation is not a child of the chat list.
        QTRY_VERIFY((confirm = ana.window().findChild<QPushButton *>(QStringLiteral("confirmDelete"))));
        QCOMPARE(confirm->text(), QStringLiteral("Apagar para Todos"));
        QTest::mouseClick(confirm, Qt::LeftButton);
        for (MainWindowHarness *side : {&ana, &bruno}) {
            QTRY_COMPARE(shownText(*side, id), QStringLiteral("Mensagem apagada"));
            // Deleted for everyone: the quote of Elisa's message is dropped along with the text.
            QVERIFY(shownRow(*side, id)->quoteText.isEmpty());
        }
    }

    void openingAReceivedAttachment_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("onChatServer");
        QTest::addColumn<int>("status");
        // What the desktop is handed: a local copy ("file"), the address itself ("http") or nothing.
        QTest::addColumn<QString>("handedScheme");
        QTest::addColumn<bool>("notice");
        QTest::newRow("file on the chat server") << "file" << true << 200 << "file" << false;
        // With status 404 the test registers no reply for the path, and expects a notice plus a
        // request that was made.
        QTest::newRow("file gone from the chat server") << "file" << true << 404 << "" << true;
        QTest::newRow("file elsewhere: to the browser") << "file" << false << 200 << "http" << false;
        // Pictures are never handed to the desktop; they open in the app's full view.
        QTest::newRow("picture on the chat server") << "image" << true << 200 << "" << false;
        QTest::newRow("picture elsewhere") << "image" << false << 200 << "" << false;
    }

    void openingAReceivedAttachment()
    {
        QFETCH(QString, kind);
        QFETCH(bool, onChatServer);
        QFETCH(int, status);
        QFETCH(QString, handedScheme);
        QFETCH(bool, notice);

        MainWindowHarness harness;
        // A second server on loopback stands for a host other than the chat server.
        HttpFakeServer elsewhere;
        QVERIFY(elsewhere.listenOnLoopback());
        QVERIFY(harness.start());
        QVERIFY(openCompanyChannel(harness, DemoSeed::geralId()));
        DesktopProbe desktop;

        const bool picture = kind == QLatin1String("image");
        const QString name = picture ? QStringLiteral("quadro.png") : QStringLiteral("Plano-Q3.pdf");
        const QString path = QStringLiteral("/uploads/") + name;
        const QByteArray bytes
            = picture ? DemoSeed::portrait(200) : QByteArray("%PDF-1.4 plano do trimestre");
        // The server that serves the file in this row; its requests are checked for the token at
        // the end.
        HttpFakeServer &host = onChatServer ? harness.service.chat().http() : elsewhere;
        // Only a 200 row registers a reply, so the 404 row leaves the path unanswered.
        if (status == 200)
            host.setReply(
                path, HttpFakeServer::Reply {200, bytes, picture ? "image/png" : "application/pdf", {}, {}});
        const QUrl base = onChatServer ? harness.service.chat().baseUrl() : elsewhere.baseUrl();
        // The absolute address the message carries, for example the base URL with
        // "/uploads/quadro.png" resolved onto it.
        const QString url = base.resolved(QUrl(path)).toString();
        receiveAttachment(harness, DemoSeed::geralId(), QStringLiteral("att-1"), kind, url, name);
        QTRY_VERIFY(rowOf(harness, QStringLiteral("att-1")) >= 0);
        const RowLayout *row = shownRow(harness, QStringLiteral("att-1"));
        QVERIFY(row);

        if (picture) {
            // Shown in its bubble at its own size, then opened in the full view.
            QTRY_VERIFY(listView(harness)->layoutFor(rowOf(harness, QStringLiteral("att-1"))).media.height()
                        != 180);
            const QPoint at = listView(harness)->toViewport(
                rowOf(harness, QStringLiteral("att-1")),
                listView(harness)->layoutFor(rowOf(harness, QStringLiteral("att-1"))).media.center());
            QTest::mouseClick(listView(harness)->viewport(), Qt::LeftButton, {}, at);
            QTRY_VERIFY(topLayer(harness) && topLayer(harness)->findChild<ImageFullView *>());
        } else {
            // Files are opened from the row's download area rather than from the bubble.
            const QPoint at = listView(harness)->toViewport(rowOf(harness, QStringLiteral("att-1")),
                                                            row->download.center());
            QTest::mouseClick(listView(harness)->viewport(), Qt::LeftButton, {}, at);
            if (!handedScheme.isEmpty()) {
                // Exactly one address is handed over. A "file" one must hold the served bytes, and
                // an "http" one must be the message's address unchanged.
                QTRY_COMPARE(desktop.opened.size(), 1);
                QCOMPARE(desktop.opened.first().scheme(), handedScheme);
                if (handedScheme == QLatin1String("file")) {
                    QFile copy(desktop.opened.first().toLocalFile());
                    QVERIFY(copy.open(QIODevice::ReadOnly));
                    QCOMPARE(copy.readAll(), bytes);
                } else {
                    QCOMPARE(desktop.opened.first().toString(), url);
                }
            }
            if (notice) {
                QTRY_VERIFY(tulvane::TulvaneOverlay::of(&harness.window()).snackbars()->current());
                QCOMPARE(tulvane::TulvaneOverlay::of(&harness.window()).snackbars()->current()->text,
                         QStringLiteral("⚠️ Não foi possível abrir o arquivo."));
                // The notice follows a request the client actually made, not a guess from the
                // address alone.
                QTRY_VERIFY(!host.requestsTo(path).isEmpty());
            }
        }

        // The user's token goes to the chat server and nowhere else.
        const QString token = harness.service.chat().handshakeUrls().first().query().section('=', 1);
        QVERIFY(!token.isEmpty());
        // For requests to the chat server every one must carry the token, and none may reach
        // another host. When no request was made, the loop checks nothing.
        for (const HttpFakeServer::Request &request : host.requestsTo(path)) {
            if (onChatServer)
                QCOMPARE(request.header("X-Auth-Token"), token.toUtf8());
            else
                QVERIFY2(!request.hasHeader("X-Auth-Token"), "the token went to another server");
        }
        // Forwarding to the browser means the client fetched nothing itself.
        if (handedScheme == QLatin1String("http"))
            QVERIFY(host.requestsTo(path).isEmpty());
        if (!notice)
            QVERIFY(!tulvane::TulvaneOverlay::of(&harness.window()).snackbars()->current());
        if (handedScheme.isEmpty())
            QVERIFY(desktop.opened.isEmpty());
    }

    void anotherUserInTheSameWindow()
    {
        MainWindowHarness harness;
        QVERIFY(harness.start());
        QVERIFY(openCompanyChannel(harness, DemoSeed::geralId()));
        // Ana leaves a reply half-written.
        const QString elisas = idOfContent(harness, QStringLiteral("Está sim, reservei ontem."));
        QTest::mouseMove(listView(harness)->viewport(), bubblePoint(harness, elisas));
        HoverActionBar *bar = chatList(harness)->rows()->hoverBar();
        QTRY_VERIFY(bar->isShown());
        QTest::mouseClick(bar->button(QStringLiteral("Responder")), Qt::LeftButton);
        QTRY_VERIFY(body(harness)->composer()->replyBanner()->isVisible());
        const QString brunosPhoto = DemoSeed::photoPath(QStringLiteral("bruno"));
        // Ana's window already holds Bruno's photo at 32x32; the same lookup after the switch must
        // come back null.
        QVERIFY(!harness.scope().mediaImageCache().image(brunosPhoto, QSize(32, 32)).isNull());
        // She has a file kept on the chat server opened (fetched into the download cache).
        const QString filePath = QStringLiteral("/uploads/Plano-Q3.pdf");
        harness.service.chat().http().setReply(
            filePath, HttpFakeServer::Reply {200, "%PDF-1.4 plano", "application/pdf", {}, {}});
        const QString fileUrl = harness.service.chat().baseUrl().resolved(QUrl(filePath)).toString();
        // waitTask gives an optional around the call's own optional path; value_or(nullopt)
        // flattens both, so a failed wait and a failed download look the same. It is called once
        // for each user.
        const auto openFile = [&harness, &fileUrl] {
            return waitTask(harness.scope().authenticatedMedia().downloadToCache(fileUrl,
                                                                                 QStringLiteral("download")))
                .value_or(std::nullopt);
        };
        const std::optional<QString> anasCopy = openFile();
        QVERIFY(anasCopy && QFile::exists(*anasCopy));

        // "Sair do Vesk" from the profile menu.
        UserProfileBadge *badge = mainView(harness)->rail()->profileBadge();
        QTest::mouseClick(badge, Qt::LeftButton);
        // The menu the badge click opened; the logout action is then found in it by its object
        // name and triggered directly.
        QMenu *menu = badge->openMenu();
        QVERIFY(menu);
        auto *logout = menu->findChild<QAction *>(QStringLiteral("logout"));
        QVERIFY(logout);
        menu->close();
        logout->trigger();
        // Signing out must bring the auth gate back to its login view in the same window.
        QTRY_COMPARE(harness.gate().view(), ZorpAuthGate::View::Login);

        // Carla signs in with her e-mail in the same window.
        auto *login = qobject_cast<ZorpLoginView *>(harness.gate().currentScreen());
        QVERIFY(login);
        QTest::mouseClick(login->emailTile(), Qt::LeftButton);
        EmailLoginView *page = nullptr;
        // The e-mail page is found on top of the home stack once the tile is clicked; Return in
        // the password field submits it.
        QTRY_VERIFY((page = qobject_cast<EmailLoginView *>(harness.root().home()->top())));
        QTest::keyClicks(page->emailField()->lineEdit(), QStringLiteral("carla@vesk.local"));
        QTest::keyClicks(page->passwordField()->lineEdit(), QStringLiteral("vesk1234"));
        QTest::keyClick(page->passwordField()->lineEdit(), Qt::Key_Return);
        QTRY_COMPARE(harness.gate().view(), ZorpAuthGate::View::SignedIn);
        // mainView is null until the signed-in main view replaces the login screen.
        QTRY_VERIFY(mainView(harness));
        QVERIFY(harness.waitForState([](const ChatState &s) {
            return !s.channelsByWorkspace.value(ChatState::kPersonalWorkspaceId).isEmpty();
        }));
        // flush runs before the state is read, and the reference then reads the harness's current
        // state directly.
        QVERIFY(harness.flush());

        // Nothing of Ana's: her company, its channels and messages, her reply, the photos she saw.
        const ChatState &state = harness.state();
        QCOMPARE(mainView(harness)->rail()->profileBadge()->email(), QStringLiteral("carla@vesk.local"));
        // Checked both in the state's workspaces and in the rail's tiles, since either could keep
        // the company alone.
        for (const WorkspaceEntity &workspace : state.workspaces)
            QVERIFY2(workspace.id != QLatin1String(DemoSeed::kCompanyId), "Ana's company is still listed");
        for (WorkspaceTile *tile : mainView(harness)->rail()->tiles())
            QVERIFY(tile->workspace().id != QLatin1String(DemoSeed::kCompanyId));
        for (const QString &workspace : state.channelsByWorkspace.keys()) {
            for (const ChannelEntity &channel : state.channelsByWorkspace.value(workspace))
                QVERIFY2(channel.id != DemoSeed::geralId() && channel.id != DemoSeed::engenhariaId(),
                         qPrintable(channel.id));
        }
        QVERIFY(!state.messagesByChannel.contains(DemoSeed::geralId()));
        QVERIFY(!state.replyingToMessage);
        // Her own family conversation opens with an empty composer, no banner of Ana's reply.
        QVERIFY(clickChannel(harness, DemoSeed::familyGroupId()));
        QVERIFY(!body(harness)->composer()->replyBanner()->isVisible());
        QVERIFY(body(harness)->composer()->textInput()->field()->toPlainText().isEmpty());
        QVERIFY(!harness.state().replyingToMessage);
        QVERIFY(idOfContent(harness, QStringLiteral("Está sim, reservei ontem.")).isEmpty());
        const SidebarModel *sidebar = mainView(harness)->sidebar()->model();
        // No sidebar row may show the "geral" channel or a member with Bruno's address.
        for (const SidebarRow &row : sidebar->rows())
            QVERIFY2(row.text != QLatin1String("geral") && row.member.email != kBrunoEmail,
                     qPrintable(row.text));
        QVERIFY2(harness.scope().mediaImageCache().image(brunosPhoto, QSize(32, 32)).isNull(),
                 "Bruno's photo, fetched with Ana's token, is still kept");
        // Ana's copy of the file is gone; the same address is fetched again, with Carla's token.
        QVERIFY2(!QFile::exists(*anasCopy), "Ana's downloaded file is still kept");
        const std::optional<QString> carlasCopy = openFile();
        // Carla gets a different path, and the server sees two requests, so her open fetched the
        // file again instead of reusing Ana's copy.
        QVERIFY(carlasCopy && *carlasCopy != *anasCopy);
        const QList<HttpFakeServer::Request> fetches = harness.service.chat().http().requestsTo(filePath);
        QCOMPARE(fetches.size(), 2);
        // The newest handshake is Carla's, so its token must be on her fetch, and the two fetches'
        // tokens must differ.
        const QString carlasToken = harness.service.chat().handshakeUrls().last().query().section('=', 1);
        QCOMPARE(fetches.last().header("X-Auth-Token"), carlasToken.toUtf8());
        QVERIFY(fetches.first().header("X-Auth-Token") != fetches.last().header("X-Auth-Token"));
    }
};

// Builds the application and runs every private slot as a test, with the _data slots feeding their
// rows. The .moc include is needed because both Q_OBJECT classes are declared in this source file.
QTEST_MAIN(UserPathsTest)
#include "tst_user_paths.moc"
