// Guards what a screen reader finds in the accessibility tree: the message list as a list of its
// messages (each named by sender, time, text and attachments, a deleted one only as deleted, the current
// message the focused and selected item, with actions to focus it and open its menu), the composer's field
// named, and the sidebar's rows saying their unread counts, read through QAccessible as assistive tools read
// it.

#include "features/chat/presentation/widgets/composer/chat_input_bar.h"
#include "features/chat/presentation/widgets/composer/chat_text_input.h"
#include "features/chat/presentation/widgets/sidebar_list_view.h"
#include "features/chat/presentation/widgets/sidebar_model.h"
#include "features/chat/presentation/widgets/timeline/channel_message_list.h"
#include "features/chat/presentation/widgets/timeline/message_filter_model.h"
#include "features/chat/presentation/widgets/timeline/message_list_view.h"
#include "features/chat/presentation/widgets/timeline/timeline_texts.h"
#include "support/chat_test_support.h"
#include "support/composer_stack.h"
#include "timeline_support/timeline_stack.h"
#include "tulvane/tulvane_message_edit.h"
#include "tulvane/tulvane_theme.h"

#include <QAccessible>
#include <QJsonObject>
#include <QMenu>
#include <QTest>

using namespace vesk;
using vesk::testing::geral;
using vesk::testing::TimelineStack;

namespace {

// One timeline fixture: a signed-in stack and a ChannelMessageList bound to its cubit, built fresh
// in each test.
struct Screen
{
    Screen()
    {
        tulvane::TulvaneTheme::install();
        TimelineServices services;
        // The list speaks to the server the stack runs.
        services.chatServer = stack.serverUrl();
        list = std::make_unique<ChannelMessageList>(stack.cubit, ChannelMessageList::Options {},
                                                    std::move(services));
        // A fixed size gives rows real on-screen rectangles for the childAt check.
        list->resize(720, 560);
    }
    bool open()
    {
        // A failed sign-in returns false, which the callers' QVERIFY turns into a failed test.
        if (!stack.signInAndOpen())
            return false;
        list->show();
        list->activateWindow();
        // Focus and key-click checks need the window active, not just shown.
        return QTest::qWaitForWindowActive(list.get());
    }
    MessageListView *view() const { return list->view(); }
    // The accessibility tree is read from the inner view, not the outer list widget.
    QAccessibleInterface *tree() const { return QAccessible::queryAccessibleInterface(view()); }

    // Declared before list, so it exists when the constructor hands its cubit and server to the
    // list, and it outlives the list on destruction.
    TimelineStack stack;
    std::unique_ptr<ChannelMessageList> list;
};

} // namespace

class TestAccessibleTree : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void messagesAreListItemsNamedByWhatTheyShow_data()
    {
        QTest::addColumn<QJsonObject>("extra");
        QTest::addColumn<QString>("content");
        QTest::addColumn<bool>("own");
        // What the name holds, in order, after the sender and the time; empty for a row named alone.
        QTest::addColumn<QStringList>("said");
        // A plain incoming text: sender, then text; the test puts the time between them.
        QTest::newRow("Bia's text") << QJsonObject {} << "Bom dia, pessoal!" << false
                                    << QStringList {"Bia", "Bom dia, pessoal!"};
        // An own message is said with the fixed own-sender label rather than a name.
        QTest::newRow("an own text") << QJsonObject {} << "Chego às nove" << true
                                     << QStringList {"Você", "Chego às nove"};
        // 248832 bytes / 1024 = 243, said with one decimal as 243.0 KB.
        QTest::newRow("a file with its size")
            << QJsonObject {{"kind", "file"},
                            {"attachment_url", "http://127.0.0.1:1/uploads/relatorio.pdf"},
                            {"attachment_name", "relatorio.pdf"},
                            {"attachment_size", 248832}}
            << "relatorio.pdf" << false << QStringList {"Bia", "Arquivo relatorio.pdf, 243.0 KB"};
        // A picture is announced by its kind before the caption.
        QTest::newRow("a picture with a caption")
            << QJsonObject {{"kind", "image"},
                            {"attachment_url", "http://127.0.0.1:1/uploads/praia.png"},
                            {"attachment_name", "praia.png"}}
            << "Olha a praia" << false << QStringList {"Bia", "Imagem", "Olha a praia"};
        // The quoted message sits between the sender and the reply's own text.
        QTest::newRow("a reply") << QJsonObject {{"reply_to_id", "x1"},
                                                 {"reply_to_sender", "Ana"},
                                                 {"reply_to_content", "Quem vem?"}}
                                 << "Eu vou" << false
                                 << QStringList {"Bia", "em resposta a Ana: Quem vem?", "Eu vou"};
        // The stored content is not what is said: audio_duration 14 comes out as 0:14.
        QTest::newRow("a voice clip")
            << QJsonObject {{"kind", "audio_ptt"},
                            {"attachment_url", "http://127.0.0.1:1/uploads/ptt.m4a"},
                            {"audio_duration", 14}}
            << "Mensagem de voz (14s)" << false << QStringList {"Bia", "Mensagem de voz, 0:14"};
        // Empty said: the name must be only the deleted text, and the content must never appear.
        QTest::newRow("deleted for everyone: nothing of it")
            << QJsonObject {{"deleted_for_everyone", true}} << "segredo" << false << QStringList {};
        // A call log has no sender part; the test appends its time at the end.
        QTest::newRow("a missed call") << QJsonObject {{"kind", "call_log"}} << "call:missed" << false
                                       << QStringList {"Chamada perdida"};
    }
    void messagesAreListItemsNamedByWhatTheyShow()
    {
        QFETCH(QJsonObject, extra);
        QFETCH(QString, content);
        QFETCH(bool, own);
        QFETCH(QStringList, said);
        Screen screen;
        QVERIFY(screen.open());
        // A first message fills row 0, so the tested one is always row 1.
        screen.stack.incoming(QStringLiteral("m0"), QStringLiteral("Primeira"));
        QVERIFY(screen.stack.waitCount(1));
        QString id = QStringLiteral("m1");
        if (own) {
            // The own message gets the id the post returns; no wait here, because the retrying
            // comparison below waits for the second row.
            id = screen.stack.postOwn(content);
            QVERIFY(!id.isEmpty());
        } else {
            screen.stack.incoming(id, content, extra);
            QVERIFY(screen.stack.waitCount(2));
        }
        QAccessibleInterface *list = screen.tree();
        QVERIFY(list);
        QCOMPARE(list->role(), QAccessible::List);
        QCOMPARE(list->text(QAccessible::Name), QStringLiteral("Mensagens"));
        QTRY_COMPARE(list->childCount(), 2);
        // The row is looked up through the filter model the list shows, then checked to be 1.
        QAccessibleInterface *item = list->child(screen.list->filtered()->rowOf(id));
        QVERIFY(item && item->isValid());
        QCOMPARE(item->role(), QAccessible::ListItem);
        QCOMPARE(item->parent(), list);
        QCOMPARE(list->indexOfChild(item), 1);
        const QString name = item->text(QAccessible::Name);
        // The state's second message is the one in row 1, and it tells whether that message ended
        // up deleted.
        const MessageEntity &m = screen.stack.state().currentMessages().at(1);
        if (m.isDeletedForEveryone) {
            QCOMPARE(name, MessageEntity::deletedText());
            return;
        }
        // Checked before the full comparison so that any leak of the content is reported with the
        // name itself.
        QVERIFY2(!name.contains(QLatin1String("segredo")), qPrintable(name));
        QStringList expected = said;
        // The time goes right after the first entry, or last for a call log: the plain text row
        // expects Bia, clock, Bom dia, pessoal!.
        if (!m.content.startsWith(QLatin1String("call:")))
            expected.insert(1, timeline::clockText(m.timestamp));
        else
            expected << timeline::clockText(m.timestamp);
        QCOMPARE(name, expected.join(QStringLiteral(", ")));
        // The same item again, at the place the row is drawn.
        QCOMPARE(list->child(1), item);
        const QRect rect = item->rect();
        // Hit-testing the centre of the item's rectangle must find the same interface.
        QCOMPARE(list->childAt(rect.center().x(), rect.center().y()), item);
    }

    void itemsFollowTheListAsItChanges()
    {
        Screen screen;
        QVERIFY(screen.open());
        // With no other message, the own one is row 0.
        const QString own = screen.stack.postOwn(QStringLiteral("Vou apagar isto"));
        QVERIFY(!own.isEmpty());
        QAccessibleInterface *list = screen.tree();
        // The interface is kept across the changes below to show that it follows its row.
        QAccessibleInterface *item = list->child(0);
        QVERIFY(item);
        QVERIFY(item->text(QAccessible::Name).endsWith(QLatin1String("Vou apagar isto")));
        // Deleted under the reader: the same item, now said as deleted.
        screen.stack.cubit.deleteMessageForEveryone(own);
        QTRY_VERIFY(screen.stack.state().currentMessages().at(0).isDeletedForEveryone);
        // The name is read again from the same pointer, not from a fresh child().
        QCOMPARE(item->text(QAccessible::Name), MessageEntity::deletedText());
        // Another conversation: the item is gone with its message.
        screen.stack.cubit.selectChannel(QStringLiteral("chan-outro"));
        QTRY_COMPARE(list->childCount(), 0);
        // child() on the emptied list gives null rather than a stale item.
        QVERIFY(!list->child(0));
    }

    void currentMessageIsTheFocusedItem()
    {
        Screen screen;
        QVERIFY(screen.open());
        // Rows 0, 1 and 2 hold a, b and c.
        for (const QString &id : {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")})
            screen.stack.incoming(id, QStringLiteral("Texto ") + id);
        QVERIFY(screen.stack.waitCount(3));
        QAccessibleInterface *list = screen.tree();
        QCOMPARE(list->role(), QAccessible::List);
        QCOMPARE(list->childCount(), 3);
        // Before the view has keyboard focus there is no focused item.
        QVERIFY(!list->focusChild());
        screen.view()->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(screen.view()->hasFocus());
        // Tab in: the newest message is the focused item.
        QCOMPARE(list->focusChild(), list->child(2));
        // Up moves the current message one row older, to b.
        QTest::keyClick(screen.view(), Qt::Key_Up);
        QCOMPARE(list->focusChild(), list->child(1));
        QVERIFY(list->child(1)->state().focused);
        QVERIFY(list->child(1)->state().selected);
        // Focus and selection both leave the previous row.
        QVERIFY(!list->child(2)->state().focused);
        QVERIFY(!list->child(2)->state().selected);
        // Its action "setFocus" moves the keyboard there, "showMenu" opens the menu the Menu key opens.
        QAccessibleActionInterface *actions = list->child(0)->actionInterface();
        QVERIFY(actions);
        QCOMPARE(actions->actionNames(),
                 (QStringList {QAccessibleActionInterface::setFocusAction(),
                               QAccessibleActionInterface::showMenuAction()}));
        // Acting on row 0 makes a the current message and the focused item.
        actions->doAction(QAccessibleActionInterface::setFocusAction());
        QCOMPARE(screen.view()->currentMessageId(), QStringLiteral("a"));
        QCOMPARE(list->focusChild(), list->child(0));
        // showMenu also moves the current message, here to b, before opening the menu.
        list->child(1)->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
        QCOMPARE(screen.view()->currentMessageId(), QStringLiteral("b"));
        QMenu *menu = nullptr;
        // The menu is found by object name among the list's descendants; the retry covers it
        // opening on a later event.
        QTRY_VERIFY((menu = screen.list->findChild<QMenu *>(QStringLiteral("messageContextMenu")))
                    != nullptr);
        QCOMPARE(menu->actions().constFirst()->text(), QStringLiteral("Reagir"));
        // Closed so it does not hold the keyboard when the next step moves focus.
        menu->close();
        // Another widget takes the keyboard: no item is focused, the current one stays selected.
        QWidget other(screen.list.get());
        // StrongFocus lets this child widget take keyboard focus from the view.
        other.setFocusPolicy(Qt::StrongFocus);
        other.show();
        other.setFocus();
        QTRY_VERIFY(other.hasFocus());
        QVERIFY(!list->focusChild());
        QVERIFY(!list->child(1)->state().focused);
        QVERIFY(list->child(1)->state().selected);
    }

    void composerFieldIsNamed_data()
    {
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QString>("name");
        // A known channel is named after it.
        QTest::newRow("a channel") << "chan-geral"
                                   << "Mensagem para #geral";
        // A channel id the stack knows nothing of gets the generic name.
        QTest::newRow("no conversation known") << "chan-nenhum"
                                               << "Mensagem para #conversa";
    }
    void composerFieldIsNamed()
    {
        QFETCH(QString, channel);
        QFETCH(QString, name);
        // A composer stack on its own, with no timeline.
        testsupport::ComposerStack stack;
        QVERIFY(stack.signInAndOpen(channel));
        // The interface belongs to the inner text field, not the input bar around it.
        QAccessibleInterface *field = QAccessible::queryAccessibleInterface(stack.bar->textInput()->field());
        QVERIFY(field);
        QCOMPARE(field->role(), QAccessible::EditableText);
        QCOMPARE(field->text(QAccessible::Name), name);
    }

    void sidebarRowsSayTheirUnreadCount_data()
    {
        // Row kinds travel as int and are cast back to SidebarRowKind in the test.
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("unread");
        QTest::addColumn<QString>("said");
        // With 0 unread the row says only its text.
        QTest::newRow("a channel, read") << int(SidebarRowKind::Channel) << 0 << "financeiro";
        // One unread takes the singular form.
        QTest::newRow("a channel, one unread")
            << int(SidebarRowKind::Channel) << 1 << "financeiro, 1 mensagem não lida";
        // Direct messages and members say the count the same way as channels, plural above one.
        QTest::newRow("a direct message, 250 unread")
            << int(SidebarRowKind::DirectMessage) << 250 << "financeiro, 250 mensagens não lidas";
        QTest::newRow("a member, three unread")
            << int(SidebarRowKind::Member) << 3 << "financeiro, 3 mensagens não lidas";
        // A contact request is said with its own wording around the text.
        QTest::newRow("a contact request")
            << int(SidebarRowKind::ContactRequest) << 0 << "Solicitação de contato de financeiro";
    }
    void sidebarRowsSayTheirUnreadCount()
    {
        QFETCH(int, kind);
        QFETCH(int, unread);
        QFETCH(QString, said);
        SidebarListView list;
        SidebarModel model;
        list.setModel(&model);
        // A header comes first, so the tested row is not the model's only row.
        SidebarRow header;
        header.kind = SidebarRowKind::Header;
        header.key = QStringLiteral("header:channels");
        header.text = QStringLiteral("📢 CANAIS");
        SidebarRow row;
        row.kind = SidebarRowKind(kind);
        row.key = QStringLiteral("row");
        row.text = QStringLiteral("financeiro");
        row.unread = unread;
        model.setRows({header, row});
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QAccessibleInterface *tree = QAccessible::queryAccessibleInterface(&list);
        QVERIFY(tree);
        QStringList names;
        // Every child's name is gathered, so the check does not depend on where the header puts
        // the row.
        for (int i = 0; i < tree->childCount(); ++i)
            names << tree->child(i)->text(QAccessible::Name);
        QVERIFY2(names.contains(said), qPrintable(names.join(QLatin1String(" | "))));
    }
};

// Creates the application and runs each slot, once per row of its _data table.
QTEST_MAIN(TestAccessibleTree)
#include "tst_accessible_tree.moc"
