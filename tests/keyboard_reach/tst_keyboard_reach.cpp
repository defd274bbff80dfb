// Guards that the keyboard alone reaches what the pointer reaches: the message list's current message
// (moved, framed and kept in view, its menu opened with the Menu key or Shift+F10, a reply and a
// reaction chosen from it), the sidebar's contact requests and "+" buttons, the composer's buttons in
// the Tab chain and round buttons pressed with Return and Enter, against the chat fake and the local
// service.

#include "fakes/demo_seed.h"
#include "features/chat/presentation/views/zorp_main_view.h"
#include "features/chat/presentation/widgets/channels_sidebar.h"
#include "features/chat/presentation/widgets/composer/chat_input_bar.h"
#include "features/chat/presentation/widgets/composer/chat_text_input.h"
#include "features/chat/presentation/widgets/composer/round_icon_button.h"
#include "features/chat/presentation/widgets/sidebar_list_view.h"
#include "features/chat/presentation/widgets/sidebar_model.h"
#include "features/chat/presentation/widgets/timeline/channel_message_list.h"
#include "features/chat/presentation/widgets/timeline/message_filter_model.h"
#include "features/chat/presentation/widgets/timeline/message_list_view.h"
#include "features/chat/presentation/widgets/timeline/quick_reaction_picker.h"
#include "support/chat_test_support.h"
#include "support/main_window_harness.h"
#include "timeline_support/timeline_stack.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_message_edit.h"
#include "tulvane/tulvane_modal_layer.h"
#include "tulvane/tulvane_overlay.h"
#include "tulvane/tulvane_theme.h"

#include <QApplication>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

using namespace vesk;
using vesk::testing::bia;
using vesk::testing::frame;
using vesk::testing::geral;
using vesk::testing::TimelineStack;
using vesk::testing::visiblePicker;

namespace {

// A key to press and the modifiers to hold with it, as one row of a data column. The modifiers
// default to none, so `{Qt::Key_Up}` is a plain Up. The key is kept as an int and cast back with
// `Qt::Key(...)` when it is sent.
struct Key
{
    int key;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

// Ana's list of the channel, shown, with `count` messages from Bia ("h0"...), one a minute up to now.
struct Screen
{
    // Installs the theme before any widget is built, then points the list's services at the local
    // server the stack runs. The 720 × 560 size has to hold fewer rows than 40 messages, or Home
    // and PageUp would have nothing to scroll.
    explicit Screen(ChannelMessageList::Options options = {})
    {
        tulvane::TulvaneTheme::install();
        TimelineServices services;
        services.chatServer = stack.serverUrl();
        list = std::make_unique<ChannelMessageList>(stack.cubit, std::move(options), std::move(services));
        list->resize(720, 560);
    }
    // Each step must succeed before the next one runs, and the first failure returns false so the
    // caller's QVERIFY names the setup. Showing and activating the window comes before the history
    // arrives: focus, and so the later tabIn, only holds in the active window.
    bool openWith(int count)
    {
        if (!stack.signInAndOpen())
            return false;
        list->show();
        list->activateWindow();
        if (!QTest::qWaitForWindowActive(list.get()))
            return false;
        stack.deliverHistory(count);
        // Waits up to 10 s until the list rests at the bottom with no scroll animation. Only then
        // is the first Tab sure to pick the newest message, and only then are rowTop and
        // scrollValue stable for shown().
        return stack.waitCount(count)
            && QTest::qWaitFor([&] { return view()->isAtBottom() && !view()->isScrollAnimating(); }, 10000);
    }
    // The list takes the keyboard as Tab gives it.
    bool tabIn()
    {
        // Focus given with the Tab reason, rather than by a mouse press, is what the tests expect
        // to make the frame appear. The row "Tab alone" checks the frame after no other key.
        view()->setFocus(Qt::TabFocusReason);
        return QTest::qWaitFor([&] { return view()->hasFocus(); });
    }
    MessageListView *view() const { return list->view(); }
    // Empty while nothing is current; the end of currentMessageLivesWithTheWorld relies on this.
    QString current() const { return view()->currentMessageId(); }
    // Rows are counted in the filtered model the view draws. A message the list's filter leaves
    // out has no row of its own there.
    int row(const QString &id) const { return list->filtered()->rowOf(id); }
    // Whether the row lies wholly inside the view.
    bool shown(const QString &id) const
    {
        const int r = row(id);
        // Puts the row into viewport coordinates: its top minus the scroll offset, with its own
        // height. The width of 1 plays no part. Example: rowTop 1000, scroll 600 and height 80
        // give top 400 and bottom 479, which lies inside a 560-high viewport.
        const QRect rect(0, view()->rowTop(r) - view()->scrollValue(), 1, view()->rowHeight(r));
        // QRect's bottom is top + height − 1, so this requires the row's last pixel line to be on
        // screen, not only its first.
        return rect.top() >= 0 && rect.bottom() < view()->viewport()->height();
    }
    void press(const QList<Key> &keys)
    {
        // Each key is sent to the view as a press and a release, in the given order. An empty list
        // leaves the view as Tab left it.
        for (const Key &k : keys)
            QTest::keyClick(view(), Qt::Key(k.key), k.modifiers);
    }

    TimelineStack stack;
    std::unique_ptr<ChannelMessageList> list;
};

// Polls for up to QTest's default wait for the menu under `within` and requires it to be visible.
// On timeout it returns null rather than a hidden menu, so the caller's QVERIFY(menu) fails at
// once.
QMenu *openMenu(QWidget *within)
{
    QMenu *found = nullptr;
    const bool open = QTest::qWaitFor([&] {
        found = within->findChild<QMenu *>(QStringLiteral("messageContextMenu"));
        return found && found->isVisible();
    });
    return open ? found : nullptr;
}

QStringList labels(QMenu *menu)
{
    // Labels come back in the order the menu shows them. That order is compared whole, and a
    // label's index is the number of Down presses needed to reach it.
    QStringList texts;
    for (QAction *action : menu->actions())
        texts << action->text();
    return texts;
}

// Accent pixels on the ring just outside the bubble of `row`: where the focus frame is drawn.
int framePixels(MessageListView *view, int row)
{
    // The grab has device pixels, but layout rectangles are in logical ones. Each point is
    // therefore multiplied by the device pixel ratio: at a ratio of 2, the logical point (30, 10)
    // reads the pixel at (60, 20).
    const QImage image = view->viewport()->grab().toImage();
    const qreal scale = image.devicePixelRatio();
    // The layout gives the bubble in row coordinates; moving it by the row's viewport origin puts
    // it where it was painted.
    const QRect bubble = view->layoutFor(row).bubble.translated(view->toViewport(row, QPoint(0, 0)));
    // The frame is looked for 4 px outside the bubble, and only on the ring's top and bottom
    // edges.
    const QRect ring = bubble.adjusted(-4, -4, 4, 4);
    int count = 0;
    // Skips 20 px at each end to keep off the rounded corners. A ring 308 px wide gives 267
    // columns on each of the 2 edges, so a count above 100 needs much of the frame, not a few
    // stray pixels.
    for (int x = ring.left() + 20; x < ring.right() - 20; ++x) {
        for (const int y : {ring.top(), ring.bottom()}) {
            const QColor pixel = image.pixelColor(QPoint(x, y) * scale);
            // A tolerance of 40 per channel accepts antialiased and blended frame pixels while
            // rejecting the bubble and background colours.
            if (qAbs(pixel.red() - tulvane::colors::accent.red()) < 40
                && qAbs(pixel.green() - tulvane::colors::accent.green()) < 40
                && qAbs(pixel.blue() - tulvane::colors::accent.blue()) < 40)
                ++count;
        }
    }
    return count;
}

// Takes the first visible MessageListView in findChildren order, or null if none is visible, so
// hidden lists under the same root are ignored.
MessageListView *shownMessageList(QWidget *root)
{
    for (MessageListView *view : root->findChildren<MessageListView *>())
        if (view->isVisible())
            return view;
    return nullptr;
}

} // namespace

// Lets Key and QList<Key> be the types of QTest data columns and of QFETCH.
Q_DECLARE_METATYPE(Key)
Q_DECLARE_METATYPE(QList<Key>)

class TestKeyboardReach : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row starts from 40 messages, h0 to h39, with the newest in view and the list focused by
    // Tab. It gives the keys pressed next and the id that must then be current.
    void keysMoveTheCurrentMessage_data()
    {
        QTest::addColumn<QList<Key>>("keys");
        QTest::addColumn<QString>("expected");
        QTest::newRow("Tab alone: the newest in view") << QList<Key> {} << "h39";
        QTest::newRow("Up twice") << QList<Key> {{Qt::Key_Up}, {Qt::Key_Up}} << "h37";
        QTest::newRow("Down at the end stays") << QList<Key> {{Qt::Key_Down}} << "h39";
        // h0 lies far above the first screen, so the shown() check in the test proves that Home
        // also scrolled.
        QTest::newRow("Home: the oldest, scrolled to") << QList<Key> {{Qt::Key_Home}} << "h0";
        QTest::newRow("Up at the top stays") << QList<Key> {{Qt::Key_Home}, {Qt::Key_Up}} << "h0";
        QTest::newRow("Down from the top") << QList<Key> {{Qt::Key_Home}, {Qt::Key_Down}} << "h1";
        QTest::newRow("End after Home") << QList<Key> {{Qt::Key_Home}, {Qt::Key_End}} << "h39";
        // The keypad's Up, sent with its modifier, must move like the plain arrow: h39 becomes
        // h38.
        QTest::newRow("keypad arrows") << QList<Key> {{Qt::Key_Up, Qt::KeypadModifier}} << "h38";
    }
    void keysMoveTheCurrentMessage()
    {
        QFETCH(QList<Key>, keys);
        QFETCH(QString, expected);
        Screen screen;
        QVERIFY(screen.openWith(40));
        QVERIFY(screen.tabIn());
        screen.press(keys);
        QCOMPARE(screen.current(), expected);
        QVERIFY(screen.shown(expected));
        QVERIFY(screen.view()->showsFocusFrame());
        // QTRY because painting happens after the key events are handled. The frame must be on the
        // current row, drawn with over 100 accent pixels.
        QTRY_VERIFY(framePixels(screen.view(), screen.row(expected)) > 100);
    }

    void pageKeysMoveAboutAView()
    {
        Screen screen;
        QVERIFY(screen.openWith(40));
        QVERIFY(screen.tabIn());
        MessageListView *view = screen.view();
        // The viewport height is read before PageUp, so it is the view that the page step is
        // measured against.
        const int height = view->viewport()->height();
        screen.press({{Qt::Key_PageUp}});
        const QString up = screen.current();
        // The top of the newest row, where the list stood before PageUp.
        const int endTop = view->rowTop(screen.row(QStringLiteral("h39")));
        // Several rows up, the row a view above, and shown.
        QVERIFY(screen.row(up) < screen.row(QStringLiteral("h37")));
        // PageUp may climb no more than one viewport plus the height of the row it lands on.
        // Example: with a 560 px viewport and a 60 px row, the new row's top is at most 620 px
        // above the newest row's top.
        QVERIFY(endTop - view->rowTop(screen.row(up)) <= height + view->rowHeight(screen.row(up)));
        QVERIFY(screen.shown(up));
        screen.press({{Qt::Key_PageDown}});
        // PageDown has to come back by more than one row from where PageUp stopped.
        QVERIFY(screen.row(screen.current()) > screen.row(up) + 1);
        QVERIFY(screen.shown(screen.current()));
    }

    void pointerUsersSeeNoFrame()
    {
        Screen screen;
        QVERIFY(screen.openWith(5));
        const int r = screen.row(QStringLiteral("h2"));
        const QRect bubble = screen.view()->layoutFor(r).bubble;
        // The bubble's centre is mapped from row coordinates to the viewport to get its vertical
        // position.
        const QPoint at = screen.view()->toViewport(r, bubble.center() + QPoint(0, 0));
        // The click falls inside the bubble, 4 px in from its right edge, at the height of its
        // centre.
        QTest::mouseClick(screen.view()->viewport(), Qt::LeftButton, {}, QPoint(bubble.right() - 4, at.y()));
        QVERIFY(screen.view()->hasFocus());
        // The press chose where the keyboard goes on from, without a frame; a key shows it.
        QCOMPARE(screen.current(), QStringLiteral("h2"));
        QVERIFY(!screen.view()->showsFocusFrame());
        // Checked at once, with no wait: a click must leave not a single accent pixel on the ring.
        QCOMPARE(framePixels(screen.view(), r), 0);
        screen.press({{Qt::Key_Down}});
        QCOMPARE(screen.current(), QStringLiteral("h3"));
        QVERIFY(screen.view()->showsFocusFrame());
    }

    void menuKeysOpenTheMessageMenu_data()
    {
        // Each row gives the key that opens the menu, whether the target message is one's own, and
        // which entry to choose.
        QTest::addColumn<Key>("key");
        QTest::addColumn<bool>("own");
        QTest::addColumn<QString>("choose");
        QTest::newRow("Menu key on Bia's message, reply") << Key {Qt::Key_Menu} << false << "Responder";
        QTest::newRow("Shift+F10 on Bia's message, reply")
            << Key {Qt::Key_F10, Qt::ShiftModifier} << false << "Responder";
        QTest::newRow("Menu key on Bia's message, react") << Key {Qt::Key_Menu} << false << "Reagir";
        QTest::newRow("Shift+F10 on an own message, react")
            << Key {Qt::Key_F10, Qt::ShiftModifier} << true << "Reagir";
        QTest::newRow("Menu key on an own message, reply") << Key {Qt::Key_Menu} << true << "Responder";
    }
    void menuKeysOpenTheMessageMenu()
    {
        QFETCH(Key, key);
        QFETCH(bool, own);
        QFETCH(QString, choose);
        Screen screen;
        // Three messages, h0 to h2, so without an own message h2 is the newest and becomes current
        // on Tab.
        QVERIFY(screen.openWith(3));
        QString target = QStringLiteral("h2");
        if (own) {
            // An own message becomes the newest. The wait for scrolling to stop lets it be in view
            // before Tab chooses the current message.
            target = screen.stack.postOwn(QStringLiteral("Ligo às 15h"));
            QVERIFY(!target.isEmpty());
            QTRY_VERIFY(!screen.view()->isScrollAnimating());
        }
        QVERIFY(screen.tabIn());
        QCOMPARE(screen.current(), target);
        screen.press({key});
        QMenu *menu = openMenu(screen.list.get());
        QVERIFY(menu);
        // Four entries are always present. Own messages add editing and deleting for everyone, at
        // the end.
        QStringList expected {"Reagir", "Responder", "Encaminhar", "Copiar texto"};
        if (own)
            expected << "Editar"
                     << "Apagar para Todos";
        QCOMPARE(labels(menu), expected);
        // The first entry is chosen already: the keys walk from it.
        QCOMPARE(menu->activeAction(), menu->actions().constFirst());
        // The frame stays on the message the menu is for.
        QVERIFY(screen.view()->showsFocusFrame());
        // The entry's index is the number of Down presses. With the labels above, "Responder"
        // needs one Down before Return, and "Reagir" is chosen by Return alone.
        const int steps = int(labels(menu).indexOf(choose));
        for (int i = 0; i < steps; ++i)
            QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
        QTRY_VERIFY(!menu || !menu->isVisible());
        if (choose == QLatin1String("Responder")) {
            // Choosing reply sets replyingToMessage in the state for the message the menu was
            // opened on, and the reaction part is skipped.
            QTRY_VERIFY(screen.stack.state().replyingToMessage.has_value());
            QCOMPARE(screen.stack.state().replyingToMessage->id, target);
            return;
        }
        // The strip takes the keyboard: Right to the heart, Return sends it.
        QuickReactionPicker *picker = nullptr;
        // The assignment sits inside QTRY, so the picker is looked for again until one is visible.
        QTRY_VERIFY((picker = visiblePicker()) != nullptr);
        QTRY_VERIFY(picker->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // Exactly one reaction frame must reach the server, with the expected emoji and the
        // message the menu was for.
        QTRY_COMPARE(screen.stack.sent(QStringLiteral("chat_reaction")).size(), 1);
        const QJsonObject reaction = screen.stack.lastPayload(QStringLiteral("chat_reaction"));
        QCOMPARE(reaction.value(QLatin1String("emoji")).toString(), QStringLiteral("\u2764\uFE0F"));
        QCOMPARE(reaction.value(QLatin1String("message_id")).toString(), target);
        // After sending, the picker closes by itself.
        QTRY_VERIFY(!visiblePicker());
    }

    void currentMessageLivesWithTheWorld()
    {
        Screen screen;
        QVERIFY(screen.openWith(3));
        const QString own = screen.stack.postOwn(QStringLiteral("Vou apagar isto"));
        QVERIFY(!own.isEmpty());
        QVERIFY(screen.tabIn());
        QCOMPARE(screen.current(), own);
        // A new message below keeps the current one where it is.
        screen.stack.incoming(QStringLiteral("n1"), QStringLiteral("chegou agora"));
        QVERIFY(screen.stack.waitCount(5));
        QCOMPARE(screen.current(), own);
        // Deleted for everyone under the keyboard: still current, a placeholder with no menu.
        screen.stack.cubit.deleteMessageForEveryone(own);
        // Index 3 is the own message, after h0 to h2. It stays in the list as a deleted
        // placeholder and keeps its id.
        QTRY_VERIFY(screen.stack.state().currentMessages().at(3).isDeletedForEveryone);
        QCOMPARE(screen.stack.state().currentMessages().at(3).id, own);
        QCOMPARE(screen.current(), own);
        screen.press({{Qt::Key_Menu}});
        // Checked at once: no menu named "messageContextMenu" may even exist after Menu on a
        // placeholder.
        QVERIFY(!screen.list->findChild<QMenu *>(QStringLiteral("messageContextMenu")));
        // The placeholder still takes part in navigation: Down moves from it to "n1".
        screen.press({{Qt::Key_Down}});
        QCOMPARE(screen.current(), QStringLiteral("n1"));
        // Another conversation: nothing current until the keyboard comes back.
        screen.stack.cubit.selectChannel(QStringLiteral("chan-outro"));
        QTRY_COMPARE(screen.stack.state().selectedChannelId, QStringLiteral("chan-outro"));
        // Changing channels leaves no current message, so currentMessageId is empty.
        QTRY_VERIFY(screen.current().isEmpty());
    }

    // Starts from h0, h1 and h2 with the given message current, which is then deleted and so
    // leaves the filtered list. The expected neighbour is the next row, or the previous one when
    // the last row goes.
    void currentGoesToANeighbourWhenItsRowGoes_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("expected");
        QTest::newRow("one in the middle: the one after") << "h1"
                                                          << "h2";
        QTest::newRow("the last: the one before") << "h2"
                                                  << "h1";
        QTest::newRow("the first: the one after") << "h0"
                                                  << "h1";
    }
    void currentGoesToANeighbourWhenItsRowGoes()
    {
        QFETCH(QString, current);
        QFETCH(QString, expected);
        // A list that leaves deleted messages out, as the attachments tab leaves out what is no file.
        ChannelMessageList::Options options;
        // With this filter a deleted message is removed from the filtered model instead of staying
        // as a placeholder, which is what moves the current message on.
        options.filter = [](const MessageEntity &m) { return !m.isDeletedForEveryone; };
        Screen screen(options);
        QVERIFY(screen.openWith(3));
        QVERIFY(screen.tabIn());
        screen.view()->moveCurrentTo(screen.row(current));
        QCOMPARE(screen.current(), current);
        // Bia deletes it for everyone while it is current here.
        screen.stack.server().sendToAll(frame(QStringLiteral("chat_message_delete"),
                                              QJsonObject {{QStringLiteral("message_id"), current}}, geral,
                                              bia.userId));
        // Three rows become two once the deleted one is filtered out.
        QTRY_COMPARE(screen.list->filtered()->rowCount(), 2);
        QTRY_COMPARE(screen.current(), expected);
        QVERIFY(screen.view()->showsFocusFrame());
        // The Menu key must work on the neighbour that took over. The menu is closed again so that
        // no popup outlives the test.
        screen.press({{Qt::Key_Menu}});
        QMenu *menu = openMenu(screen.list.get());
        QVERIFY(menu);
        menu->close();
    }

    // Return, keypad Enter and Space accept the request; Delete refuses it.
    void contactRequestAnsweredByKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("Return accepts") << int(Qt::Key_Return) << true;
        QTest::newRow("keypad Enter accepts") << int(Qt::Key_Enter) << true;
        QTest::newRow("Space accepts") << int(Qt::Key_Space) << true;
        QTest::newRow("Delete refuses") << int(Qt::Key_Delete) << false;
    }
    void contactRequestAnsweredByKeys()
    {
        QFETCH(int, key);
        QFETCH(bool, accepted);
        // Runs the whole main window against the local service, whose seed includes a pending
        // contact request.
        MainWindowHarness harness;
        QVERIFY(harness.start());
        auto *view = qobject_cast<ZorpMainView *>(harness.rootScreen());
        SidebarListView *list = view->sidebar()->list();
        SidebarModel *model = view->sidebar()->model();
        list->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(list->hasFocus());
        // Down from the top until the request card: the keyboard stops on it.
        for (int i = 0; i < model->rowCount(); ++i) {
            const SidebarRow *row = model->rowAt(list->currentIndex().row());
            if (row && row->kind == SidebarRowKind::ContactRequest)
                break;
            QTest::keyClick(list, Qt::Key_Down);
        }
        const SidebarRow *row = model->rowAt(list->currentIndex().row());
        QVERIFY(row && row->kind == SidebarRowKind::ContactRequest);
        // Keypad Enter carries the keypad modifier, as a real keypad sends it.
        QTest::keyClick(list, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        QVERIFY(QTest::qWaitFor(
            [&] { return !harness.service.chat().receivedOfType("contact_response").isEmpty(); }));
        // Only the first contact_response is checked. Its payload's accepted flag must match the
        // key pressed.
        const QJsonObject response = harness.service.chat().receivedOfType("contact_response").first();
        QCOMPARE(response.value("target_id").toString(), QStringLiteral("lucas@vesk.local"));
        QCOMPARE(response.value("payload").toObject().value("accepted").toBool(), accepted);
        // Once answered, the request leaves the state's pending list.
        QVERIFY(harness.waitForState([](const ChatState &s) { return s.pendingContactRequests.isEmpty(); }));
    }

    void sidebarPlusButtonsTakeTheKeyboard_data()
    {
        // Each row gives a sidebar header key and the class of the dialog its "+" must open, with
        // its namespace, as metaObject reports it.
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("dialog");
        QTest::newRow("members' +") << "header:contacts"
                                    << "vesk::AddContactDialog";
        QTest::newRow("channels' +") << "header:channels"
                                     << "vesk::CreateChannelDialog";
        QTest::newRow("rooms' +") << "header:rooms"
                                  << "vesk::CreateChannelDialog";
    }
    void sidebarPlusButtonsTakeTheKeyboard()
    {
        QFETCH(QString, header);
        QFETCH(QString, dialog);
        MainWindowHarness harness;
        QVERIFY(harness.start());
        // Chooses the seeded workspace and waits for its five members, so the sidebar shows all
        // three sections with their headers.
        harness.chat().selectWorkspace(QLatin1String(fakes::DemoSeed::kCompanyId));
        QVERIFY(harness.waitForMembers(5));
        auto *view = qobject_cast<ZorpMainView *>(harness.rootScreen());
        SidebarListView *list = view->sidebar()->list();
        SidebarModel *model = view->sidebar()->model();
        // The header row has to exist before the walk looks for its index.
        QTRY_VERIFY(model->indexOfKey(header) >= 0);
        list->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(list->hasFocus());
        // Starts at the last row and walks up one step at a time, at most rowCount times, so
        // headers must be stops on the way.
        QTest::keyClick(list, Qt::Key_End);
        // Up from the end, one stop at a time, until the header.
        for (int i = 0; i < model->rowCount() && list->currentIndex().row() != model->indexOfKey(header); ++i)
            QTest::keyClick(list, Qt::Key_Up);
        QCOMPARE(list->currentIndex().row(), model->indexOfKey(header));
        // Return on a header acts as its "+". The dialog shows in the window's overlay, whose top
        // layer holds it.
        QTest::keyClick(list, Qt::Key_Return);
        tulvane::TulvaneModalLayer *top = nullptr;
        QTRY_VERIFY((top = tulvane::TulvaneOverlay::of(&harness.window()).topLayer()) != nullptr);
        // The top layer's content is compared by class name, so the right dialog is told apart
        // from any other modal.
        QCOMPARE(QString::fromLatin1(top->content()->metaObject()->className()), dialog);
    }

    void tabRunsFromTheMessagesThroughTheComposer()
    {
        MainWindowHarness harness;
        QVERIFY(harness.start());
        auto *view = qobject_cast<ZorpMainView *>(harness.rootScreen());
        harness.chat().selectWorkspace(QLatin1String(fakes::DemoSeed::kCompanyId));
        QVERIFY(harness.waitForMembers(5));
        // Opens the seeded general channel and waits for its history, so a message list and the
        // composer are both shown.
        view->openConversation(fakes::DemoSeed::geralId());
        QVERIFY(harness.waitForHistory());
        MessageListView *messages = shownMessageList(harness.rootScreen());
        QVERIFY(messages);
        auto *bar = harness.rootScreen()->findChild<ChatInputBar *>();
        QVERIFY(bar && bar->isVisible());
        messages->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(messages->hasFocus());
        ChatTextInput *input = bar->textInput();
        // The order Tab must follow from the message list: attach, emoji, then the text field.
        const QList<QWidget *> expected {static_cast<QWidget *>(input->attachButton()),
                                         static_cast<QWidget *>(input->emojiButton()),
                                         static_cast<QWidget *>(input->field())};
        QList<QWidget *> visited;
        for (int i = 0; i < expected.size(); ++i) {
            // Tab goes to whatever has focus at each step, so every hop is made from where the
            // previous one landed.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited << QApplication::focusWidget();
        }
        QCOMPARE(visited, expected);
        // And back with Shift+Tab.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(input->emojiButton()));
    }

    // Return, keypad Enter and Space press the button once. Return with Shift or Ctrl must not
    // press it.
    void roundButtonsAnswerReturnAndEnter_data()
    {
        QTest::addColumn<Key>("key");
        QTest::addColumn<int>("clicks");
        QTest::newRow("Return") << Key {Qt::Key_Return} << 1;
        QTest::newRow("keypad Enter") << Key {Qt::Key_Enter, Qt::KeypadModifier} << 1;
        QTest::newRow("Space") << Key {Qt::Key_Space} << 1;
        QTest::newRow("Shift+Return") << Key {Qt::Key_Return, Qt::ShiftModifier} << 0;
        QTest::newRow("Ctrl+Return") << Key {Qt::Key_Return, Qt::ControlModifier} << 0;
    }
    void roundButtonsAnswerReturnAndEnter()
    {
        QFETCH(Key, key);
        QFETCH(int, clicks);
        QWidget window;
        // A bare window with only the button, so no composer code handles the keys instead.
        auto *button = new RoundIconButton(ComposerIcons::Glyph::Add, tulvane::colors::accent, 36, &window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        button->setFocus(Qt::TabFocusReason);
        // The spy is made after focus is given, so only the key press can count.
        QSignalSpy clicked(button, &QAbstractButton::clicked);
        QTest::keyClick(button, Qt::Key(key.key), key.modifiers);
        QCOMPARE(clicked.size(), clicks);
    }
};

// QTEST_MAIN creates the QApplication the widgets need; the .moc include is required because the
// Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestKeyboardReach)
#include "tst_keyboard_reach.moc"
