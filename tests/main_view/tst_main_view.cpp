// Guards the signed-in main view: wide and narrow layouts, the sidebar handle, the global search keys,
// invite banners, the vault and its way back, the rail with its add dialog, the top bar and the
// profile badge, against the chat and account fakes with the demo data.
#include "corvanek_zorp_app.h"
#include "fakes/demo_seed.h"
#include "features/auth/presentation/auth_cubit.h"
#include "features/auth/presentation/views/personal_email_onboarding_modal.h"
#include "features/call/presentation/widgets/device_picker_menu.h"
#include "features/chat/data/zorp_server_client.h"
#include "features/chat/presentation/cubit/chat_cubit.h"
#include "features/chat/presentation/views/zorp_main_view.h"
#include "features/chat/presentation/widgets/add_workspace_dialog.h"
#include "features/chat/presentation/widgets/avatar_widget.h"
#include "features/chat/presentation/widgets/channel_area.h"
#include "features/chat/presentation/widgets/channel_top_bar.h"
#include "features/chat/presentation/widgets/channel_top_bar_model.h"
#include "features/chat/presentation/widgets/channels_sidebar.h"
#include "features/chat/presentation/widgets/dialogs/confirmation_dialog.h"
#include "features/chat/presentation/widgets/group_invite_banners.h"
#include "features/chat/presentation/widgets/hub/mobile_chat_hub.h"
#include "features/chat/presentation/widgets/member_avatar_stack.h"
#include "features/chat/presentation/widgets/quick_switch_strip.h"
#include "features/chat/presentation/widgets/settings/my_profile_dialog.h"
#include "features/chat/presentation/widgets/sidebar_drag_handle.h"
#include "features/chat/presentation/widgets/timeline/channel_message_list.h"
#include "features/chat/presentation/widgets/timeline/message_list_view.h"
#include "features/chat/presentation/widgets/user_profile_badge.h"
#include "features/chat/presentation/widgets/workspace_rail.h"
#include "features/chat/presentation/widgets/workspace_tile.h"
#include "support/chat_test_support.h"
#include "support/main_window_harness.h"
#include "support/screen_artifacts.h"
#include "support/screen_checks.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_message_edit.h"
#include "tulvane/tulvane_modal_layer.h"
#include "tulvane/tulvane_overlay.h"
#include "unsent_quit_guard.h"

#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace vesk;
using fakes::DemoSeed;
using testsupport::ScreenArtifacts;
using testsupport::ScreenChecks;

namespace {

// Returns the harness's root screen as the main view. qobject_cast yields null when that root is
// some other screen, so every caller that dereferences the result relies on a signed-in standard
// root.
ZorpMainView *mainView(MainWindowHarness &harness)
{
    return qobject_cast<ZorpMainView *>(harness.rootScreen());
}

// A field that counts the Escape presses that reach it.
class EscapeCounter : public QLineEdit
{
public:
    // Counts only KeyPress events for Escape. Releases never reach keyPressEvent, so one sendKey
    // adds at most one to the count.
    int escapes = 0;

protected:
    // Counts first and then hands the event to QLineEdit, so the field still edits normally. An
    // Escape that the main view stops before it gets here leaves the count unchanged, which is
    // what the search test measures.
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Escape)
            ++escapes;
        QLineEdit::keyPressEvent(event);
    }
};

// Delivers a press and then a release straight to `target` with QApplication::sendEvent, so both
// are handled before this returns and no event loop has to run. Neither event carries text.
// `autoRepeat` marks both as repeats of a held key.
void sendKey(QWidget *target, Qt::Key key, Qt::KeyboardModifiers modifiers, bool autoRepeat = false)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, QString(), autoRepeat);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, QString(), autoRepeat);
    QApplication::sendEvent(target, &release);
}

// Scans every join_channel frame that the fake chat server has received, not only the latest, and
// counts those whose channel_id equals `channelId`. For example, frames for "a", "b" and "a" give
// 2 for "a". The tests use this to tell one join from a second join of the same conversation.
int joinsOf(MainWindowHarness &harness, const QString &channelId)
{
    int count = 0;
    for (const QJsonObject &join : harness.service.chat().receivedOfType("join_channel"))
        count += join.value("channel_id").toString() == channelId ? 1 : 0;
    return count;
}

// Pixels of `area` within a small distance of `colour`.
int pixelsNear(const QImage &image, const QRect &area, const QColor &colour)
{
    // The tally of pixels within the colour distance below. Alpha is not compared.
    int count = 0;
    // The grabbed image is in device pixels while `area` is in logical pixels. The rectangle is
    // scaled by the image's ratio: at ratio 2, the area (10,5) 20×10 becomes (20,10) 40×20.
    const qreal ratio = image.devicePixelRatio();
    const QRect scaled(area.topLeft() * ratio, area.size() * ratio);
    // QRect's bottom() and right() are inclusive, so the `<=` loops cover the whole scaled
    // rectangle and no pixel beyond it.
    for (int y = scaled.top(); y <= scaled.bottom(); ++y) {
        for (int x = scaled.left(); x <= scaled.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // The distance is the sum of the absolute red, green and blue differences, and the
            // bool result adds 0 or 1. A pixel (200,30,30) against (210,40,35) differs by 10+10+5
            // = 25 < 40 and counts. A pixel (170,30,30) differs by 40+10+5 = 55 and does not.
            count += qAbs(pixel.red() - colour.red()) + qAbs(pixel.green() - colour.green())
                    + qAbs(pixel.blue() - colour.blue())
                < 40;
        }
    }
    return count;
}

// Checks the whole window as the user sees it, at rest, and keeps its picture.
void screenshot(MainWindowHarness &harness, const QString &name)
{
    // Waits until the harness reports the window at rest, so the design checks and the saved
    // picture see the settled frame rather than one drawn mid-animation or mid-layout.
    QVERIFY(harness.waitAtRest());
    ScreenChecks::verifyDesign(&harness.window());
    // An empty path from saveScreenshot counts as a failure, so a picture that could not be
    // written fails the test.
    QVERIFY(!ScreenArtifacts::saveScreenshot(&harness.window(), name).isEmpty());
}

// Builds a conversation with the fixed id "chan-x" and members u0…u(members−1). The first `online`
// of them are marked online. For example, (text, 5, 2) gives u0 and u1 online and u2 to u4
// offline. An `online` larger than `members` just marks all of them.
ChannelEntity conversationWith(ChannelType type, int members, int online)
{
    ChannelEntity channel;
    channel.id = QStringLiteral("chan-x");
    channel.name = QStringLiteral("x");
    channel.type = type;
    for (int i = 0; i < members; ++i) {
        GroupMemberEntity member;
        member.userId = QStringLiteral("u%1").arg(i);
        member.email = QStringLiteral("u%1@vesk.test").arg(i);
        // A member counts as online by position, which lets the status rows ask for an exact
        // number of online members.
        member.isOnline = i < online;
        channel.members.append(member);
    }
    return channel;
}

// A company where the user's role is `role`, with `channel` open.
ChatState companyWith(const ChannelEntity &channel, const QString &role = QStringLiteral("ADMIN"))
{
    // Returns a state with the personal workspace and one company, "corp-x", whose role field is
    // `role`. The company is selected and holds only `channel`, which is also the selected
    // channel. Code that reads the current channel therefore sees `channel`, and code that reads
    // the role sees `role`.
    ChatState state;
    state.workspaces = {{ChatState::kPersonalWorkspaceId, "Espaço Pessoal", "🏠", false, true, {}, {}},
                        {"corp-x", "Empresa X", "🏢", true, false, QString("corp-x"), role}};
    state.selectedWorkspaceId = QStringLiteral("corp-x");
    state.channelsByWorkspace.insert(state.selectedWorkspaceId, {channel});
    state.selectedChannelId = channel.id;
    return state;
}

// The member with `email` while the sidebar shows them online.
std::optional<WorkspaceMemberEntity> onlineMember(const ChatState &state, QLatin1String email)
{
    // Returns the first member whose e-mail matches and who is online, and nothing while that
    // member is absent or still offline. waitForState can therefore poll it until presence has
    // arrived, and callers may then dereference the result.
    for (const WorkspaceMemberEntity &member : state.members) {
        if (member.email == email && member.isOnline)
            return member;
    }
    return std::nullopt;
}

// A group invite from Carla to the group `channelId`, as the chat server sends it.
QString invite(const QString &channelId)
{
    // Wraps the payload with testing::frame under the type group_invite, `channelId` as the
    // frame's channel and the inviter's address as its sender. The group is named "Turma " plus
    // the id, so each of many invites carries a distinct name.
    return testing::frame(QStringLiteral("group_invite"),
                          QJsonObject {{"channel_id", channelId},
                                       {"channel_name", QString(QStringLiteral("Turma ") + channelId)},
                                       {"inviter_name", "Carla Dias"}},
                          channelId, QStringLiteral("carla@vesk.local"));
}

// Banners made under `banners` from now on.
struct BannersMade : QObject
{
    // Watches the scroll area's content widget, so only children added directly under it are seen.
    // Banners that already exist when this object is made are never counted.
    explicit BannersMade(GroupInviteBanners *banners) { banners->widget()->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        // ChildAdded also fires for non-widget children such as layouts. The isWidgetType test
        // keeps those out, so the count is of new widgets only.
        if (event->type() == QEvent::ChildAdded && static_cast<QChildEvent *>(event)->child()->isWidgetType())
            ++count;
        // Returning false leaves every event to go on to the content widget, so watching does not
        // change how the banners behave.
        return false;
    }
    // Zero until a widget is added. The tests compare it with the number of invites, or with zero,
    // to show that existing banners are kept and never rebuilt.
    int count = 0;
};

} // namespace

class MainViewTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A user whose account asks for a personal address reaches the standard root with the main
    // view. The onboarding modal then appears on the overlay's top layer, and only after the
    // account checks have begun.
    void signedInStandardRootIsTheMainView()
    {
        MainWindowHarness harness;
        // Set before start() so the fake account server already asks for a personal address when
        // the first checks run.
        harness.askPersonalEmail();
        QVERIFY(harness.start());
        ZorpMainView *view = mainView(harness);
        QVERIFY(view);
        QCOMPARE(harness.gate().root(), ZorpAuthGate::Root::Standard);
        // After the first frame the account checks start: a company address is asked for a personal one.
        QVERIFY(QTest::qWaitFor([&] { return view->accountChecksStarted(); }));
        // The overlay shared by the view's window. Modals live in its top layer, which is null
        // when none is open.
        auto &overlay = tulvane::TulvaneOverlay::of(view);
        QVERIFY(QTest::qWaitFor([&] {
            return overlay.topLayer() && overlay.topLayer()->findChild<PersonalEmailOnboardingModal *>();
        }));
    }

    // Each row gives a conversation's kind, topic, member count, online count and people in its
    // voice room, with the status text and dot colour expected from channelStatus. The enum values
    // travel as ints through the data table.
    void statusLineFollowsTheConversation_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("topic");
        QTest::addColumn<int>("members");
        QTest::addColumn<int>("online");
        QTest::addColumn<int>("inRoom");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("dot");
        const int text = int(ChannelType::text);
        const int dm = int(ChannelType::directMessage);
        const int room = int(ChannelType::voiceHuddle);
        const int none = int(StatusDot::None);
        const int green = int(StatusDot::Green);
        // A direct message takes its line from the peer's presence: with one of two members online
        // it reads as online with a green dot, and with none online as offline with a grey dot.
        QTest::newRow("dm online") << dm << QString() << 2 << 1 << 0 << "Online agora" << green;
        QTest::newRow("dm offline") << dm << QString() << 2 << 0 << 0 << "Offline" << int(StatusDot::Grey);
        QTest::newRow("empty room") << room << QString() << 3 << 0 << 0 << "Sala de voz" << none;
        QTest::newRow("room of two") << room << QString() << 3 << 0 << 2 << "2 conectados no Huddle" << green;
        QTest::newRow("topic") << text << " Planejamento " << 3 << 1 << 0 << "Planejamento" << none;
        // A topic of spaces is treated as absent, so the line falls back to the counts: 3 members,
        // of whom u0 is online, give the count text and a green dot.
        QTest::newRow("blank topic, one online")
            << text << "   " << 3 << 1 << 0 << QString::fromUtf8("3 membros • 1 online") << green;
        QTest::newRow("one member") << text << QString() << 1 << 0 << 0 << "1 membro" << none;
        // With no members, no topic and nobody in the room, the line is empty and has no dot.
        QTest::newRow("nobody") << text << QString() << 0 << 0 << 0 << QString() << none;
    }

    // Builds the row's conversation and checks the pure status function alone, with no window or
    // harness involved.
    void statusLineFollowsTheConversation()
    {
        QFETCH(int, type);
        QFETCH(QString, topic);
        QFETCH(int, members);
        QFETCH(int, online);
        QFETCH(int, inRoom);
        ChannelEntity channel = conversationWith(ChannelType(type), members, online);
        // A null topic from the table leaves the channel's topic at its default, while "   " is
        // not null and is assigned. This is how the rows tell a missing topic from a blank one.
        if (!topic.isNull())
            channel.topic = topic;
        // A direct message is online with its peer.
        channel.isOnline = online > 0;
        // Fills the voice room with the first `inRoom` member ids. For "room of two" that is u0
        // and u1, which gives the two-connected text and a green dot even though nobody is online.
        for (int i = 0; i < inRoom; ++i)
            channel.activeVoiceUsers.append(QStringLiteral("u%1").arg(i));
        // channelStatus reads only the channel, so the same function can serve the top bar's model
        // without a view.
        const ChannelStatus status = channelStatus(channel);
        QTEST(status.text, "text");
        QTEST(int(status.dot), "dot");
    }

    // Checks channelTopBarModel as a pure function of the state, the narrow flag and an optional
    // peer. No peer is given here, so every avatar comes from the conversation itself.
    void topBarModelOfAConversation()
    {
        const std::optional<WorkspaceMemberEntity> noPeer;
        // Five members: three avatars and "+2"; three members: no "+"; narrow: no stack.
        std::optional<ChannelTopBarModel> model
            = channelTopBarModel(companyWith(conversationWith(ChannelType::text, 5, 0)), false, noPeer);
        // With 5 members the stack holds 3 avatars and stackMore is 5 − 3 = 2. Dereferencing the
        // optional relies on a model existing whenever a channel is selected.
        QCOMPARE(model->stack.size(), 3);
        QCOMPARE(model->stackMore, 2);
        QVERIFY(model->showStack());
        // The account server sends the role in capitals; any case is an administrator.
        QVERIFY(model->showAdmin);
        // The second argument is the narrow flag. Here it is true and the role is lower-case,
        // which shows that the narrow layout drops the stack but keeps the badge.
        model = channelTopBarModel(companyWith(conversationWith(ChannelType::text, 3, 0), "admin"), true,
                                   noPeer);
        QCOMPARE(model->stackMore, 0);
        QVERIFY(!model->showStack());
        QVERIFY(model->showAdmin);
        // Any role other than an administrator's, here "MEMBER", gives no badge.
        model = channelTopBarModel(companyWith(conversationWith(ChannelType::text, 3, 0), "MEMBER"), false,
                                   noPeer);
        QVERIFY(!model->showAdmin);

        // A direct message whose peer is unknown: the conversation's own emoji, else "👤"; no badge.
        ChannelEntity dm = conversationWith(ChannelType::directMessage, 0, 0);
        // The conversation's own emoji stands in for the unknown peer's face, and the model
        // carries no photo address.
        dm.avatar = QStringLiteral("🐙");
        model = channelTopBarModel(companyWith(dm), false, noPeer);
        QCOMPARE(model->avatar.emoji, QStringLiteral("🐙"));
        QVERIFY(model->avatar.photoUrl.isEmpty());
        QVERIFY(!model->showAdmin);
        // With the avatar emptied, the model falls back to the generic person emoji.
        dm.avatar.reset();
        QCOMPARE(channelTopBarModel(companyWith(dm), false, noPeer)->avatar.emoji, QStringLiteral("👤"));
    }

    // 767 and 768 sit on either side of the width where the view turns narrow. 1280 leaves room,
    // even beside the widest sidebar, for the Huddle label and the composer's whole hint.
    void layoutFollowsTheWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("narrow");
        // With the widest sidebar: whether "Huddle" keeps its text or only its icon, and whether the
        // composer's hint shows whole or elided on its one line.
        QTest::addColumn<bool>("huddleText");
        QTest::addColumn<bool>("wholeHint");
        // At 767 nothing in the wide-only block runs, so the label and hint columns are unused for
        // that row.
        QTest::newRow("767") << 767 << true << false << false;
        QTest::newRow("768") << 768 << false << false << false;
        QTest::newRow("1280") << 1280 << false << true << true;
    }

    // For each width, the narrow layout hides the rail, the sidebar and the handle and shows the
    // hub. The wide layout keeps the channel area at its minimum width whatever the sidebar's
    // chosen width.
    void layoutFollowsTheWidth()
    {
        QFETCH(int, width);
        QFETCH(bool, narrow);
        QFETCH(bool, huddleText);
        QFETCH(bool, wholeHint);
        MainWindowHarness harness;
        // Starts signed in as the demo user at the row's width and a fixed height of 720.
        QVERIFY(harness.start(QLatin1String(MainWindowHarness::kAna), {width, 720}));
        ZorpMainView *view = mainView(harness);
        QCOMPARE(view->width(), width);
        QCOMPARE(view->isNarrow(), narrow);
        QCOMPARE(view->rail()->isVisible(), !narrow);
        QCOMPARE(view->sidebar()->isVisible(), !narrow);
        QCOMPARE(view->dragHandle()->isVisible(), !narrow);
        // The cast gives both branches of the conditional the common type QWidget *.
        QCOMPARE(view->shownContent(),
                 narrow ? view->hubSlot() : static_cast<QWidget *>(view->channelArea()));
        if (!narrow) {
            harness.chat().selectWorkspace(QLatin1String(DemoSeed::kCompanyId));
            // Selecting a conversation fills the top bar and the composer whose sizes the checks
            // below measure.
            harness.chat().selectChannel(DemoSeed::geralId());
            QVERIFY(harness.waitForMembers(5));
            QApplication::processEvents();
            // At the narrowest wide width with the widest sidebar, the conversation keeps its room, names
            // elide and buttons keep their size.
            view->dragSidebar(1000);
            // The chosen width is clamped to 520 however far the drag goes, but it may be more
            // than the window lets the sidebar show.
            QCOMPARE(view->sidebarWidth(), 520.0);
            // The sidebar shows the chosen width, capped so that the rail (72 px), the handle (6
            // px) and the channel area's minimum still fit. With a 1400 px window the cap is 1400
            // − 78 − kMinChannelArea, and the shown width is the smaller of that and 520.
            const int shown = qMin(520, width - 72 - 6 - ZorpMainView::kMinChannelArea);
            QApplication::processEvents();
            // The shown width is applied through layout, so events are processed before it is
            // measured.
            QCOMPARE(view->sidebar()->width(), shown);
            QVERIFY(view->channelArea()->width() >= ZorpMainView::kMinChannelArea);
            ChannelTopBar *bar = view->topBar();
            // The search and details buttons keep their 36 px square even when the bar is
            // squeezed, and the details button stays wholly inside the bar.
            for (QWidget *button :
                 std::initializer_list<QWidget *> {bar->searchButton(), bar->detailsButton()})
                QCOMPARE(button->size(), QSize(36, 36));
            QVERIFY(bar->rect().contains(bar->detailsButton()->geometry()));
            // Where "Huddle" would be cut off it keeps its icon alone, with its name as the tool tip
            // (the picture's checks fail on a cut-off text).
            QPushButton *huddle = bar->huddleButton();
            // The Huddle button is never hidden to save room. Only its text goes, while its
            // accessible name always stays.
            QVERIFY(huddle->isVisible());
            QCOMPARE(huddle->text(), huddleText ? QStringLiteral("Huddle") : QString());
            QCOMPARE(huddle->toolTip(), huddleText ? QString() : QStringLiteral("Huddle"));
            QCOMPARE(huddle->accessibleName(), QStringLiteral("Huddle"));
            // The hint is never cut to its first words (the picture's checks fail on that).
            auto *field = view->findChild<tulvane::TulvaneMessageEdit *>(QStringLiteral("messageField"));
            QVERIFY(field && field->isVisible());
            // The channel name is wrapped in Unicode first-strong isolate (U+2068) and pop
            // directional isolate (U+2069), so a right-to-left name cannot reorder the text around
            // it.
            QCOMPARE(field->hint(), QStringLiteral("Mensagem para #\u2068geral\u2069..."));
            // The whole hint is shown only where it fits, and otherwise the placeholder is an
            // elided form of it.
            QCOMPARE(field->placeholderText() == field->hint(), wholeHint);
            // The elided form keeps the prefix and puts the ellipsis (U+2026) inside the isolate,
            // before the closing U+2069, so the isolate pair stays balanced.
            if (!wholeHint)
                QVERIFY2(field->placeholderText().startsWith(QStringLiteral("Mensagem para #"))
                             && field->placeholderText().endsWith(QStringLiteral("\u2026\u2069")),
                         qPrintable(field->placeholderText()));
            // The picture's name carries the width, so each data row keeps its own file.
            screenshot(harness, "main_view_widest_sidebar_" + QString::number(width));
            // Once the window has room again, the chosen width shows.
            harness.resize({1400, 720});
            // With room again, the stored chosen width of 520 shows, which proves it was kept
            // apart from the smaller width that was shown.
            QCOMPARE(view->sidebar()->width(), 520);
            // Back in the small window, a drag back moves the sidebar at once.
            harness.resize({width, 720});
            // Shrinking again brings back the same capped width.
            QCOMPARE(view->sidebar()->width(), shown);
            view->dragSidebar(-10);
            // The drag works from the width on screen: −10 gives shown − 10 at once, rather than
            // first using up the difference between the stored 520 and the shown width.
            QCOMPARE(view->sidebar()->width(), shown - 10);
        }
    }

    // The "conversation open" flag belongs to the view, not to the current width. It decides what
    // the narrow layout shows whenever the window becomes narrow again.
    void conversationFlagSurvivesResizes()
    {
        MainWindowHarness harness;
        QVERIFY(harness.start(QLatin1String(MainWindowHarness::kAna), {700, 720}));
        ZorpMainView *view = mainView(harness);
        harness.chat().selectWorkspace(QLatin1String(DemoSeed::kCompanyId));
        // openConversation in the narrow window swaps the hub for the channel area and sets the
        // flag.
        view->openConversation(DemoSeed::geralId());
        QCOMPARE(view->shownContent(), view->channelArea());
        QVERIFY(view->topBar()->backButton()->isVisibleTo(view));
        // The member stack is a wide-only element, so the narrow top bar hides it.
        QVERIFY(!view->topBar()->memberStack()->isVisibleTo(view));
        // The wide layout shows sidebar and conversation together and has no need for the way
        // back.
        harness.resize({1280, 720});
        QVERIFY(!view->isNarrow());
        QVERIFY(!view->topBar()->backButton()->isVisibleTo(view));
        // Back to narrow, the flag still holds, so the conversation shows again without being
        // reopened.
        harness.resize({700, 720});
        QVERIFY(view->isNarrow());
        QCOMPARE(view->shownContent(), view->channelArea());
        QVERIFY(view->isConversationOpen());
        // The back button clears the flag and returns to the hub.
        view->topBar()->backButton()->click();
        QCOMPARE(view->shownContent(), view->hubSlot());
    }

    // The conversation chosen in the wide window (from the sidebar, not the narrow list) is what the
    // user sees: narrowing keeps it, with the way back to the list; the personal home gives way to it.
    void narrowingKeepsWhatTheWideWindowShows()
    {
        MainWindowHarness harness;
        QVERIFY(harness.start(QLatin1String(MainWindowHarness::kAna), {1280, 720}));
        ZorpMainView *view = mainView(harness);
        // The first start selects the personal workspace, whose channel area shows the vault.
        QVERIFY(view->channelArea()->showsVault());
        harness.resize({700, 720});
        // With only the vault on show, narrowing gives the hub and leaves no conversation open.
        QCOMPARE(view->shownContent(), view->hubSlot());
        QVERIFY(!view->isConversationOpen());
        harness.resize({1280, 720});
        harness.chat().selectWorkspace(QLatin1String(DemoSeed::kCompanyId));
        harness.chat().selectChannel(DemoSeed::geralId());
        // Selection reaches the view asynchronously, so the test retries until the vault gives way
        // to the conversation.
        QTRY_VERIFY(!view->channelArea()->showsVault());
        harness.resize({700, 720});
        QVERIFY(view->isNarrow());
        // Narrowing now shows the conversation chosen in the wide window, with the flag set.
        QCOMPARE(view->shownContent(), view->channelArea());
        QVERIFY(view->isConversationOpen());
        QVERIFY(view->topBar()->backButton()->isVisibleTo(view));
        view->topBar()->backButton()->click();
        QCOMPARE(view->shownContent(), view->hubSlot());
        // Resizes within the narrow window leave the list where the user went back to it.
        harness.resize({600, 720});
        QCOMPARE(view->shownContent(), view->hubSlot());
    }

    // The handle is 6 px wide with a split cursor, and the sidebar starts at 260. The width
    // follows each pointer move's change from the previous move, clamped to [240, 520]. Because of
    // that, after dragging past a limit the first move back changes the width at once.
    void handleStopsAt240And520AndMovesBackAtOnce()
    {
        MainWindowHarness harness;
        QVERIFY(harness.start());
        ZorpMainView *view = mainView(harness);
        QWidget *handle = view->dragHandle();
        // The 6 px handle width is one of the amounts the wide layout subtracts from the window
        // width.
        QCOMPARE(handle->width(), 6);
        QCOMPARE(handle->cursor().shape(), Qt::SplitHCursor);
        QCOMPARE(view->sidebar()->width(), 260);
        // x = 3 is the handle's middle column, so the press lands on it.
        const QPoint middle(3, handle->height() / 2);
        QTest::mousePress(handle, Qt::LeftButton, {}, middle);
        // Moving −400 from 260 would give −140, which is clamped to 240.
        QTest::mouseMove(handle, middle + QPoint(-400, 0));
        QCOMPARE(view->sidebarWidth(), 240.0);
        // The pointer comes back 10 px from −400 to −390, so the width goes from 240 to 250.
        // Measured from the press point it would still be clamped at 240.
        QTest::mouseMove(handle, middle + QPoint(-390, 0));
        QCOMPARE(view->sidebarWidth(), 250.0);
        // The move from −390 to +600 adds 990 to 250, which is clamped to 520.
        QTest::mouseMove(handle, middle + QPoint(600, 0));
        QCOMPARE(view->sidebarWidth(), 520.0);
        // The move from +600 to +590 takes 10 off the clamped 520, giving 510.
        QTest::mouseMove(handle, middle + QPoint(590, 0));
        QCOMPARE(view->sidebarWidth(), 510.0);
        // sidebarWidth follows during the drag, while the sidebar widget takes the new width only
        // after the release has been processed.
        QTest::mouseRelease(handle, Qt::LeftButton, {}, middle + QPoint(590, 0));
        QApplication::processEvents();
        QCOMPARE(view->sidebar()->width(), 510);
    }

    // The search keys act on the whole view from any focused child. An open modal takes Escape for
    // itself, so closing it leaves the search as it was.
    void searchKeys()
    {
        MainWindowHarness harness;
        QVERIFY(harness.start());
        ZorpMainView *view = mainView(harness);
        // Put in the conversation body so the key presses come from a focused child of the view,
        // as typing in the composer would.
        auto *field = new EscapeCounter;
        view->channelArea()->setConversationBody(field);
        harness.chat().selectWorkspace(QLatin1String(DemoSeed::kCompanyId));
        harness.chat().selectChannel(DemoSeed::geralId());
        // Focus arrives through the event loop, hence the wait before any keys are sent.
        field->setFocus();
        QVERIFY(QTest::qWaitFor([&] { return field->hasFocus(); }));

        // Escape with the search closed goes on to the focused field.
        sendKey(field, Qt::Key_Escape, Qt::NoModifier);
        QCOMPARE(field->escapes, 1);

        // Both Ctrl+F and Meta+F open the search. Each pass then closes it and sends a repeated F,
        // which must leave it closed.
        for (const Qt::KeyboardModifier modifier : {Qt::ControlModifier, Qt::MetaModifier}) {
            // Sent to the field itself, so only handling above the field at the view can open the
            // search.
            sendKey(field, Qt::Key_F, modifier);
            QVERIFY(harness.state().isSearchOpen);
            // A held key's repeats change nothing: the search closed meanwhile stays closed.
            harness.chat().closeSearch();
            // The press is marked as an auto-repeat, which the view must not take as a new
            // request.
            sendKey(field, Qt::Key_F, modifier, true);
            QVERIFY(!harness.state().isSearchOpen);
        }

        // Escape with the search open closes it and does not reach the field.
        harness.chat().openSearch();
        // Escape is consumed by the view while the search is open, so the field's count stays at
        // 1.
        sendKey(field, Qt::Key_Escape, Qt::NoModifier);
        QVERIFY(!harness.state().isSearchOpen);
        QCOMPARE(field->escapes, 1);

        // With a dialog open, Escape closes the dialog only; Ctrl+F still acts.
        harness.chat().openSearch();
        // Opens the add-workspace dialog on the overlay while the search is still open.
        view->rail()->addButton()->click();
        auto &overlay = tulvane::TulvaneOverlay::of(view);
        QVERIFY(overlay.topLayer());
        // The dialog takes focus, so the Escape below goes to a widget inside it.
        QWidget *focused = QApplication::focusWidget();
        QVERIFY(focused);
        // keyClick sends the key to the focused widget inside the dialog, as a real key press
        // would arrive.
        QTest::keyClick(focused, Qt::Key_Escape);
        QVERIFY(QTest::qWaitFor([&] { return !overlay.topLayer(); }));
        // The Escape that closed the dialog left the search open.
        QVERIFY(harness.state().isSearchOpen);
    }

    // The demo data seeds one pending invite, which shows as a banner. Each banner answers only
    // for its own group, and the banners stay visible in the vault, where the top bar is hidden.
    void inviteBannersAnswerForTheirGroup()
    {
        MainWindowHarness harness;
        QVERIFY(harness.start());
        ZorpMainView *view = mainView(harness);
        GroupInviteBanners *banners = view->channelArea()->inviteBanners();
        // The seeded invite arrives after start, hence the retry.
        QTRY_COMPARE(banners->bannerCount(), 1);
        // The accessible name holds the whole sentence, with the inviter and group names isolated
        // by U+2068 and U+2069.
        auto *text = banners->findChild<QLabel *>("inviteText");
        QCOMPARE(
            text->accessibleName(),
            QStringLiteral("\u2068Carla Dias\u2069 convidou você para o grupo \u2068Clube do Livro\u2069"));

        // An invite without names shows the fallbacks.
        harness.service.chat().sendToAll(QStringLiteral(
            R"({"type":"group_invite","channel_id":"grp-x","payload":{"channel_id":"grp-x"}})"));
        // The new banner comes from a frame with no names, so its text uses the fallback inviter
        // and group names.
        QVERIFY(QTest::qWaitFor([&] { return banners->bannerCount() == 2; }));
        // Banners are not in a known order here, so the fallback text is looked for among all of
        // them.
        const auto texts = banners->findChildren<QLabel *>("inviteText");
        QVERIFY(std::any_of(texts.cbegin(), texts.cend(), [](const QLabel *label) {
            return label->accessibleName()
                == QStringLiteral("\u2068Alguém\u2069 convidou você para o grupo \u2068Grupo\u2069");
        }));

        // The vault keeps the banners and hides the top bar.
        harness.chat().openSelfVault();
        // The vault keeps the banners above it, so invites can be answered from there.
        QVERIFY(view->channelArea()->showsVault());
        QVERIFY(banners->isVisibleTo(view));
        QVERIFY(!view->topBar()->isVisibleTo(view));
        screenshot(harness, "main_view_vault_invites");

        // The seeded banner's button comes first among the children. The channel_id check below
        // confirms it was the seeded group that answered.
        QPushButton *accept = banners->findChildren<QPushButton *>("acceptInvite").first();
        accept->click();
        // The answer goes to the fake chat server as a group_invite_response frame, and the test
        // waits until one has arrived.
        QVERIFY(QTest::qWaitFor(
            [&] { return !harness.service.chat().receivedOfType("group_invite_response").isEmpty(); }));
        const QJsonObject answer = harness.service.chat().receivedOfType("group_invite_response").first();
        QCOMPARE(answer.value("channel_id").toString(), DemoSeed::invitedGroupId());
        // The action sits inside the frame's payload, while channel_id is at the frame's top
        // level.
        QCOMPARE(answer.value("payload").toObject().value("action").toString(), QStringLiteral("accept"));
        // Answering removes that banner alone. The one without names stays.
        QVERIFY(QTest::qWaitFor([&] { return banners->bannerCount() == 1; }));
        // Only one banner is left, so findChild finds its refuse button.
        banners->findChild<QPushButton *>("refuseInvite")->click();
        QVERIFY(QTest::qWaitFor(
            [&] { return harness.service.chat().receivedOfType("group_invite_response").size() == 2; }));
        // The second response answers for the group that was sent without names.
        QCOMPARE(harness.service.chat()
                     .receivedOfType("group_invite_response")
                     .last()
                     .value("channel_id")
                     .toString(),
                 QStringLiteral("grp-x"));
        // With no invite pending, the banner area hides itself.
        QVERIFY(QTest::qWaitFor([&] { return !banners->isVisibleTo(view); }));
    }

    // A banner that comes in above an open conversation takes height from its list: the list at its
    // end stays at its end, and the newest message is not left under the composer.
    void newBannerKeepsTheNewestMessageInView()
    {
        // At a height of 600 the demo conversation's history overflows the list, so there is a
        // scroll range and a bottom to stay at.
        MainWindowHarness harness;
        QVERIFY(harness.start(QLatin1String(MainWindowHarness::kAna), {1280, 600}));
        ZorpMainView *view = mainView(harness);
        harness.chat().selectWorkspace(QLatin1String(DemoSeed::kCompanyId));
        QVERIFY(harness.waitForMembers(5));
        view->openConversation(DemoSeed::geralId());
        QVERIFY(harness.waitForHistory());
        QVERIFY(harness.waitAtRest());
        GroupInviteBanners *banners = view->channelArea()->inviteBanners();
        ChannelMessageList *list = nullptr;
        // The view may hold several message lists. The visible one is the conversation on screen,
        // and the loop keeps the last visible one it finds.
        for (ChannelMessageList *shown : view->findChildren<ChannelMessageList *>()) {
            if (shown->isVisible())
                list = shown;
        }
        QVERIFY(list);
        MessageListView *messages = list->view();
        // Without a scroll range, "at bottom" would hold trivially and prove nothing.
        QVERIFY(messages->maxScroll() > 0);
        QVERIFY(messages->isAtBottom());
        // Recorded so the check below can show that the banner took its height from the list.
        const int heightBefore = messages->viewport()->height();

        // A frame without names is enough to add a second banner above the conversation.
        harness.service.chat().sendToAll(QStringLiteral(
            R"({"type":"group_invite","channel_id":"grp-x","payload":{"channel_id":"grp-x"}})"));
        QVERIFY(QTest::qWaitFor([&] { return banners->bannerCount() == 2; }));
        QVERIFY(harness.waitAtRest());
        // The list lost height to the banner and still reports being at its end.
        QVERIFY(messages->viewport()->height() < heightBefore);
        QVERIFY(messages->isAtBottom());
        // Maps the last row's bubble bottom from layout coordinates into the viewport. It must lie
        // above the viewport's lower edge, where the composer begins.
        const int last = messages->rowCount() - 1;
        const QRect bubble = messages->layoutFor(last).bubble;
        const QPoint bottom = messages->toViewport(last, bubble.bottomLeft());
        QVERIFY2(bottom.y() < messages->viewport()->height(),
                 qPrintable(QStringLiteral("bubble ends at %1 of %2")
                                .arg(bottom.y())
                                .arg(messages->viewport()->height())));
        screenshot(harness, "main_view_new_banner_newest_message");
    }

    // Hundreds of invites at once: each comes as a banner of its own beside those already shown, in the
    // holder's order. The banners take at most a third of the area and scroll beyond it, so the
    // conversation keeps more than half the window, and the last one's buttons are reached by scrolling
    // and answer for their group.
    void manyInvitesScrollBesideTheConversation_data()
    {
        // The rows cover a few invites and 300 of them in a wide window, and 300 again in a narrow
        // window whose height leaves little room.
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("invites");
        QTest::newRow("wide, 8") << QSize(1280, 720) << 8;
        QTest::newRow("wide, 300") << QSize(1280, 720) << 300;
        QTest::newRow("narrow, 300") << QSize(360, 600) << 300;
    }
    void manyInvitesScrollBesideTheConversation()
    {
        QFETCH(QSize, size);
        QFETCH(int, invites);
        // Copied once so the loops and messages below read the fixed count.
        const int kInvites = invites;
        MainWindowHarness harness;
        QVERIFY(harness.start(QLatin1String(MainWindowHarness::kAna), size));
        ZorpMainView *view = mainView(harness);
        harness.chat().selectWorkspace(QLatin1String(DemoSeed::kCompanyId));
        QVERIFY(harness.waitForMembers(5));
        view->openConversation(DemoSeed::geralId());
        QVERIFY(harness.waitForHistory());
        GroupInviteBanners *banners = view->channelArea()->inviteBanners();
        QTRY_COMPARE(banners->bannerCount(), 1);
        // A QPointer becomes null if its widget is deleted, so the later comparison proves that
        // the seeded banner survived the flood.
        const QPointer<QWidget> seeded = banners->bannerFor(DemoSeed::invitedGroupId());
        QVERIFY(seeded);
        // Counting starts here, so only the banners for new invites are counted.
        BannersMade made(banners);

        // All the frames are sent before any is handled, which gives the view a burst to absorb.
        for (int i = 0; i < kInvites; ++i)
            harness.service.chat().sendToAll(invite(QStringLiteral("grp-many-%1").arg(i)));
        // The burst of 300 may take far longer than the default retry time, hence the 30 s limit.
        QTRY_COMPARE_WITH_TIMEOUT(banners->bannerCount(), kInvites + 1, 30000);
        // Exactly one new widget per invite: the seeded banner and earlier ones were reused, not
        // rebuilt.
        QCOMPARE(made.count, kInvites);
        QCOMPARE(banners->bannerFor(DemoSeed::invitedGroupId()), seeded.data());
        QVERIFY(harness.waitAtRest());
        // The banners' y positions must rise strictly in the order of pendingGroupInvites.
        // Starting from −1 lets a first banner at y 0 pass.
        int previous = -1;
        for (const QJsonObject &pending : harness.state().pendingGroupInvites) {
            const QWidget *banner = banners->bannerFor(pending.value("channel_id").toString());
            QVERIFY(banner);
            QVERIFY(banner->y() > previous);
            previous = banner->y();
        }
        // `below` is the channel area's height left under the banners. It must be at least half
        // the window: a 600 px window needs at least 300.
        const int below = view->channelArea()->height() - banners->height();
        QVERIFY2(below * 2 >= harness.window().height(),
                 qPrintable(QStringLiteral("the conversation has %1 of the window's %2 px")
                                .arg(below)
                                .arg(harness.window().height())));

        const QString last = QStringLiteral("grp-many-%1").arg(kInvites - 1);
        auto *accept = banners->bannerFor(last)->findChild<QPushButton *>(QStringLiteral("acceptInvite"));
        QVERIFY(accept);
        // ensureWidgetVisible scrolls the banner area until the last banner's accept button shows.
        banners->ensureWidgetVisible(accept);
        // The button's rectangle in viewport coordinates must lie wholly inside the viewport, so a
        // click reaches it.
        const QRect shown(accept->mapTo(banners->viewport(), QPoint()), accept->size());
        QVERIFY2(banners->viewport()->rect().contains(shown),
                 qPrintable(QStringLiteral("\"Aceitar\" at y %1 of a view %2 px high")
                                .arg(shown.y())
                                .arg(banners->viewport()->height())));
        // A real mouse click, which only lands if the button is really visible.
        QTest::mouseClick(accept, Qt::LeftButton);
        // bannerFor returns null once the group's banner is gone.
        QTRY_VERIFY(!banners->bannerFor(last));
        // Other responses may already have reached the fake server, so the test waits until the
        // latest one is for the last group.
        QVERIFY(QTest::qWaitFor([&] {
            const QList<QJsonObject> answers = harness.service.chat().receivedOfType("group_invite_response");
            return !answers.isEmpty() && answers.last().value("channel_id").toString() == last;
        }));
        // Removing one banner left all the others, and made no new widget for them.
        QCOMPARE(banners->bannerCount(), kInvites);
        QCOMPARE(made.count, kInvites);
        screenshot(harness, QStringLiteral("main_view_invites_%1_%2").arg(size.width()).arg(invites));
    }

    // An invite goes when it is answered or its group is deleted; the banners around it stay as they are.
    void inviteGoesWithItsGroup_data()
    {
        // Each row removes the middle invite in one way: with its accept button, with its refuse
        // button, or by a channel_deleted frame when the button name is empty.
        QTest::addColumn<QString>("button");
        QTest::newRow("accepted") << QStringLiteral("acceptInvite");
        QTest::newRow("refused") << QStringLiteral("refuseInvite");
        QTest::newRow("group deleted") << QString();
    }
    // Three banners are built: the seeded one, then grp-a and grp-b. Whichever way grp-a goes, the
    // first and third must be the same widgets as before, in the same order, with no new banner
    // made.
    void inviteGoesWithItsGroup()
    {
        QFETCH(QString, button);
        MainWindowHarness harness;
        QVERIFY(harness.start());
        GroupInviteBanners *banners = mainView(harness)->channelArea()->inviteBanners();
        harness.service.chat().sendToAll(invite(QStringLiteral("grp-a")));
        harness.service.chat().sendToAll(invite(QStringLiteral("grp-b")));
        // The seeded invite plus the two sent make three banners.
        QTRY_COMPARE(banners->bannerCount(), 3);
        // Guarded pointers, so the test can tell a kept banner from one deleted and replaced.
        const QPointer<QWidget> first = banners->bannerFor(DemoSeed::invitedGroupId());
        const QPointer<QWidget> third = banners->bannerFor(QStringLiteral("grp-b"));
        BannersMade made(banners);
        if (button.isEmpty()) {
            harness.service.chat().sendToAll(testing::frame(QStringLiteral("channel_deleted"),
                                                            QJsonObject {{"channel_id", "grp-a"}},
                                                            QStringLiteral("grp-a")));
        } else {
            // The row's button is found inside grp-a's own banner, so only that group is answered.
            banners->bannerFor(QStringLiteral("grp-a"))->findChild<QPushButton *>(button)->click();
        }
        // The state drops the invite first, and the banners follow.
        QVERIFY(harness.waitForState(
            [](const ChatState &state) { return state.pendingGroupInvites.size() == 2; }));
        QTRY_VERIFY(!banners->bannerFor(QStringLiteral("grp-a")));
        QVERIFY(first && third);
        QCOMPARE(banners->bannerFor(DemoSeed::invitedGroupId()), first.data());
        QCOMPARE(banners->bannerFor(QStringLiteral("grp-b")), third.data());
        // The surviving banners keep their order, seeded first.
        QVERIFY(first->y() < third->y());
        QCOMPARE(made.count, 0);
    }

    // In the narrow window a conversation shows a strip with one chip per channel. The strip's
    // selection follows the open channel, and the vault gets its own way back. A direct message
    // opened by the hub is shown again without a second join.
    void narrowStripVaultBarAndHubDirectMessage()
    {
        MainWindowHarness harness;
        QVERIFY(harness.start(QLatin1String(MainWindowHarness::kAna), {600, 720}));
        ZorpMainView *view = mainView(harness);
        harness.chat().selectWorkspace(QLatin1String(DemoSeed::kCompanyId));
        QVERIFY(harness.waitForMembers(5));
        view->openConversation(DemoSeed::geralId());
        QVERIFY(harness.waitForHistory());
        // The strip is part of the narrow conversation. It stays hidden in the wide layout.
        QuickSwitchStrip *strip = view->channelArea()->quickSwitchStrip();
        QVERIFY(strip->isVisibleTo(view));
        // The strip has one chip per channel of the current workspace.
        QCOMPARE(strip->chips().size(), harness.state().currentWorkspaceChannels().size());
        QPushButton *engenharia = nullptr;
        for (QPushButton *chip : strip->chips()) {
            // Each chip carries its channel's id as the "channelId" property, and only the open
            // channel's chip is checked.
            QCOMPARE(chip->isChecked(), chip->property("channelId").toString() == DemoSeed::geralId());
            if (chip->property("channelId").toString() == DemoSeed::engenhariaId())
                engenharia = chip;
        }
        // The selected chip is in view.
        QPushButton *selected = strip->chips().first();
        // Keeps the checked chip, and the first chip when none is checked.
        for (QPushButton *chip : strip->chips())
            selected = chip->isChecked() ? chip : selected;
        // Scrolling the selected chip into view may wait for layout, hence the polling.
        QVERIFY(QTest::qWaitFor([&] {
            const QRect shown(selected->mapTo(strip->viewport(), QPoint(0, 0)), selected->size());
            return strip->viewport()->rect().contains(shown);
        }));
        screenshot(harness, "main_view_narrow_conversation");
        // A chip click selects its channel in the chat state, and the chip becomes the checked
        // one.
        engenharia->click();
        QCOMPARE(harness.state().selectedChannelId, DemoSeed::engenhariaId());
        QVERIFY(engenharia->isChecked());

        // The vault shown with the flag set has its own way back.
        harness.chat().openSelfVault();
        // The vault opened while a conversation is open in the narrow window shows a back bar
        // above it.
        QVERIFY(view->channelArea()->vaultBackBar()->isVisibleTo(view));
        view->channelArea()->vaultBackButton()->click();
        // Going back from the vault returns to the hub, not to the previous conversation.
        QCOMPARE(view->shownContent(), view->hubSlot());

        // The hub opened the direct message itself: "dm" shows it without joining again.
        WorkspaceMemberEntity bruno;
        // Keeps the last member with that address, or a default one if none matches.
        for (const WorkspaceMemberEntity &member : harness.state().members) {
            if (member.email == QLatin1String("bruno@vesk.local"))
                bruno = member;
        }
        // Opening the direct message selects it and joins it once on the server.
        harness.chat().openDirectMessage(bruno);
        const QString dm = harness.state().selectedChannelId;
        QVERIFY(QTest::qWaitFor([&] { return joinsOf(harness, dm) == 1; }));
        // "dm" asks for the already selected direct message: the view shows it and sends no join.
        view->openConversation(QStringLiteral("dm"));
        QCOMPARE(view->shownContent(), view->channelArea());
        QCOMPARE(harness.state().selectedChannelId, dm);
        // Joining another channel proves that joins are still being sent, so the unchanged count
        // for the direct message is meaningful.
        harness.chat().selectChannel(DemoSeed::geralId());
        QVERIFY(QTest::qWaitFor([&] { return joinsOf(harness, DemoSeed::geralId()) >= 1; }));
        QCOMPARE(joinsOf(harness, dm), 1);
    }

    // The tile badge text is empty at 0, the number up to 99 and "99+" from 100. The rail then
    // shows two tiles, the company's unread count and the add dialog's rules, and scrolls with
    // many workspaces while keeping its buttons inside.
    void railTilesAndAddDialog()
    {
        QCOMPARE(WorkspaceTile::badgeText(0), QString());
        QCOMPARE(WorkspaceTile::badgeText(99), QStringLiteral("99"));
        // 100 is the first count shown as "99+", so 99 and 100 pin the boundary.
        QCOMPARE(WorkspaceTile::badgeText(100), QStringLiteral("99+"));

        MainWindowHarness harness;
        QVERIFY(harness.start());
        ZorpMainView *view = mainView(harness);
        WorkspaceRail *rail = view->rail();
        // The rail's 72 px width is one of the amounts the wide layout subtracts.
        QCOMPARE(rail->width(), 72);
        // The rail has two tiles: the personal workspace and the demo company.
        QCOMPARE(rail->tiles().size(), 2);
        // The company's unread messages show on its tile.
        QVERIFY(QTest::qWaitFor([&] { return rail->tiles()[1]->unread() == 3; }));
        // Selecting the company and a conversation fills the wide window for the picture.
        harness.chat().selectWorkspace(QLatin1String(DemoSeed::kCompanyId));
        QVERIFY(harness.waitForMembers(5));
        harness.chat().selectChannel(DemoSeed::geralId());
        QVERIFY(harness.waitForHistory());
        screenshot(harness, "main_view_wide");

        rail->addButton()->click();
        auto &overlay = tulvane::TulvaneOverlay::of(view);
        // The dialog lives in the overlay's top layer, not under the rail.
        auto *dialog = overlay.topLayer()->findChild<AddWorkspaceDialog *>();
        QVERIFY(dialog);
        screenshot(harness, "main_view_add_workspace");
        // A blank name adds nothing and the dialog stays.
        dialog->corporateName()->setText("   ");
        // A name of spaces counts as blank, so nothing is added and the dialog stays open.
        dialog->connectButton()->click();
        QCOMPARE(harness.state().workspaces.size(), 2);
        QVERIFY(overlay.topLayer());
        // An id already on the rail is selected, not added again.
        dialog->corporateName()->setText("Vesk");
        dialog->corporateId()->setText(QLatin1String(DemoSeed::kCompanyId));
        dialog->connectButton()->click();
        // Connecting to an id already on the rail closes the dialog and selects that workspace.
        QVERIFY(QTest::qWaitFor([&] { return !overlay.topLayer(); }));
        QCOMPARE(harness.state().workspaces.size(), 2);
        QCOMPARE(harness.state().selectedWorkspaceId, QLatin1String(DemoSeed::kCompanyId));

        // An empty id becomes "corp-" and the time; the new tile is the only active one.
        rail->addButton()->click();
        // Each click on the add button opens a new dialog, so the pointer is fetched again.
        dialog = overlay.topLayer()->findChild<AddWorkspaceDialog *>();
        dialog->corporateName()->setText("Acme");
        dialog->connectButton()->click();
        QCOMPARE(harness.state().workspaces.size(), 3);
        QVERIFY(harness.state().workspaces.last().id.startsWith("corp-"));
        // Counts the tiles marked active. Exactly one must be, and it is the newly added one.
        int active = 0;
        for (WorkspaceTile *tile : rail->tiles())
            active += tile->workspace().isActive ? 1 : 0;
        QCOMPARE(active, 1);
        QVERIFY(rail->tiles().last()->workspace().isActive);

        // The personal form starts on 🏠.
        rail->addButton()->click();
        dialog = overlay.topLayer()->findChild<AddWorkspaceDialog *>();
        // Tab 1 holds the personal form.
        dialog->chooseTab(1);
        QCOMPARE(dialog->chosenEmoji(), QStringLiteral("🏠"));
        dialog->personalName()->setText("Clube");
        dialog->createButton()->click();
        QCOMPARE(harness.state().workspaces.last().emoji, QStringLiteral("🏠"));
        QCOMPARE(harness.state().workspaces.last().name, QStringLiteral("Clube"));

        // Many workspaces scroll; the buttons and the badge stay in the rail.
        for (int i = 0; i < 12; ++i)
            harness.chat().addPersonalWorkspace(QStringLiteral("Espaço %1").arg(i), QStringLiteral("💡"));
        // Twelve more workspaces overflow the rail's list, so its scroll bar gains a range.
        QApplication::processEvents();
        QTRY_VERIFY(rail->scrollArea()->verticalScrollBar()->maximum() > 0);
        // The add button and the profile badge stay inside the rail's bounds however long the list
        // grows.
        QVERIFY(rail->rect().contains(rail->addButton()->geometry()));
        QVERIFY(rail->rect().contains(rail->profileBadge()->geometry()));
    }

    // For the demo company's general channel, the top bar shows its title, the workspace chip, the
    // admin badge and the huddle and search buttons. It then shows the online peer's direct
    // message.
    void topBarOfTheDemoConversations()
    {
        MainWindowHarness harness;
        QVERIFY(harness.start());
        ZorpMainView *view = mainView(harness);
        harness.chat().selectWorkspace(QLatin1String(DemoSeed::kCompanyId));
        QVERIFY(harness.waitForMembers(5));
        harness.chat().selectChannel(DemoSeed::geralId());
        ChannelTopBar *bar = view->topBar();
        QVERIFY(bar->isVisibleTo(view));
        // A null model would mean the bar had nothing to show.
        QVERIFY(bar->model());
        QCOMPARE(bar->model()->title, QStringLiteral("geral"));
        // The chip joins the workspace emoji and its name, isolated by U+2068 and U+2069.
        QCOMPARE(bar->workspaceChip()->text(), QStringLiteral("🏢 \u2068Vesk Demo\u2069"));
        // Ana is "ADMIN" on the account server.
        QVERIFY(bar->adminBadge()->isVisibleTo(view));
        QVERIFY(bar->huddleButton()->isVisibleTo(view));
        // The huddle button sends a huddle_join frame to the fake server.
        QTest::mouseClick(bar->huddleButton(), Qt::LeftButton);
        QVERIFY(
            QTest::qWaitFor([&] { return !harness.service.chat().receivedOfType("huddle_join").isEmpty(); }));
        // The first voice room of the list, whatever conversation is open.
        QString firstRoom;
        // Finds the first voice room in list order. The join must name that room even though a
        // text channel is open.
        for (const ChannelEntity &channel : harness.state().currentWorkspaceChannels()) {
            if (firstRoom.isEmpty() && channel.type == ChannelType::voiceHuddle)
                firstRoom = channel.id;
        }
        QCOMPARE(harness.service.chat().receivedOfType("huddle_join").first().value("channel_id").toString(),
                 firstRoom);
        // The search button opens the search in the chat state.
        QTest::mouseClick(bar->searchButton(), Qt::LeftButton);
        QVERIFY(harness.state().isSearchOpen);

        // A direct message: the peer's avatar, no admin badge, the contact menu from the title.
        const QString dm
            = DemoSeed::directMessageId(DemoSeed::kCompanyId, DemoSeed::kAnaEmail, "bruno@vesk.local");
        // Bruno is online in the sidebar, so the conversation with him is too.
        const QLatin1String brunoEmail("bruno@vesk.local");
        // Waits until the peer is online in the member list before opening the conversation with
        // them.
        QVERIFY(harness.waitForState(
            [&](const ChatState &s) { return onlineMember(s, brunoEmail).has_value(); }));
        harness.chat().openDirectMessage(*onlineMember(harness.state(), brunoEmail));
        // Messages in the state show that the direct message was selected and its history has
        // loaded.
        QVERIFY(harness.waitForState([&](const ChatState &s) { return !s.currentMessages().isEmpty(); }));
        // The direct message's id is derived from the workspace and both addresses, so the test
        // can name it beforehand.
        QCOMPARE(harness.state().selectedChannelId, dm);
        QVERIFY(bar->model()->isDirectMessage);
        // The status line comes from the peer's presence.
        QCOMPARE(bar->model()->status.text, QStringLiteral("Online agora"));
        QVERIFY(bar->model()->online);
        QVERIFY(!bar->adminBadge()->isVisibleTo(view));
        QVERIFY(bar->huddleButton()->isVisibleTo(view));
        screenshot(harness, "main_view_dm");
    }

    // Each row gives a peer, whether the peer's message creates the conversation before it is
    // opened, and the presence the top bar must then show.
    void directMessagePresenceIsTheMemberListsOne_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<bool>("wroteFirst");
        QTest::addColumn<bool>("online");
        QTest::newRow("an online peer's message starts the conversation")
            << "bruno@vesk.local" << true << true;
        QTest::newRow("an online peer opened from the list") << "bruno@vesk.local" << false << true;
        QTest::newRow("an offline peer's message starts the conversation")
            << "elisa@vesk.local" << true << false;
    }

    // Whichever way the direct message came to exist, the top bar, the member list and the
    // conversation's own mark agree on the peer's presence.
    void directMessagePresenceIsTheMemberListsOne()
    {
        QFETCH(QString, email);
        QFETCH(bool, wroteFirst);
        QFETCH(bool, online);
        MainWindowHarness harness;
        QVERIFY(harness.start());
        ZorpMainView *view = mainView(harness);
        harness.chat().selectWorkspace(QLatin1String(DemoSeed::kCompanyId));
        QVERIFY(harness.waitForMembers(5));
        // Reads the state again on each call, so it always sees the latest presence. It keeps the
        // last member with the address, or a default one.
        const auto peer = [&] {
            WorkspaceMemberEntity found;
            for (const WorkspaceMemberEntity &member : harness.state().members)
                found = member.email == email ? member : found;
            return found;
        };
        // Presence has reached the member list.
        QVERIFY(harness.waitForState([&](const ChatState &) { return peer().isOnline == online; }));
        // The id is derived from the workspace and the two addresses, so the frame below can
        // address the conversation before it exists in the state.
        const QString dm = DemoSeed::directMessageId(QLatin1String(DemoSeed::kCompanyId),
                                                     QLatin1String(DemoSeed::kAnaEmail), email);
        if (wroteFirst) {
            // A text message carrying the company's workspace scope, so it lands in that
            // workspace's list.
            const QJsonObject payload {{"id", "p-1"},
                                       {"sender_name", peer().name},
                                       {"content", "Oi, Ana!"},
                                       {"kind", "text"},
                                       {"workspace_scope", QLatin1String(DemoSeed::kCompanyId)}};
            // The frame is sent as from the peer, so the conversation is created on the receiving
            // side.
            harness.service.chat().sendToAll(
                testing::frame(QStringLiteral("chat_message"), payload, dm, email));
            // The conversation must be in the list before it is opened, so opening finds an
            // existing channel.
            QVERIFY(harness.waitForState([&](const ChatState &s) {
                const QList<ChannelEntity> channels = s.currentWorkspaceChannels();
                return std::any_of(channels.cbegin(), channels.cend(),
                                   [&](const ChannelEntity &c) { return c.id == dm; });
            }));
        }
        // peer() reads the member again, so it carries the presence confirmed above.
        harness.chat().openDirectMessage(peer());
        QVERIFY(harness.waitForState([&](const ChatState &s) { return s.selectedChannelId == dm; }));
        ChannelTopBar *bar = view->topBar();
        QVERIFY(bar->model());
        // The model's online flag follows the member list, in both the created-first and
        // opened-first cases.
        QCOMPARE(bar->model()->online, online);
        QCOMPARE(bar->model()->status.text,
                 online ? QStringLiteral("Online agora") : QStringLiteral("Offline"));
        // The member list itself still gives the same presence.
        QCOMPARE(peer().isOnline, online);
        // The conversation's own mark, which its row in the list shows, agrees too.
        QCOMPARE(harness.state().currentChannel()->isOnline, online);
    }

    // The profile badge opens a menu in which only the sign-out entry is drawn in the failure
    // colour. Triggering it returns the gate to the login view.
    void profileBadgeSignsOut()
    {
        MainWindowHarness harness;
        QVERIFY(harness.start());
        ZorpMainView *view = mainView(harness);
        UserProfileBadge *badge = view->rail()->profileBadge();
        QCOMPARE(badge->toolTip(), QStringLiteral("Perfil (Ana Ribeiro)"));
        // At rest, the menu opens from a settled layout.
        QVERIFY(harness.waitAtRest());
        QTest::mouseClick(badge, Qt::LeftButton);
        // openMenu returns the open menu and null when none is open.
        QMenu *menu = badge->openMenu();
        QVERIFY(menu);
        // The menu is a separate window, so it must be exposed before it is grabbed.
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        ScreenChecks::verifyMenu(menu);
        QVERIFY(ScreenArtifacts::saveScreenshot(menu, "main_view_profile_menu").size() > 0);
        // One picture of the menu alone and one of it over the window.
        QVERIFY(
            ScreenArtifacts::saveWithPopup(&harness.window(), menu, "main_view_profile_menu_window").size()
            > 0);
        // Only "Sair do Vesk" is drawn in the failure red.
        const QImage picture = menu->grab().toImage();
        // Each entry is found by its object name, and the pixels near the failure colour are
        // counted within its own row.
        for (const char *entry : {"my_profile", "settings", "logout"}) {
            auto *action = menu->findChild<QAction *>(QLatin1String(entry));
            QVERIFY(action);
            // actionGeometry is in menu coordinates, which match the grab's origin. pixelsNear
            // then scales the rectangle by the grab's ratio.
            const int red = pixelsNear(picture, menu->actionGeometry(action), tulvane::colors::failureText);
            // QByteArrayView compares the entry's characters. Comparing the two char pointers
            // would compare addresses.
            QVERIFY2(entry == QByteArrayView("logout") ? red > 20 : red == 0,
                     qPrintable(QStringLiteral("%1: %2 red pixels").arg(QLatin1String(entry)).arg(red)));
        }
        auto *logout = menu->findChild<QAction *>("logout");
        QCOMPARE(logout->text(), QStringLiteral("Sair do Vesk"));
        // The menu is closed first, so triggering sign-out acts from a state with no popup open.
        menu->close();
        logout->trigger();
        // Sign-out completes asynchronously, so the test waits for the gate's view.
        QVERIFY(QTest::qWaitFor([&] { return harness.gate().view() == ZorpAuthGate::View::Login; }));
    }

    void pairedAccountIsAskedBeforeSigningOut_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("wide: the badge at the rail's foot") << QSize(1280, 720);
        // The second row uses the app's minimum size, where the view is narrow and the badge sits
        // in the hub.
        QTest::newRow("the smallest window: the badge in the hub's header") << CorvanekZorpApp::kMinimumSize;
    }

    // An account made by a pairing code comes back only with a new code (each works once): "Sair do Vesk"
    // says so first. "Cancelar" keeps the session; "Sair" signs out.
    void pairedAccountIsAskedBeforeSigningOut()
    {
        // The paired account is added before start so it can sign in.
        QFETCH(QSize, size);
        MainWindowHarness harness;
        harness.addPairedDependent();
        QVERIFY(harness.start(QLatin1String(MainWindowHarness::kPairedDependent), size));
        ZorpMainView *view = mainView(harness);
        // In the narrow layout the badge belongs to the hub, and in the wide one to the rail.
        UserProfileBadge *badge = view->isNarrow() ? view->hubSlot()->findChild<UserProfileBadge *>()
                                                   : view->rail()->profileBadge();
        QVERIFY(badge && badge->isVisible());
        // The badge knows the account signs in only with a code, which is what makes sign-out ask
        // first.
        QVERIFY(badge->signsInOnlyWithCode());
        auto &overlay = tulvane::TulvaneOverlay::of(&harness.window());
        // Opens the menu, closes it and triggers sign-out, then waits for a confirmation dialog on
        // the overlay. It returns null when the menu, the action or the dialog is missing, so a
        // single check covers all three.
        const auto askToSignOut = [&]() -> ConfirmationDialog * {
            QTest::mouseClick(badge, Qt::LeftButton);
            QMenu *menu = badge->openMenu();
            auto *logout = menu ? menu->findChild<QAction *>("logout") : nullptr;
            if (!logout)
                return nullptr;
            menu->close();
            logout->trigger();
            ConfirmationDialog *asked = nullptr;
            const bool shown = QTest::qWaitFor([&] {
                asked = overlay.topLayer() ? overlay.topLayer()->findChild<ConfirmationDialog *>() : nullptr;
                return asked != nullptr;
            });
            return shown ? asked : nullptr;
        };

        ConfirmationDialog *asked = askToSignOut();
        QVERIFY(asked);
        QCOMPARE(asked->findChild<QLabel *>("confirmationTitle")->text(), QStringLiteral("Sair do Vesk?"));
        QCOMPARE(
            asked->findChild<QLabel *>("confirmationText")->text(),
            QStringLiteral("Esta conta entra só com um código de pareamento, e cada código vale uma vez. "
                           "Para voltar a entrar, você vai precisar de um código novo gerado por um "
                           "familiar."));
        QCOMPARE(asked->cancelButton()->text(), QStringLiteral("Cancelar"));
        QCOMPARE(asked->confirmButton()->text(), QStringLiteral("Sair"));
        // The whole question inside the window, on any size it may have.
        QVERIFY(harness.window().rect().contains(overlay.topLayer()->surface()->geometry()));
        QVERIFY(harness.waitAtRest());
        ScreenChecks::verifyDesign(overlay.topLayer());
        QVERIFY(!ScreenArtifacts::saveScreenshot(
                     &harness.window(), QStringLiteral("main_view_paired_sign_out_%1").arg(size.width()))
                     .isEmpty());

        // Cancelling closes the dialog and keeps the session.
        QTest::mouseClick(asked->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!overlay.topLayer());
        // Pending work is flushed so a late sign-out would show before the checks.
        QVERIFY(harness.flush());
        // The gate stays signed in and the auth state stays authenticated.
        QCOMPARE(harness.gate().view(), ZorpAuthGate::View::SignedIn);
        QVERIFY(harness.scope().authCubit().state().isAuthenticated());

        // The question is asked again on each attempt. Cancelling leaves nothing remembered.
        asked = askToSignOut();
        QVERIFY(asked);
        // Confirming signs out: the gate returns to login and the auth state is no longer
        // authenticated.
        QTest::mouseClick(asked->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(harness.gate().view(), ZorpAuthGate::View::Login);
        QVERIFY(!harness.scope().authCubit().state().isAuthenticated());
    }

    // The face the member directory gives a person is theirs everywhere, on their own screens too: the
    // rail's badge and the personal space's welcome show it, as the others see it beside their messages.
    void ownFaceIsTheDirectorys_data()
    {
        // Each row gives a user id and the face the directory gives that user.
        QTest::addColumn<QString>("userId");
        QTest::addColumn<QString>("face");
        QTest::newRow("Ana, with a company") << QString::fromLatin1(MainWindowHarness::kAna) << "🦊";
        QTest::newRow("Carla, personal only") << QString::fromLatin1(MainWindowHarness::kCarla) << "🐱";
        // Made by a pairing code: no e-mail, and a face the directory's table does not name.
        QTest::newRow("paired dependent") << "dep-1"
                                          << "👤";
    }

    // For each user, the rail's badge, the vault's welcome and the profile dialog all show the
    // directory's face, and the dialog shows no photo.
    void ownFaceIsTheDirectorys()
    {
        QFETCH(QString, userId);
        QFETCH(QString, face);
        MainWindowHarness harness;
        // The paired account is added in every row, so "dep-1" exists when that row starts with
        // it.
        harness.addPairedDependent();
        QVERIFY(harness.start(userId));
        ZorpMainView *view = mainView(harness);
        // The badge shows the face as soon as the view exists.
        QCOMPARE(view->rail()->profileBadge()->avatarEmoji(), face);

        // The welcome is only in the personal workspace's vault.
        harness.chat().selectWorkspace(ChatState::kPersonalWorkspaceId);
        harness.chat().openSelfVault();
        QVERIFY(view->channelArea()->showsVault());
        auto *welcome = view->channelArea()->findChild<QLabel *>(QStringLiteral("vaultWelcome"));
        QVERIFY(welcome);
        // The welcome's text may be set before the directory's face arrives, hence the retry.
        QTRY_COMPARE(welcome->text(), QStringLiteral("Bem-vindo ao seu Espaço Pessoal! ") + face);
        screenshot(harness, QStringLiteral("main_view_own_face_") + userId);

        // "Meu perfil" shows it too, in the place of a photo none of them has.
        MyProfileDialog *profile = MyProfileDialog::show(harness.scope(), view->rail()->profileBadge());
        // The dialog opens from the badge, and its avatar shows the same face.
        QCOMPARE(profile->avatar()->look().emoji, face);
        QVERIFY(!profile->avatar()->showsPhoto());
        screenshot(harness, QStringLiteral("main_view_own_face_profile_") + userId);
    }

    // The rows put the badge at the rail's foot in the wide window, or in the hub's header at 420
    // px.
    void profileMenuStaysInsideTheWindow_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("wide: the badge at the rail's foot") << QSize(1280, 720);
        QTest::newRow("narrow: the badge in the hub's header") << QSize(420, 720);
    }

    // The menu opens 56 px right of the badge and is moved back only as far as the window's right
    // and bottom edges require.
    void profileMenuStaysInsideTheWindow()
    {
        QFETCH(QSize, size);
        MainWindowHarness harness;
        QVERIFY(harness.start(QLatin1String(MainWindowHarness::kAna), size));
        ZorpMainView *view = mainView(harness);
        // In the narrow layout the badge belongs to the hub inside the hub slot.
        UserProfileBadge *badge = view->isNarrow()
            ? view->hubSlot()->findChild<MobileChatHub *>()->profileBadge()
            : view->rail()->profileBadge();
        QVERIFY(badge->isVisible());
        QTest::mouseClick(badge, Qt::LeftButton);
        QMenu *menu = badge->openMenu();
        QVERIFY(menu);
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        // The window's rectangle in global coordinates, the same space as the menu's geometry.
        const QRect window(harness.window().mapToGlobal(QPoint(0, 0)), harness.window().size());
        QVERIFY2(window.contains(menu->geometry()),
                 qPrintable(QStringLiteral("menu at %1,%2 %3x%4")
                                .arg(menu->x())
                                .arg(menu->y())
                                .arg(menu->width())
                                .arg(menu->height())));
        // 56 px right of the badge where the window has room for it; else against the window's edge.
        const QPoint wanted = badge->mapToGlobal(QPoint(56, 0));
        // right() + 1 is the window's exclusive right edge. For a window 420 wide at x 0, a menu
        // 200 wide wanted at x 300 is placed at min(300, 220) = 220.
        QCOMPARE(menu->x(), qMin(wanted.x(), window.right() + 1 - menu->width()));
        // The same clamp applies vertically, so a badge near the window's foot lifts the menu up.
        QCOMPARE(menu->y(), qMin(wanted.y(), window.bottom() + 1 - menu->height()));
        menu->close();
    }

    // The rows are the wide window and a smaller one, where the call button sits nearer the right
    // edge.
    void callMenuStaysInsideTheWindow_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("wide") << QSize(1280, 720);
        QTest::newRow("smaller") << QSize(800, 600);
    }

    // The call button sits at the top bar's right end: its menu, opened under the button's left edge,
    // would reach past the window's right edge.
    void callMenuStaysInsideTheWindow()
    {
        // Opens a direct message with an online peer, so the top bar shows an enabled call button.
        QFETCH(QSize, size);
        MainWindowHarness harness;
        QVERIFY(harness.start(QLatin1String(MainWindowHarness::kAna), size));
        ZorpMainView *view = mainView(harness);
        harness.chat().selectWorkspace(QLatin1String(DemoSeed::kCompanyId));
        QVERIFY(harness.waitForMembers(5));
        const QLatin1String brunoEmail("bruno@vesk.local");
        // The call button is wanted enabled, which the test waits for through the peer's presence.
        QVERIFY(harness.waitForState(
            [&](const ChatState &s) { return onlineMember(s, brunoEmail).has_value(); }));
        // The online member is fetched from the current state, after the wait above made it
        // present.
        harness.chat().openDirectMessage(*onlineMember(harness.state(), brunoEmail));
        QWidget *button = nullptr;
        // The button may be created or enabled after the selection, so the test polls until it is
        // visible and enabled.
        QVERIFY(QTest::qWaitFor([&] {
            button = view->topBar()->callButton();
            return button && button->isVisible() && button->isEnabled();
        }));
        // At rest, the button's position is final when the menu is placed from it.
        QVERIFY(harness.waitAtRest());
        QTest::mouseClick(button, Qt::LeftButton);
        // openDevicePickerMenu returns the open device menu, or null when none is open.
        QVERIFY(
            QTest::qWaitFor([] { return openDevicePickerMenu() && openDevicePickerMenu()->isVisible(); }));
        QMenu *menu = openDevicePickerMenu();
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        ScreenChecks::verifyMenu(menu);
        QVERIFY(!ScreenArtifacts::saveWithPopup(&harness.window(), menu,
                                                QStringLiteral("main_view_call_menu_%1").arg(size.width()))
                     .isEmpty());
        // Under the button, moved left only as far as the window's edge asks.
        const QPoint wanted = button->mapToGlobal(QPoint(0, button->height()));
        // The window's rectangle in global coordinates, the same space as the menu's position.
        const QRect window(harness.window().mapToGlobal(QPoint(0, 0)), harness.window().size());
        // The menu's top is exactly under the button.
        QCOMPARE(menu->y(), wanted.y());
        // The left edge moves left only as far as the window's edge requires. In an 800 px window
        // at x 0, a 240 px menu wanted at 760 goes to min(760, 560) = 560.
        QCOMPARE(menu->x(), qMin(wanted.x(), window.right() + 1 - menu->width()));
        menu->close();
    }

    // The rows cover no unsent message, one (singular text) and two (plural text).
    void quitWithUnsentMessagesAsks_data()
    {
        QTest::addColumn<int>("unsent");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << 0 << QString();
        // The question's text changes between singular and plural with the count.
        QTest::newRow("one") << 1
                             << QStringLiteral(
                                    "1 mensagem ainda não foi enviada e será perdida se você sair agora.");
        QTest::newRow("two")
            << 2
            << QStringLiteral("2 mensagens ainda não foram enviadas e serão perdidas se você sair agora.");
    }

    // Closing the window with unconfirmed messages asks first. Staying keeps the window and the
    // messages, and a later close asks again. With none, the window simply closes.
    void quitWithUnsentMessagesAsks()
    {
        QFETCH(int, unsent);
        MainWindowHarness harness;
        QVERIFY(harness.start());
        harness.chat().selectChannel(DemoSeed::geralId());
        QVERIFY(harness.waitForHistory());
        // The fake server holds the chat messages it receives, so each one sent stays counted as
        // unconfirmed.
        harness.service.chat().setHoldChatMessages(true);
        for (int i = 0; i < unsent; ++i)
            harness.chat().sendMessage(QStringLiteral("ainda no caminho %1").arg(i));
        // Sending is asynchronous, so the test waits until the client counts them all.
        QTRY_COMPARE(harness.scope().serverClient().unconfirmedMessageCount(), unsent);
        auto &overlay = tulvane::TulvaneOverlay::of(&harness.window());
        // Closes the window and looks for the question at once, so it relies on the question being
        // shown while the close is handled.
        const auto askToQuit = [&]() -> ConfirmationDialog * {
            harness.window().close();
            return overlay.topLayer() ? overlay.topLayer()->findChild<ConfirmationDialog *>() : nullptr;
        };
        // With nothing unsent, the close goes through and asks nothing.
        if (unsent == 0) {
            QVERIFY(!askToQuit());
            QVERIFY(!harness.window().isVisible());
            return;
        }
        ConfirmationDialog *asked = askToQuit();
        QVERIFY(asked);
        // The window stays open while the question is shown.
        QVERIFY(harness.window().isVisible());
        QCOMPARE(asked->findChild<QLabel *>("confirmationTitle")->text(), QStringLiteral("Sair do Vesk?"));
        // QTEST compares the text with the row's column.
        QTEST(asked->findChild<QLabel *>("confirmationText")->text(), "text");
        // The confirm button's label says that the user quits despite the loss.
        QCOMPARE(asked->confirmButton()->text(), QStringLiteral("Sair mesmo assim"));
        QVERIFY(harness.waitAtRest());
        ScreenChecks::verifyDesign(overlay.topLayer());
        QVERIFY(!ScreenArtifacts::saveScreenshot(&harness.window(),
                                                 QStringLiteral("main_view_quit_unsent_%1").arg(unsent))
                     .isEmpty());

        // Staying keeps the window and the messages; a second close asks again.
        QTest::mouseClick(asked->cancelButton(), Qt::LeftButton);
        // Staying closes the question and leaves the window open.
        QTRY_VERIFY(!overlay.topLayer());
        QVERIFY(harness.window().isVisible());
        // Staying keeps the unconfirmed messages.
        QCOMPARE(harness.scope().serverClient().unconfirmedMessageCount(), unsent);
        // A second close asks again.
        asked = askToQuit();
        QVERIFY(asked);
        // Confirming lets the close through, and the window hides.
        QTest::mouseClick(asked->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY(!harness.window().isVisible());
    }

    // Messages a user left unsent stay with this run when another user signs in, and the desktop
    // session's end asks as the window's close does.
    void unsentMessagesOfEveryUserAreAsked_data()
    {
        // The rows say whether another user signs in first, whether the desktop session's end is
        // what asks, and whether the answer is to quit.
        QTest::addColumn<bool>("switchUser");
        QTest::addColumn<bool>("sessionEnd");
        QTest::addColumn<bool>("quit");
        // Ending the session and staying must keep the window and the messages.
        QTest::newRow("session end, stay") << false << true << false;
        QTest::newRow("session end, quit") << false << true << true;
        QTest::newRow("close after a user switch") << true << false << true;
        QTest::newRow("session end after a user switch") << true << true << false;
    }

    // Messages left unsent by one user keep counting after another user signs in. Both the
    // window's close and the session's end ask about them, and the answer decides whether the app
    // goes.
    void unsentMessagesOfEveryUserAreAsked()
    {
        QFETCH(bool, switchUser);
        QFETCH(bool, sessionEnd);
        QFETCH(bool, quit);
        MainWindowHarness harness;
        QVERIFY(harness.start());
        harness.chat().selectChannel(DemoSeed::geralId());
        QVERIFY(harness.waitForHistory());
        // The held messages stay unsent, which is what is counted below.
        harness.service.chat().setHoldChatMessages(true);
        for (int i = 0; i < 2; ++i)
            harness.chat().sendMessage(QStringLiteral("de Ana %1").arg(i));
        ZorpServerClient &client = harness.scope().serverClient();
        // unsentMessageCount counts the held messages. It is the count the question uses.
        QTRY_COMPARE(client.unsentMessageCount(), 2);
        if (switchUser) {
            bool signedOut = false;
            // The coroutine runs the sign-out, and signedOut records whether it succeeded once the
            // awaited result arrives.
            [&]() -> QCoro::Task<void> {
                signedOut = (co_await harness.scope().authCubit().logout()).ok();
            }();
            // The sign-out must finish before the next sign-in.
            QTRY_VERIFY(signedOut);
            // Signs in as another demo user on the same client.
            harness.scope().authCubit().login(QStringLiteral("bruno@vesk.local"), QStringLiteral("vesk1234"));
            // The new user's connection may take a while, hence the 30 s limit.
            QTRY_VERIFY_WITH_TIMEOUT(
                client.isConnected() && client.userId().value_or(QString()).contains(QLatin1String("bruno")),
                30000);
            // Ana's messages wait for her next sign-in: Bruno's connection neither holds nor sends them.
            QCOMPARE(client.unconfirmedMessageCount(), 0);
            // The previous user's two messages still count as unsent in this run.
            QCOMPARE(client.unsentMessageCount(), 2);
        }
        auto &overlay = tulvane::TulvaneOverlay::of(&harness.window());
        // Returns the confirmation dialog on the top layer, or null while none is open.
        const auto question = [&]() -> ConfirmationDialog * {
            return overlay.topLayer() ? overlay.topLayer()->findChild<ConfirmationDialog *>() : nullptr;
        };
        // Checks that the question counts the two messages, then clicks quit or stay as the row
        // asks.
        const auto answer = [&] {
            ConfirmationDialog *asked = question();
            QVERIFY(asked);
            QCOMPARE(
                asked->findChild<QLabel *>("confirmationText")->text(),
                QStringLiteral("2 mensagens ainda não foram enviadas e serão perdidas se você sair agora."));
            // The row's quit flag picks the button.
            QTest::mouseClick(quit ? asked->confirmButton() : asked->cancelButton(), Qt::LeftButton);
        };
        // The session end is asked through the guard found in the window.
        if (sessionEnd) {
            auto *guard = harness.window().findChild<UnsentQuitGuard *>();
            QVERIFY(guard);
            bool answered = false;
            // The poll answers the question while confirmEnd is waiting. This only works if
            // confirmEnd keeps processing events until it is answered.
            QTimer poll;
            // Answers only once, on the first tick that finds the question.
            QObject::connect(&poll, &QTimer::timeout, [&] {
                if (!answered && question()) {
                    answered = true;
                    answer();
                }
            });
            // A 10 ms interval, so the question is answered soon after it shows.
            poll.start(10);
            // confirmEnd returns whether the user agreed to end.
            QCOMPARE(guard->confirmEnd(), quit);
            // The question was shown and answered before confirmEnd returned.
            QVERIFY(answered);
        } else {
            // The window's close is intercepted, so the window stays visible while the question is
            // up.
            harness.window().close();
            QVERIFY(harness.window().isVisible());
            answer();
        }
        // (the new user's own first-start questions may lie under it)
        QTRY_VERIFY(!question());
        // Whichever button was pressed, the two messages still count as unsent.
        QCOMPARE(client.unsentMessageCount(), 2);
        // After a window close, the window is visible only if the user chose to stay.
        if (!sessionEnd)
            QTRY_COMPARE(harness.window().isVisible(), !quit);
    }
};

// Runs the test class with a full QApplication, since the tests build real widgets.
QTEST_MAIN(MainViewTest)
#include "tst_main_view.moc"
