// Guards the main window's call controls: a card that answers the wrong call or swallows no keys, a
// call placed to a contact gone offline, a share restarted by a menu choice, a bar naming another
// channel, a huddle dialog that loses the selection order, a timer left running while hidden.

#include "call_ui_stack.h"
#include "fakes/demo_seed.h"
#include "fakes/demo_service.h"
#include "fakes/fake_engine_environment.h"
#include "fakes/private_pulse_audio.h"
#include "fakes/task_wait.h"
#include "features/call/presentation/widgets/call_device_menus.h"
#include "features/call/presentation/widgets/call_menu_button.h"
#include "features/call/presentation/widgets/call_overlay.h"
#include "features/call/presentation/widgets/elapsed_time_text.h"
#include "features/call/presentation/widgets/huddle_active_bar.h"
#include "features/call/presentation/widgets/huddle_active_bar_model.h"
#include "features/call/presentation/widgets/huddle_candidates.h"
#include "features/call/presentation/widgets/huddle_invite_overlay.h"
#include "features/call/presentation/widgets/round_action_button.h"
#include "features/call/presentation/widgets/start_channel_huddle_dialog.h"
#include "features/chat/presentation/cubit/call_control_window_driver.h"
#include "features/chat/presentation/cubit/chat_call_controller.h"
#include "features/chat/presentation/views/zorp_main_view.h"
#include "features/chat/presentation/widgets/channel_area.h"
#include "features/chat/presentation/widgets/channel_top_bar.h"
#include "features/chat/presentation/widgets/timeline/message_action_error_listener.h"
#include "features/chat/presentation/windows/call_control_bar.h"
#include "features/chat/presentation/windows/call_control_window_manager.h"
#include "support/call_windows/call_window_rig.h"
#include "support/chat_stack.h"
#include "support/chat_test_support.h"
#include "support/demo_client.h"
#include "support/main_window_harness.h"
#include "support/screen_artifacts.h"
#include "support/screen_checks.h"
#include "tulvane/tulvane_elided_label.h"
#include "tulvane/tulvane_isolated_name.h"
#include "tulvane/tulvane_overlay.h"
#include "tulvane/tulvane_snackbar_host.h"
#include "tulvane/tulvane_theme.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace vesk;
using vesk::testing::bia;
using vesk::testing::CallUiStack;
using vesk::testing::HostWindow;
using vesk::testsupport::ScreenArtifacts;
using vesk::testsupport::ScreenChecks;

namespace {

// Collects the accessible names of the card's round buttons in the order the card returns them, so
// tests can compare the whole button row.
QStringList labelsOf(const CallCardLayer &card)
{
    QStringList labels;
    for (const RoundActionButton *button : card.buttons())
        labels << button->accessibleName();
    return labels;
}

// Returns the snackbar text shown right now in the overlay of `window`, or an empty string when
// none is showing. Tests use the empty case to prove a notice went to one window and not to
// another.
QString noticeText(QWidget *window)
{
    const auto &current = tulvane::TulvaneOverlay::of(window).snackbars()->current();
    return current ? current->text : QString();
}

// The huddle bar of `stack` at the top of `host`.
HuddleActiveBar *addHuddleBar(HostWindow &host, CallUiStack &stack)
{
    // The layout is installed on host itself, so this can run only once per host. The trailing
    // stretch keeps the bar at the top at its own height.
    auto *column = new QVBoxLayout(&host);
    auto *bar = new HuddleActiveBar(stack.cubit, stack.call, &host);
    column->addWidget(bar);
    column->addStretch(1);
    return bar;
}

QMenu *waitForMenu()
{
    (void)QTest::qWaitFor([] { return openDevicePickerMenu() && openDevicePickerMenu()->isVisible(); }, 5000);
    return openDevicePickerMenu();
}

void choose(QMenu *menu, int index)
{
    // Triggers the action at `index` directly, then hides the menu the way a click would, so the
    // picker's wait can end.
    menu->actions().at(index)->trigger();
    menu->hide();
}

// A channel record as the server lists it, with its members as group members.
QJsonObject channelJson(const QString &id, const QString &name, const QString &scope = {},
                        const QJsonArray &members = {})
{
    // Every channel is a group. The scope key is added only when `scope` is non-empty, so the
    // default builds a channel with no scope, which huddleBarModel lists as the personal group.
    QJsonObject channel {{QStringLiteral("id"), id},
                         {QStringLiteral("name"), name},
                         {QStringLiteral("type"), QStringLiteral("group")},
                         {QStringLiteral("members"), members}};
    if (!scope.isEmpty())
        channel.insert(QStringLiteral("scope"), scope);
    return channel;
}

QJsonObject memberJson(const QString &email, const QString &name, const QString &avatar = {})
{
    // user_id carries the e-mail, the same value the tests use as each member's id. Every member
    // is an accepted, plain member.
    return {{QStringLiteral("user_id"), email},
            {QStringLiteral("email"), email},
            {QStringLiteral("user_name"), name},
            {QStringLiteral("role"), QStringLiteral("member")},
            {QStringLiteral("status"), QStringLiteral("accepted")},
            {QStringLiteral("avatar"), avatar}};
}

ChannelEntity channelNamed(const QString &id, const QString &name)
{
    // The channel has no members until the caller sets them.
    ChannelEntity channel;
    channel.id = id;
    channel.name = name;
    return channel;
}

GroupMemberEntity groupMember(const QString &email, const QString &name, bool online,
                              GroupMemberStatus status = GroupMemberStatus::accepted)
{
    // userId and email both take the e-mail. Status defaults to accepted; the data rows show
    // pending members left out of the huddle candidates.
    GroupMemberEntity member;
    member.userId = email;
    member.email = email;
    member.userName = name;
    member.isOnline = online;
    member.status = status;
    return member;
}

} // namespace

// Most slots build their own CallUiStack, and so their own fake server, engine and controllers.
// State shared across slots is limited to the theme and call-window rig installed once, and the
// sound server whose microphones some tests remove and then put back.
class CallUiTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void elapsedTimeFormats_data();
    void elapsedTimeFormats();
    void elapsedTimeTicksOnlyWhileShown();

    void callCardChoice_data();
    void callCardChoice();
    void rulesForStatesTheControllerNeverHolds();
    void callOverlayButtonsSendTheirMessage_data();
    void callOverlayButtonsSendTheirMessage();
    void callOverlayKeepsItsTextAndTheKeys();

    void callMenuButtonFollowsPresence();
    void callMenuButtonPlacesCalls_data();
    void callMenuButtonPlacesCalls();
    void callMenuButtonPeerGoneOfflineWhileOpen();

    void shareTargetMarks_data();
    void shareTargetMarks();
    void shareTargetLabels_data();
    void shareTargetLabels();
    void shareMenuStartsOnlyWhenIdle();
    void micMenuMarksAndSwitches();
    void micMenuWithoutMicrophonesOpensNothing();

    void huddleBarModel_data();
    void huddleBarModel();
    void huddleBarButtonsReachTheHolders();
    void huddleBarBadgeBringsBackTheClosedCallWindow();
    void refusedRecordingNoticeWhereThePressWas_data();
    void refusedRecordingNoticeWhereThePressWas();

    void huddleCandidates_data();
    void huddleCandidates();
    void startHuddleDialogSelection();

    void huddleInviteOverlay();

    void mainViewPlacesTheCallScreens();
    void screenshots();
    void twoClientsCallAndHuddleThroughTheWidgets();

private:
    // Sound server started once for the run. The microphone tests skip with _pulseError when it
    // did not start.
    fakes::PrivatePulseAudio _pulse;
    QString _pulseError;
    bool _pulseUp = false;
};

void CallUiTest::initTestCase()
{
    // Before anything reads the audio devices: the microphones are this server's.
    _pulseUp = _pulse.start(&_pulseError);
    // Installed once, before any widget is built, so colours and fonts in every slot, including
    // the screenshots and design checks, come from this theme.
    tulvane::TulvaneTheme::install();
    // Installed before any stack with a main window id opens call windows.
    testing::installCallWindowRig();
}

// ---- ElapsedTimeText ----

void CallUiTest::elapsedTimeFormats_data()
{
    QTest::addColumn<qint64>("secondsAgo");
    QTest::addColumn<QString>("expected");
    // Minutes are not wrapped into hours. For example, 3600 s gives 60:00, and 6001 s is 100 min 1
    // s, which gives 100:01.
    QTest::newRow("just started") << qint64(0) << QStringLiteral("00:00");
    QTest::newRow("65 s") << qint64(65) << QStringLiteral("01:05");
    QTest::newRow("one hour is not split off") << qint64(3600) << QStringLiteral("60:00");
    QTest::newRow("75 min") << qint64(75 * 60) << QStringLiteral("75:00");
    QTest::newRow("over 100 min") << qint64(6001) << QStringLiteral("100:01");
    // A start 90 s after now clamps to 00:00 instead of going negative.
    QTest::newRow("start in the future") << qint64(-90) << QStringLiteral("00:00");
}

void CallUiTest::elapsedTimeFormats()
{
    QFETCH(qint64, secondsAgo);
    QFETCH(QString, expected);
    const QDateTime now = QDateTime::currentDateTime();
    // Passing `now` explicitly keeps the expected text independent of how long the test takes.
    QCOMPARE(ElapsedTimeText::format(now.addSecs(-secondsAgo), now), expected);
}

void CallUiTest::elapsedTimeTicksOnlyWhileShown()
{
    QWidget host;
    // Started 65 s ago under a host that is not shown yet, so it must not tick. The text may
    // already read 01:06 if a second boundary passes before the check.
    auto *timer = new ElapsedTimeText(QDateTime::currentDateTime().addSecs(-65), &host);
    QVERIFY(!timer->isTicking());
    QVERIFY(timer->text() == QLatin1String("01:05") || timer->text() == QLatin1String("01:06"));
    // Size measured on a five-character time, e.g. 01:05; 11:11 below has the same length.
    const QSize narrowDigits = timer->sizeHint();
    host.show();
    QVERIFY(timer->isTicking());
    // Digits of one width: another time of the same length takes the same room.
    timer->setStart(QDateTime::currentDateTime().addSecs(-(11 * 60 + 11)));
    QCOMPARE(timer->sizeHint(), narrowDigits);
    // The tick redraws from the clock with no other prompt.
    const QString before = timer->text();
    // No setStart or other call here: the running tick alone must change the text within QTRY's
    // default timeout.
    QTRY_VERIFY(timer->text() != before);
    // Hiding the timer itself, not its host, is enough to stop the tick, and showing it again
    // restarts it.
    timer->hide();
    QVERIFY(!timer->isTicking());
    timer->show();
    QVERIFY(timer->isTicking());
}

// ---- CallOverlay ----

void CallUiTest::callCardChoice_data()
{
    // `first` and `then` name actions: "ring" is Bia's call_invite to Ana, "dial" is Ana calling
    // Carla, and an empty string does nothing.
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("then");
    QTest::addColumn<CallOverlay::Card>("expected");
    QTest::newRow("none") << ""
                          << "" << CallOverlay::Card::None;
    QTest::newRow("incoming") << "ring"
                              << "" << CallOverlay::Card::Incoming;
    QTest::newRow("outgoing") << "dial"
                              << "" << CallOverlay::Card::Outgoing;
    // The controller never holds both: a second call is refused and the card stays on the first.
    QTest::newRow("ringing, then a call placed") << "ring"
                                                 << "dial" << CallOverlay::Card::Incoming;
    QTest::newRow("dialling, then a ring") << "dial"
                                           << "ring" << CallOverlay::Card::Outgoing;
}

void CallUiTest::callCardChoice()
{
    QFETCH(QString, first);
    QFETCH(QString, then);
    QFETCH(CallOverlay::Card, expected);
    CallUiStack stack;
    QVERIFY(stack.signIn());
    HostWindow host;
    // The overlay is never shown here; isVisibleTo below checks its visibility relative to host
    // instead.
    CallOverlay overlay(stack.cubit, nullptr, &host);
    // Carla is Bia's contact with a different id, e-mail and name, so she is a separate peer for
    // the outgoing call.
    WorkspaceMemberEntity carla = testing::biaContact();
    carla.id = carla.email = QStringLiteral("carla@vesk.test");
    carla.name = QStringLiteral("Carla");
    // A call is placed only when nothing else is going on.
    if (first == QLatin1String("ring"))
        QVERIFY(stack.ringFromBia());
    if (first == QLatin1String("dial"))
        QVERIFY(stack.cubit.initiateDirectCall(carla));
    if (then == QLatin1String("ring"))
        QVERIFY(stack.ringFromBia());
    if (then == QLatin1String("dial"))
        QVERIFY(!stack.cubit.initiateDirectCall(carla));
    QVERIFY(stack.settle());
    // Checks the pure card rule on the state, then that the widget's visibility agrees with it.
    QCOMPARE(CallOverlay::cardFor(stack.state()), expected);
    QCOMPARE(overlay.isVisibleTo(&host), expected != CallOverlay::Card::None);
    if (expected == CallOverlay::Card::Incoming) {
        QCOMPARE(labelsOf(overlay), (QStringList {QStringLiteral("Recusar"), QStringLiteral("Aceitar")}));
        QCOMPARE(overlay.nameLabel()->text(), tulvane::isolatedName(bia.name));
    } else if (expected == CallOverlay::Card::Outgoing) {
        QCOMPARE(labelsOf(overlay), QStringList {QStringLiteral("Cancelar")});
        QCOMPARE(overlay.nameLabel()->text(), tulvane::isolatedName(QStringLiteral("Carla")));
    }
    // The refused second call: no invitation left for Carla, Bia told the line is busy.
    if (then == QLatin1String("dial"))
        QVERIFY(stack.sent(QStringLiteral("call_invite")).isEmpty());
    if (then == QLatin1String("ring")) {
        // A ring that arrives while dialling is declined back to Bia without any user action.
        QVERIFY(stack.waitSent(QStringLiteral("call_decline")));
        QCOMPARE(stack.sent(QStringLiteral("call_decline")).last().value("target_id").toString(), bia.userId);
    }
}

void CallUiTest::rulesForStatesTheControllerNeverHolds()
{
    // Two cards at once: the incoming call wins.
    ChatState both;
    both.incomingCallPeerId = bia.userId;
    both.outgoingCallPeerId = QStringLiteral("carla@vesk.test");
    QCOMPARE(CallOverlay::cardFor(both), CallOverlay::Card::Incoming);
    // A direct call with neither name nor start: "Chamada" and no running time.
    ChatState unstamped;
    unstamped.activeDirectCallPeerId = bia.userId;
    // An empty session leaves only the chat state to supply a name or start, and it holds neither.
    const std::optional<HuddleActiveBarModel> model = huddleActiveBarModel(unstamped, CallSessionEntity {});
    QVERIFY(model);
    QCOMPARE(model->title, QStringLiteral("Chamada"));
    QVERIFY(!model->startedAt);
    // A recording flag outside a huddle shows nothing: a recording is its huddle's.
    unstamped.isHuddleRecording = true;
    unstamped.huddleRecordedBy = bia.name;
    const std::optional<HuddleActiveBarModel> recorded
        = huddleActiveBarModel(unstamped, CallSessionEntity {});
    QVERIFY(recorded);
    QVERIFY(!recorded->recording);
    QVERIFY(recorded->recordingText.isEmpty());
}

void CallUiTest::callOverlayButtonsSendTheirMessage_data()
{
    // `line` is the status text under the name, which differs between incoming and outgoing cards.
    QTest::addColumn<bool>("incoming");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("message");
    QTest::newRow("incoming, Recusar") << true << "Chamada de voz recebida"
                                       << "Recusar"
                                       << "call_decline";
    QTest::newRow("incoming, Aceitar") << true << "Chamada de voz recebida"
                                       << "Aceitar"
                                       << "call_accept";
    QTest::newRow("outgoing, Cancelar") << false << "Chamando..."
                                        << "Cancelar"
                                        << "call_cancel";
}

void CallUiTest::callOverlayButtonsSendTheirMessage()
{
    QFETCH(bool, incoming);
    QFETCH(QString, line);
    QFETCH(QString, button);
    QFETCH(QString, message);
    CallUiStack stack;
    QVERIFY(stack.signIn());
    HostWindow host;
    // Created before the host is shown and before any call exists, so it must appear by following
    // state changes alone.
    auto *overlay = new CallOverlay(stack.cubit, nullptr, &host);
    QVERIFY(host.showActive());
    QVERIFY(!overlay->isVisible());
    if (incoming)
        QVERIFY(stack.ringFromBia());
    else
        QVERIFY(stack.cubit.initiateDirectCall(testing::biaContact()));
    QTRY_VERIFY(overlay->isVisible());
    // The card covers the whole window and follows its size.
    QCOMPARE(overlay->geometry(), host.rect());
    host.resize(700, 420);
    QTRY_COMPARE(overlay->geometry(), host.rect());
    // In both directions the card shows Bia, wrapped by isolatedName.
    QCOMPARE(overlay->nameLabel()->text(), tulvane::isolatedName(bia.name));
    QCOMPARE(overlay->lineLabel()->text(), line);
    // Plain text format means markup in a name shows literally.
    QCOMPARE(overlay->nameLabel()->textFormat(), Qt::PlainText);
    RoundActionButton *pressed = overlay->button(button);
    QVERIFY(pressed);
    QTest::mouseClick(pressed, Qt::LeftButton);
    QVERIFY(stack.waitSent(message));
    // Every message in the table goes to Bia's user id, whichever side started the call.
    QCOMPARE(stack.sent(message).last().value("target_id").toString(), bia.userId);
    // Only decline and cancel are expected to hide the card; after accept the call goes on, and
    // the card's state is not asserted.
    if (message != QLatin1String("call_accept"))
        QTRY_VERIFY(!overlay->isVisible());
}

void CallUiTest::callOverlayKeepsItsTextAndTheKeys()
{
    CallUiStack stack;
    QVERIFY(stack.signIn());
    HostWindow host;
    // The composer is in the layout and the overlay is not, so the overlay sits over the composer
    // as a layer.
    auto *column = new QVBoxLayout(&host);
    auto *composer = new QLineEdit(&host);
    column->addWidget(composer);
    auto *overlay = new CallOverlay(stack.cubit, nullptr, &host);
    QVERIFY(host.showActive());
    // Focus starts in the composer so the test can watch it leave for the card and come back.
    composer->setFocus();
    QVERIFY(composer->hasFocus());

    QVERIFY(stack.ringFromBia());
    QTRY_VERIFY(overlay->isVisible());
    // Focus moves onto the card's buttons and Tab stays among them.
    QTRY_VERIFY(overlay->button(QStringLiteral("Recusar"))->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QVERIFY(overlay->button(QStringLiteral("Aceitar"))->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QVERIFY(overlay->button(QStringLiteral("Recusar"))->hasFocus());
    // Enter and Esc, meant for the composer, neither answer nor decline nor reach it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("oi"));
    // Lets any reply the keys might have caused reach the server before the empty checks.
    QVERIFY(stack.settle());
    QVERIFY(stack.sent(QStringLiteral("call_accept")).isEmpty());
    QVERIFY(stack.sent(QStringLiteral("call_decline")).isEmpty());
    QVERIFY(composer->text().isEmpty());
    // The ring is still pending after all those keys.
    QCOMPARE(stack.state().incomingCallPeerId, std::optional<QString>(bia.userId));

    // Bia renamed in the contact list and a second caller turned away: the card stays as it was,
    // the same buttons under the same focus.
    RoundActionButton *decline = overlay->button(QStringLiteral("Recusar"));
    const ChatState before = stack.state();
    QVERIFY(stack.deliver({testing::frame(
        QStringLiteral("contacts_list"),
        QJsonArray {QJsonObject {{QStringLiteral("contactEmail"), bia.email},
                                 {QStringLiteral("contactName"), QStringLiteral("Beatriz")},
                                 {QStringLiteral("contactAvatar"), QStringLiteral("🦊")}}})}));
    // The contacts frame must really change the state, or the checks after it would prove nothing.
    QVERIFY(stack.state() != before);
    // Carla rings while Bia's ring is pending; she must be declined without the card changing.
    QVERIFY(stack.receive(QStringLiteral("call_invite"), QStringLiteral("carla@vesk.test"),
                          {{QStringLiteral("caller_name"), QStringLiteral("Carla")}}));
    QVERIFY(stack.waitSent(QStringLiteral("call_decline")));
    QCOMPARE(stack.sent(QStringLiteral("call_decline")).last().value("target_id").toString(),
             QStringLiteral("carla@vesk.test"));
    QCOMPARE(overlay->nameLabel()->text(), tulvane::isolatedName(bia.name));
    // Same object, not just the same label: the card kept its widgets.
    QCOMPARE(overlay->button(QStringLiteral("Recusar")), decline);
    QVERIFY(decline->hasFocus());

    // Space presses; the card goes and the focus returns to the composer.
    QTest::keyClick(decline, Qt::Key_Space);
    // Counts both declines since the stack began: the second one is for Bia.
    QVERIFY(stack.waitSent(QStringLiteral("call_decline"), 2));
    QCOMPARE(stack.sent(QStringLiteral("call_decline")).last().value("target_id").toString(), bia.userId);
    QTRY_VERIFY(!overlay->isVisible());
    // Focus returns to the widget that held it before the card took it.
    QTRY_VERIFY(composer->hasFocus());
}

// ---- CallMenuButton ----

void CallUiTest::callMenuButtonFollowsPresence()
{
    CallUiStack stack;
    QVERIFY(stack.signIn());
    // The button is built after the DM with Bia is open, so it starts enabled with the call
    // tooltip.
    QVERIFY(stack.openDmWithBia());
    HostWindow host;
    auto *button = new CallMenuButton(stack.cubit, stack.call, &host);
    QVERIFY(host.showActive());
    QVERIFY(button->isEnabled());
    QCOMPARE(button->toolTip(), QStringLiteral("Ligar"));

    QVERIFY(stack.deliver({testing::frame(
        QStringLiteral("presence_update"),
        QJsonObject {{QStringLiteral("user_id"), bia.userId}, {QStringLiteral("is_online"), false}})}));
    QTRY_VERIFY(!button->isEnabled());
    QCOMPARE(button->toolTip(), QStringLiteral("Contato offline"));
    // A press that raced the change gets the notice and no call.
    button->activate();
    QTRY_COMPARE(noticeText(&host), QStringLiteral("Este contato está offline no momento."));
    // An offline peer opens no device menu at all.
    QVERIFY(!openDevicePickerMenu());
    QVERIFY(stack.settle());
    QVERIFY(stack.sent(QStringLiteral("call_invite")).isEmpty());
}

void CallUiTest::callMenuButtonPlacesCalls_data()
{
    // `choice` is the menu row, taken from CallMenuButton's enum: Audio is row 0 ("Ligar") and
    // Video is row 1 ("Chamar em vídeo"), as the menu checks below confirm.
    QTest::addColumn<int>("choice");
    QTest::addColumn<bool>("busy");
    QTest::addColumn<bool>("camera");
    QTest::newRow("Ligar") << int(CallMenuButton::Audio) << false << false;
    QTest::newRow("Chamar em vídeo") << int(CallMenuButton::Video) << false << true;
    // Busy: no call and no camera request left waiting for the next (audio) call.
    QTest::newRow("Chamar em vídeo while busy") << int(CallMenuButton::Video) << true << false;
}

void CallUiTest::callMenuButtonPlacesCalls()
{
    QFETCH(int, choice);
    QFETCH(bool, busy);
    QFETCH(bool, camera);
    // The engine reports a connection here, so the call can reach connected and the camera
    // question can be answered.
    CallUiStack stack({.engineConnects = true});
    QVERIFY(stack.signIn());
    // Booted before any call, so engineMethods has an engine to ask.
    QVERIFY(fakes::waitVoidTask(stack.call.bootEngine()));
    QVERIFY(stack.openDmWithBia());
    HostWindow host;
    auto *button = new CallMenuButton(stack.cubit, stack.call, &host);
    QVERIFY(host.showActive());
    if (busy)
        QVERIFY(stack.receive(QStringLiteral("call_invite"), QStringLiteral("carla@vesk.test")));

    QTest::mouseClick(button, Qt::LeftButton);
    QMenu *menu = waitForMenu();
    QVERIFY(menu);
    QCOMPARE(menu->actions().size(), 2);
    QCOMPARE(menu->actions()[0]->text(), QStringLiteral("Ligar"));
    QCOMPARE(menu->actions()[1]->text(), QStringLiteral("Chamar em vídeo"));
    choose(menu, choice);
    if (busy) {
        QVERIFY(stack.settle());
        // The refused video choice sent no invite.
        QVERIFY(stack.sent(QStringLiteral("call_invite")).isEmpty());
        // The ring ends; a later audio call connects without the camera.
        QVERIFY(stack.receive(QStringLiteral("call_cancel"), QStringLiteral("carla@vesk.test")));
        QVERIFY(!stack.state().incomingCallPeerId);
        // A plain audio call to Bia, placed without the menu. A camera request left over from the
        // refused video choice would show up as camera.start below.
        QVERIFY(stack.cubit.initiateDirectCall(testing::biaContact()));
    }
    QVERIFY(stack.waitSent(QStringLiteral("call_invite")));
    // The invite's target is Bia's e-mail, which biaContact uses as her id.
    QCOMPARE(stack.sent(QStringLiteral("call_invite")).last().value("target_id").toString(), bia.email);

    // Bia answers; once the media connects the camera starts only after "Chamar em vídeo".
    QVERIFY(stack.receive(QStringLiteral("call_accept"), bia.userId));
    // Ana's side sends its offer only after Bia's accept arrives.
    QVERIFY(stack.waitSent(QStringLiteral("webrtc_offer")));
    QVERIFY(stack.receive(QStringLiteral("webrtc_answer"), bia.userId,
                          {{QStringLiteral("sdp"), QStringLiteral("v=0\r\na=setup:active\r\n")}}));
    // Waiting for connected and call.set_answer first means the negative camera check runs after
    // the media step, so it cannot pass just by running too early.
    QTRY_COMPARE(stack.call.state().session.status, CallStatus::connected);
    QTRY_VERIFY(stack.engineMethods().contains(QStringLiteral("call.set_answer")));
    if (camera)
        QTRY_VERIFY(stack.engineMethods().contains(QStringLiteral("camera.start")));
    else
        QVERIFY(!stack.engineMethods().contains(QStringLiteral("camera.start")));
}

void CallUiTest::callMenuButtonPeerGoneOfflineWhileOpen()
{
    CallUiStack stack;
    QVERIFY(stack.signIn());
    QVERIFY(stack.openDmWithBia());
    HostWindow host;
    auto *button = new CallMenuButton(stack.cubit, stack.call, &host);
    QVERIFY(host.showActive());
    QTest::mouseClick(button, Qt::LeftButton);
    QMenu *menu = waitForMenu();
    QVERIFY(menu);
    // Presence changes while the menu is already open; the choice comes afterwards, so presence
    // must be checked again at the moment of the choice.
    QVERIFY(stack.deliver({testing::frame(
        QStringLiteral("presence_update"),
        QJsonObject {{QStringLiteral("user_id"), bia.userId}, {QStringLiteral("is_online"), false}})}));
    choose(menu, CallMenuButton::Audio);
    QTRY_COMPARE(noticeText(&host), QStringLiteral("Este contato está offline no momento."));
    QVERIFY(stack.settle());
    QVERIFY(stack.sent(QStringLiteral("call_invite")).isEmpty());
    // No outgoing call is left pending in the state either.
    QVERIFY(!stack.state().outgoingCallPeerId);
}

// ---- Device menus ----

void CallUiTest::shareTargetMarks_data()
{
    QTest::addColumn<std::optional<DisplayInfo>>("display");
    QTest::addColumn<std::optional<WindowInfo>>("window");
    QTest::addColumn<QList<bool>>("marks");
    // Display id 2 matches the second listed target, so choosing it marks the second row.
    const DisplayInfo primary {2, QStringLiteral("Monitor principal"), 2560, 1440, true};
    WindowInfo notes {7, QStringLiteral("Relatório & notas"), QStringLiteral("Editor"), 800, 600};
    // With nothing chosen, the first listed display is marked, not the primary one, which is
    // second.
    QTest::newRow("nothing chosen: the first display")
        << std::optional<DisplayInfo>() << std::optional<WindowInfo>() << QList<bool> {true, false, false};
    QTest::newRow("a display chosen") << std::optional<DisplayInfo>(primary) << std::optional<WindowInfo>()
                                      << QList<bool> {false, true, false};
    // A chosen window marks only its own row, and no display row stays marked.
    QTest::newRow("a window chosen: no display")
        << std::optional<DisplayInfo>() << std::optional<WindowInfo>(notes)
        << QList<bool> {false, false, true};
}

void CallUiTest::shareTargetMarks()
{
    QFETCH(std::optional<DisplayInfo>, display);
    QFETCH(std::optional<WindowInfo>, window);
    QFETCH(QList<bool>, marks);
    // Two displays, then one window, in the order the rows must keep.
    const QList<ShareTarget> targets {
        DisplayInfo {1, QStringLiteral("Monitor lateral"), 1920, 1080, false},
        DisplayInfo {2, QStringLiteral("Monitor principal"), 2560, 1440, true},
        WindowInfo {7, QStringLiteral("Relatório & notas"), QStringLiteral("Editor"), 800, 600}};
    const QList<DevicePickerEntry> entries = shareTargetEntries(targets, display, window);
    QCOMPARE(entries.size(), 3);
    // Display rows read as name plus (width x height).
    QCOMPARE(entries[0].label, QStringLiteral("🖥️ Monitor lateral (1920x1080)"));
    // The title's "&" is text: the menu shows it as itself.
    QCOMPARE(entries[2].label, QStringLiteral("🪟 Editor — Relatório & notas"));
    QList<bool> selected;
    for (const DevicePickerEntry &entry : entries)
        selected << entry.selected;
    QCOMPARE(selected, marks);
}

void CallUiTest::shareTargetLabels_data()
{
    // Owner and title are trimmed. The em dash joins them only when both are non-blank; otherwise
    // whichever is left stands alone after the window emoji.
    QTest::addColumn<QString>("owner");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("label");
    QTest::newRow("owner and title") << "Editor"
                                     << "Relatório"
                                     << "🪟 Editor — Relatório";
    QTest::newRow("no owner") << ""
                              << "Terminal"
                              << "🪟 Terminal";
    QTest::newRow("blank owner") << "  "
                                 << "Terminal"
                                 << "🪟 Terminal";
    QTest::newRow("no title") << "Editor"
                              << ""
                              << "🪟 Editor";
    QTest::newRow("spaces around both") << " Editor "
                                        << " Relatório "
                                        << "🪟 Editor — Relatório";
    // Only the joining dash depends on the owner; a dash already inside the title is kept as
    // typed.
    QTest::newRow("a dash inside the title is kept") << ""
                                                     << "a — b"
                                                     << "🪟 a — b";
    // The title's %1 must come out as typed, e.g. "100%1", not treated as a placeholder.
    QTest::newRow("%1 in a title is text") << "Editor"
                                           << "100%1"
                                           << "🪟 Editor — 100%1";
}

void CallUiTest::shareTargetLabels()
{
    QFETCH(QString, owner);
    QFETCH(QString, title);
    QFETCH(QString, label);
    const WindowInfo window {9, title, owner, 640, 480};
    QCOMPARE(shareTargetLabel(window), label);
    // A menu entry with nothing chosen uses the same label as shareTargetLabel.
    QCOMPARE(shareTargetEntries({window}, std::nullopt, std::nullopt).first().label, label);
}

void CallUiTest::shareMenuStartsOnlyWhenIdle()
{
    CallUiStack stack;
    // No sign-in: only the call controller and its booted engine are used.
    QVERIFY(fakes::waitVoidTask(stack.call.bootEngine()));
    HostWindow host;
    auto *anchor = new QToolButton(&host);
    anchor->setText(QStringLiteral("Tela"));
    QVERIFY(host.showActive());

    // Not sharing: the choice starts sharing it.
    bool done = false;
    // The lambda runs when the picker's task finishes, whether the menu ended by a choice or by
    // being dismissed.
    QCoro::connect(showShareTargetPicker(anchor, stack.call), &host, [&done] { done = true; });
    QMenu *menu = waitForMenu();
    QVERIFY(menu);
    // Four rows from the fake engine's targets. Row 0 is drawn bold or heavier than normal, the
    // mark that goes to the first display when nothing is chosen.
    QCOMPARE(menu->actions().size(), 4);
    QCOMPARE(menu->actions()[1]->text(), QStringLiteral("🖥️ Monitor principal (2560x1440)"));
    QVERIFY(menu->actions()[0]->font().bold() || menu->actions()[0]->font().weight() > QFont::Normal);
    choose(menu, 1);
    QTRY_VERIFY(done);
    QTRY_VERIFY(stack.call.state().session.isScreenSharing);
    // Exactly one screen.start so far.
    QCOMPARE(stack.engineMethods().count(QStringLiteral("screen.start")), 1);

    // Sharing: a choice only sets the next start's target.
    done = false;
    QCoro::connect(showShareTargetPicker(anchor, stack.call), &host, [&done] { done = true; });
    menu = waitForMenu();
    QVERIFY(menu);
    // Row 2 must be the window with id 4101 in the fake engine's list.
    choose(menu, 2);
    QTRY_VERIFY(done);
    QCOMPARE(stack.call.selectedWindow().value_or(WindowInfo {}).id, qint64(4101));
    // Still one screen.start: the running share was not restarted.
    QCOMPARE(stack.engineMethods().count(QStringLiteral("screen.start")), 1);
    QVERIFY(stack.call.state().session.isScreenSharing);

    // A menu dismissed changes nothing.
    done = false;
    QCoro::connect(showShareTargetPicker(anchor, stack.call), &host, [&done] { done = true; });
    menu = waitForMenu();
    QVERIFY(menu);
    // Hiding without a choice is a dismissal: the task still ends, and the window choice stays
    // 4101.
    menu->hide();
    QTRY_VERIFY(done);
    QCOMPARE(stack.call.selectedWindow().value_or(WindowInfo {}).id, qint64(4101));
}

void CallUiTest::micMenuMarksAndSwitches()
{
    // Skips with the start error when the private sound server did not start, since the device
    // list comes from it.
    if (!_pulseUp)
        QSKIP(qPrintable(_pulseError));
    CallUiStack stack;
    // Listed once up front; the menu's rows must match this list's size.
    const QList<AudioInputDevice> devices = stack.call.listInputDevices();
    // The marks, from the rows' own rule.
    const QList<AudioInputDevice> two {{QStringLiteral("a"), QStringLiteral("Mic A")},
                                       {QStringLiteral("b"), QStringLiteral("Mic B")}};
    // With nothing selected no row is marked, unlike the share targets, where the first display is
    // marked by default.
    QCOMPARE(micPickerEntries(two, std::nullopt)[0].selected, false);
    QCOMPARE(micPickerEntries(two, std::nullopt)[1].selected, false);
    QCOMPARE(micPickerEntries(two, two[1])[1].selected, true);
    QCOMPARE(micPickerEntries(two, two[1])[0].selected, false);

    HostWindow host;
    auto *anchor = new QToolButton(&host);
    QVERIFY(host.showActive());
    bool done = false;
    QCoro::connect(showMicPicker(anchor, stack.call), &host, [&done] { done = true; });
    // At least two microphones are needed, so the last row differs from the first.
    QVERIFY(devices.size() >= 2);
    QMenu *menu = waitForMenu();
    QVERIFY(menu);
    QCOMPARE(menu->actions().size(), devices.size());
    choose(menu, devices.size() - 1);
    QTRY_VERIFY(done);
    QTRY_COMPARE(stack.call.selectedMicDevice().value_or(AudioInputDevice {}).id, devices.last().id);
    // The choice is also stored in the stack's preferences under preferred_microphone_id.
    QCOMPARE(stack.preferences->value(QStringLiteral("preferred_microphone_id")).toString(),
             devices.last().id);

    // An anchor no longer shown opens nothing.
    anchor->hide();
    done = false;
    QCoro::connect(showMicPicker(anchor, stack.call), &host, [&done] { done = true; });
    // The picker's task still finishes, and no menu is left open.
    QTRY_VERIFY(done);
    QVERIFY(!openDevicePickerMenu());
}

void CallUiTest::micMenuWithoutMicrophonesOpensNothing()
{
    if (!_pulseUp)
        QSKIP(qPrintable(_pulseError));
    CallUiStack stack;
    QVERIFY(stack.signIn());
    HostWindow host;
    auto *bar = addHuddleBar(host, stack);
    QVERIFY(host.showActive());
    QVERIFY(stack.inCallWithBia());
    // The bar shows its microphone button once the call is on.
    QTRY_VERIFY(bar->micPickerButton()->isVisible());

    // A machine without any microphone: the sound server has no source left.
    QVERIFY(_pulse.removeAllSources());
    // Waits for the call controller to see the empty list, since the sound server's change is seen
    // only after some delay.
    QTRY_VERIFY(stack.call.listInputDevices().isEmpty());
    bool done = false;
    QCoro::connect(showMicPicker(bar->micPickerButton(), stack.call), &host, [&done] { done = true; });
    QTRY_VERIFY(done);
    QVERIFY(!openDevicePickerMenu());
    // The bar's own button: no menu, no choice, the call goes on.
    QTest::mouseClick(bar->micPickerButton(), Qt::LeftButton);
    QVERIFY(stack.settle());
    QVERIFY(!openDevicePickerMenu());
    QVERIFY(!stack.call.selectedMicDevice());
    QVERIFY(bar->isVisible());
    QCOMPARE(stack.state().activeDirectCallPeerId, std::optional<QString>(bia.userId));

    // The microphones come back for the rest of the suite.
    QVERIFY(_pulse.restoreDevices());
    // At least two again, as micMenuMarksAndSwitches requires.
    QTRY_VERIFY(stack.call.listInputDevices().size() >= 2);
}

// ---- HuddleActiveBar ----

void CallUiTest::huddleBarModel_data()
{
    // One row per situation the test body builds; the other columns say what the bar must show for
    // it.
    QTest::addColumn<QString>("situation");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("leaveTip");
    QTest::addColumn<bool>("share");
    QTest::addColumn<QString>("recording");
    QTest::addColumn<bool>("timer");
    QTest::addColumn<bool>("fps");
    // "none": the bar stays hidden, and the other columns are not checked.
    QTest::newRow("none") << "none" << false << ""
                          << "" << false << "" << false << false;
    QTest::newRow("personal huddle") << "personal" << true << "Bate-papo: Casa"
                                     << "Sair do Bate-papo" << true << "" << false << false;
    QTest::newRow("corporate huddle") << "corporate" << true << "Huddle: geral"
                                      << "Sair do Huddle" << true << "" << false << false;
    // With a third participant the share button goes. Rooms of two and rooms with Ana alone
    // ("elsewhere", "unknown") keep it.
    QTest::newRow("three participants") << "three" << true << "Huddle: geral"
                                        << "Sair do Huddle" << false << "" << false << false;
    // The badge names the recorder when recorded_by is sent, and uses the generic text when it is
    // not.
    QTest::newRow("recorded by Bia") << "recorded" << true << "Huddle: geral"
                                     << "Sair do Huddle" << true << "🔴 Gravando (Bia)" << false << false;
    QTest::newRow("recorded, no name") << "recordedAnon" << true << "Huddle: geral"
                                       << "Sair do Huddle" << true << "🔴 Gravando Reunião" << false << false;
    // Ana joined the personal group's huddle, then switched to the corporate workspace; the bar
    // still names Casa.
    QTest::newRow("another workspace's huddle") << "elsewhere" << true << "Huddle: Casa"
                                                << "Sair do Huddle" << true << "" << false << false;
    // A channel id that is in no list leaves the bare "Huddle" title.
    QTest::newRow("unknown channel") << "unknown" << true << "Huddle"
                                     << "Sair do Huddle" << true << "" << false << false;
    // Only direct calls show the timer, titled with the caller's name.
    QTest::newRow("call with a name and start") << "call" << true << "Bia"
                                                << "Encerrar chamada" << true << "" << true << false;
    // The controller stamps every call it answers: a start is always there (see the rules below).
    QTest::newRow("call without name") << "callAnon" << true << "Chamada"
                                       << "Encerrar chamada" << true << "" << true << false;
    // Sharing adds the frame-rate badge and turns the share button into a stop button.
    QTest::newRow("sharing") << "sharing" << true << "Bia"
                             << "Encerrar chamada" << true << "" << true << true;
}

void CallUiTest::huddleBarModel()
{
    QFETCH(QString, situation);
    QFETCH(bool, shown);
    QFETCH(QString, title);
    QFETCH(QString, leaveTip);
    QFETCH(bool, share);
    QFETCH(QString, recording);
    QFETCH(bool, timer);
    QFETCH(bool, fps);

    // A call accepted now began 65 s ago on the controller's clock.
    CallUiStack stack({.clockBehind = std::chrono::seconds(65)});
    QVERIFY(stack.signIn());
    HostWindow host;
    auto *bar = addHuddleBar(host, stack);
    QVERIFY(host.showActive());

    // The server lists a personal group "Casa"; Acme starts with its "geral".
    QVERIFY(stack.listChannels({channelJson(QStringLiteral("grp-casa"), QStringLiteral("Casa"))}));
    // Ana and Bia, in this order, are the room sent for the two-person rows.
    const QStringList two {testing::ana.userId, bia.userId};
    if (situation == QLatin1String("personal")) {
        QVERIFY(stack.joinHuddle(QStringLiteral("grp-casa"), two));
    } else if (situation == QLatin1String("elsewhere")) {
        // Joins with no room update, then switches workspace afterwards, so the huddle belongs to
        // a channel outside the shown workspace.
        QVERIFY(stack.joinHuddle(QStringLiteral("grp-casa")));
        stack.cubit.selectWorkspace(QStringLiteral("corp-acme"));
    } else if (situation == QLatin1String("unknown")) {
        // Switches first, then joins an id the server never listed.
        stack.cubit.selectWorkspace(QStringLiteral("corp-acme"));
        QVERIFY(stack.joinHuddle(QStringLiteral("chan-gone")));
    } else if (situation == QLatin1String("call")) {
        QVERIFY(stack.inCallWithBia());
    } else if (situation == QLatin1String("callAnon")) {
        QVERIFY(stack.inCallWithBia(QString()));
    } else if (situation == QLatin1String("sharing")) {
        QVERIFY(fakes::waitVoidTask(stack.call.bootEngine()));
        QVERIFY(stack.inCallWithBia());
        QVERIFY(fakes::waitVoidTask(stack.call.toggleScreenShare()));
        QTRY_VERIFY(stack.call.state().session.isScreenSharing);
    } else if (situation != QLatin1String("none")) {
        // The remaining rows (corporate, three, recorded, recordedAnon) all join geral in the
        // corporate workspace.
        stack.cubit.selectWorkspace(QStringLiteral("corp-acme"));
        QStringList participants = two;
        if (situation == QLatin1String("three"))
            participants << QStringLiteral("carla@vesk.test");
        QVERIFY(stack.joinHuddle(testing::geral, participants));
        QJsonObject recordingState {{QStringLiteral("is_recording"), true}};
        // "recorded" adds recorded_by; "recordedAnon" sends the flag alone. Both frames come from
        // Bia on geral.
        if (situation == QLatin1String("recorded"))
            recordingState.insert(QStringLiteral("recorded_by"), bia.name);
        if (situation.startsWith(QLatin1String("recorded")))
            QVERIFY(stack.deliver({testing::frame(QStringLiteral("huddle_recording_state"), recordingState,
                                                  testing::geral, bia.userId)}));
    }
    QVERIFY(stack.settle());

    QCOMPARE(bar->isVisible(), shown);
    // A hidden bar has no other properties to check.
    if (!shown)
        return;
    QCOMPARE(bar->titleLabel()->fullText(), title);
    QCOMPARE(bar->leaveButton()->accessibleName(), leaveTip);
    QCOMPARE(bar->shareButton()->isVisible(), share);
    QCOMPARE(bar->recordingBadge()->isVisible(), !recording.isEmpty());
    if (!recording.isEmpty())
        QCOMPARE(bar->recordingBadge()->text(), recording);
    QCOMPARE(bar->elapsedTime()->isVisible(), timer);
    // Only the named call row checks the time: clockBehind 65 s means at least 01:05. Comparing
    // strings works because both are zero-padded MM:SS.
    if (timer && situation == QLatin1String("call"))
        QTRY_VERIFY(bar->elapsedTime()->text() >= QLatin1String("01:05"));
    QCOMPARE(bar->fpsBadge()->isVisible(), fps);
    if (fps) {
        QCOMPARE(bar->fpsBadge()->text(), QStringLiteral("15 FPS"));
        QCOMPARE(bar->shareButton()->accessibleName(), QStringLiteral("Parar Tela"));
    }
    // A direct call shows the record button but it does nothing.
    QCOMPARE(bar->recordButton()->isEnabled(),
             !situation.startsWith(QLatin1String("call")) && situation != QLatin1String("sharing"));
    // One row of fixed height: a narrow window elides the title and keeps every button whole.
    host.resize(420, 200);
    // The bar fills the host less the layout's left and right margins, e.g. 420 minus both
    // margins.
    QTRY_COMPARE(bar->width(),
                 host.width() - host.layout()->contentsMargins().left()
                     - host.layout()->contentsMargins().right());
    QCOMPARE(bar->height(), HuddleActiveBar::kHeight);
    // The leave button stays square and inside the bar's width.
    QCOMPARE(bar->leaveButton()->width(), bar->leaveButton()->height());
    QVERIFY(bar->leaveButton()->geometry().right() <= bar->width());
}

void CallUiTest::huddleBarButtonsReachTheHolders()
{
    CallUiStack stack;
    QVERIFY(stack.signIn());
    QVERIFY(fakes::waitVoidTask(stack.call.bootEngine()));
    HostWindow host;
    auto *bar = addHuddleBar(host, stack);
    QVERIFY(host.showActive());
    // Hidden until a huddle exists.
    QVERIFY(!bar->isVisible());

    stack.cubit.selectWorkspace(QStringLiteral("corp-acme"));
    // toggleHuddle is called directly with no room update, so only huddle_join is awaited before
    // the bar shows.
    stack.cubit.toggleHuddle(testing::geral);
    QVERIFY(stack.waitSent(QStringLiteral("huddle_join")));
    QTRY_VERIFY(bar->isVisible());

    // Record: the recording starts and is announced.
    QTest::mouseClick(bar->recordButton(), Qt::LeftButton);
    QVERIFY(stack.waitSent(QStringLiteral("huddle_record_start")));
    QTRY_VERIFY(bar->recordingBadge()->isVisible());
    QCOMPARE(bar->recordButton()->accessibleName(), QStringLiteral("Parar gravação e gerar Ata por IA"));
    QTest::mouseClick(bar->recordButton(), Qt::LeftButton);
    // Stopping is checked on the chat state, not on a message sent to the server.
    QTRY_VERIFY(!stack.state().isHuddleRecording);

    // Mute follows the call holder; the keyboard reaches the buttons.
    bar->muteButton()->setFocus();
    // Space on the focused button, not a click, so keyboard access is covered.
    QTest::keyClick(bar->muteButton(), Qt::Key_Space);
    QTRY_VERIFY(stack.call.state().session.isMicMuted);
    QCOMPARE(bar->muteButton()->accessibleName(), QStringLiteral("Desmutar"));

    // Camera: the engine starts it.
    QTest::mouseClick(bar->cameraButton(), Qt::LeftButton);
    QTRY_VERIFY(stack.engineMethods().contains(QStringLiteral("camera.start")));
    QTRY_COMPARE(bar->cameraButton()->accessibleName(), QStringLiteral("Desligar câmera"));

    // Share opens the target menu at the button; sharing, it stops instead.
    QTest::mouseClick(bar->shareButton(), Qt::LeftButton);
    QMenu *menu = waitForMenu();
    QVERIFY(menu);
    // Row 0 of the target menu.
    choose(menu, 0);
    QTRY_VERIFY(stack.call.state().session.isScreenSharing);
    QTRY_VERIFY(bar->fpsBadge()->isVisible());
    QTest::mouseClick(bar->shareButton(), Qt::LeftButton);
    QTRY_VERIFY(!stack.call.state().session.isScreenSharing);
    // Stopping reaches the engine as screen.stop.
    QTRY_VERIFY(stack.engineMethods().contains(QStringLiteral("screen.stop")));

    // Leave: the server hears it and the bar goes, taking no room.
    QTest::mouseClick(bar->leaveButton(), Qt::LeftButton);
    QVERIFY(stack.waitSent(QStringLiteral("huddle_leave")));
    QTRY_VERIFY(!bar->isVisible());
}

void CallUiTest::huddleBarBadgeBringsBackTheClosedCallWindow()
{
    // Ana's main window drives its call windows, as the real one does.
    testing::MainWindowEngine main(1000);
    CallUiStack stack({.mainWindowId = 1000});
    QVERIFY(stack.signIn());
    HostWindow host;
    auto *bar = addHuddleBar(host, stack);
    QVERIFY(host.showActive());
    QCOMPARE(bar->windowButton()->toolTip(), QStringLiteral("Mostrar janela da chamada"));

    QVERIFY(stack.inCallWithBia());
    QTRY_VERIFY(bar->isVisible());
    CallControlWindowDriver *driver = stack.cubit.callControlWindowDriver();
    QVERIFY(driver);
    // The driver must already have a window for the call.
    const std::optional<qint64> windowId = driver->callControlWindow().windowId();
    QVERIFY(windowId);
    // QPointer reads null if the window is deleted, so the check after close tells hiding apart
    // from destruction.
    const QPointer<QWidget> window = testing::secondaryWindowOf(*windowId);
    QVERIFY(window);
    QTRY_VERIFY(window->isVisible());

    // The user closes it during the call: hidden, not gone. The badge shows it again.
    window->close();
    QVERIFY(window && !window->isVisible());
    QTest::mouseClick(bar->windowButton(), Qt::LeftButton);
    QTRY_VERIFY(window->isVisible());
    // Same id: the badge shows the same window again rather than creating another.
    QCOMPARE(driver->callControlWindow().windowId(), windowId);

    // Ending the call from the bar hides it again.
    QTest::mouseClick(bar->leaveButton(), Qt::LeftButton);
    // The leave button of a direct call sends call_end.
    QVERIFY(stack.waitSent(QStringLiteral("call_end")));
    QTRY_VERIFY(!window->isVisible());
    // Hiding leaves the window alive, so it is destroyed by hand at the end.
    testing::destroySecondaryWindow(windowId);
}

void CallUiTest::refusedRecordingNoticeWhereThePressWas_data()
{
    QTest::addColumn<bool>("fromCallWindow");
    QTest::newRow("record button of the call window") << true;
    QTest::newRow("record button of the main window's huddle bar") << false;
}

// No microphone: the recording does not start, and the notice shows in the window whose button was
// pressed, not behind it.
void CallUiTest::refusedRecordingNoticeWhereThePressWas()
{
    QFETCH(bool, fromCallWindow);
    // Skips when the private sound server did not start, since the refusal needs its sources
    // removed.
    if (!_pulseUp)
        QSKIP(qPrintable(_pulseError));
    // Sources are removed before the stack is built; the scope guard restores them even when a
    // check fails.
    QVERIFY(_pulse.removeAllSources());
    const auto restore = qScopeGuard([this] { _pulse.restoreDevices(); });
    testing::MainWindowEngine main(1000);
    CallUiStack stack({.mainWindowId = 1000});
    QVERIFY(stack.signIn());
    HostWindow host;
    auto *bar = addHuddleBar(host, stack);
    // Ties the cubit's action errors to host, the window where a refusal from the bar must show.
    MessageActionErrorListener mainNotices(stack.cubit, &host);
    QVERIFY(host.showActive());
    // With a main window id set, joining the huddle also opens the call window checked for below.
    QVERIFY(stack.joinHuddle(testing::geral));
    QTRY_VERIFY(bar->isVisible());
    const std::optional<qint64> windowId
        = stack.cubit.callControlWindowDriver()->callControlWindow().windowId();
    QVERIFY(windowId);
    // Destroys the call window when the test ends, on success or failure.
    const auto destroy = qScopeGuard([windowId] { testing::destroySecondaryWindow(windowId); });
    QWidget *window = testing::secondaryWindowOf(*windowId);
    QVERIFY(window);
    QTRY_VERIFY(window->isVisible());
    auto *callBar = window->findChild<CallControlBar *>();
    QVERIFY(callBar);

    // Counts before the press: the check below expects one more error only when the press came
    // from the bar.
    const int errors = stack.state().messageActionErrorTriggerCount;
    QTest::mouseClick(fromCallWindow ? callBar->recordButton() : bar->recordButton(), Qt::LeftButton);
    const QString refused = QStringLiteral("A gravação não começou: o microfone não pôde ser aberto.");
    QWidget *pressedIn = fromCallWindow ? window : &host;
    QWidget *other = fromCallWindow ? &host : window;
    QTRY_COMPARE(noticeText(pressedIn), refused);
    // Settles before checking the other window, so a late notice there would already be visible.
    QVERIFY(stack.settle());
    QVERIFY(noticeText(other).isEmpty());
    QCOMPARE(stack.state().messageActionErrorTriggerCount, errors + (fromCallWindow ? 0 : 1));
    QVERIFY(!stack.state().isHuddleRecording);
    // Neither start nor stop reaches the server: the refusal happens before any recording message
    // is sent.
    QVERIFY(stack.sent(QStringLiteral("huddle_record_start")).isEmpty());
    QVERIFY(stack.sent(QStringLiteral("huddle_record_stop")).isEmpty());
    if (fromCallWindow)
        QVERIFY(!ScreenArtifacts::saveScreenshot(window, QStringLiteral("call_window_recording_refused"))
                     .isEmpty());
    stack.cubit.leaveHuddle();
    QVERIFY(stack.waitSent(QStringLiteral("huddle_leave")));
    QVERIFY(stack.settle());
    // Leaving the huddle must not send a stop for a recording that never started.
    QVERIFY(stack.sent(QStringLiteral("huddle_record_stop")).isEmpty());
}

// ---- Start-channel-huddle dialog ----

void CallUiTest::huddleCandidates_data()
{
    QTest::addColumn<QList<GroupMemberEntity>>("members");
    QTest::addColumn<QList<WorkspaceMemberEntity>>("workspace");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QList<bool>>("online");
    // Ana's e-mail in mixed case must still be recognised as her own membership and left out.
    const GroupMemberEntity me = groupMember(QStringLiteral("Ana@Vesk.Test"), QStringLiteral("Ana"), true);
    // Pending members are never candidates, even when online.
    const GroupMemberEntity pending = groupMember(QStringLiteral("caio@vesk.test"), QStringLiteral("Caio"),
                                                  true, GroupMemberStatus::pending);
    // Bia is offline as a group member; only the workspace list can make her count as online.
    const GroupMemberEntity biaMember = groupMember(bia.email, QStringLiteral("Bia"), false);
    // Different domain and name, same part before the @ in another case, and online.
    WorkspaceMemberEntity biaElsewhere;
    biaElsewhere.id = QStringLiteral("u-bia");
    biaElsewhere.email = QStringLiteral("BIA@outra.test");
    biaElsewhere.name = QStringLiteral("Beatriz");
    biaElsewhere.isOnline = true;
    WorkspaceMemberEntity biaSameEmail = biaElsewhere;
    // Same e-mail as Bia's, with spaces around it and in another case.
    biaSameEmail.email = QStringLiteral(" Bia@Vesk.test ");
    // Ana plus a pending member leaves no candidates.
    QTest::newRow("only pending members")
        << QList {me, pending} << QList<WorkspaceMemberEntity> {} << QStringList {} << QList<bool> {};
    QTest::newRow("own membership hidden in another case")
        << QList {me, biaMember} << QList<WorkspaceMemberEntity> {} << QStringList {bia.email}
        << QList<bool> {false};
    // Online comes from the workspace list, matched after trimming and ignoring case.
    QTest::newRow("same e-mail online in another case")
        << QList {biaMember} << QList {biaSameEmail} << QStringList {bia.email} << QList<bool> {true};
    // The part before the @ alone also matches, whatever the domain or case.
    QTest::newRow("same part before @ online")
        << QList {biaMember} << QList {biaElsewhere} << QStringList {bia.email} << QList<bool> {true};
}

void CallUiTest::huddleCandidates()
{
    QFETCH(QList<GroupMemberEntity>, members);
    QFETCH(QList<WorkspaceMemberEntity>, workspace);
    QFETCH(QStringList, expected);
    QFETCH(QList<bool>, online);
    ChannelEntity channel = channelNamed(QStringLiteral("grp-x"), QStringLiteral("Projeto"));
    channel.members = members;
    const QList<GroupMemberEntity> candidates
        = vesk::huddleCandidates(ChatState {}, channel, testing::ana.email);
    QStringList emails;
    QList<bool> onlineFlags;
    for (const GroupMemberEntity &candidate : candidates) {
        emails << candidate.email;
        onlineFlags << isHuddleCandidateOnline(candidate, workspace);
    }
    QCOMPARE(emails, expected);
    QCOMPARE(onlineFlags, online);

    // Rows with workspace members stop after the pure checks.
    if (!workspace.isEmpty())
        return;
    // The dialog over a holder that knows no online member: the empty text, or nobody to call.
    CallUiStack stack;
    // Built without sign-in or showing, so the stack's state holds nobody online.
    StartChannelHuddleDialog dialog(stack.cubit, channel, testing::ana.email);
    QCOMPARE(dialog.emptyLabel()->isVisibleTo(&dialog), expected.isEmpty());
    QCOMPARE(dialog.list()->isVisibleTo(&dialog), !expected.isEmpty());
    // The empty text is set either way; only its visibility depends on the candidates.
    QCOMPARE(dialog.emptyLabel()->text(), QStringLiteral("Não há outras pessoas neste canal ainda."));
    QCOMPARE(dialog.toggleAllButton()->text(), QStringLiteral("Chamar todos"));
    // Every candidate is offline to this stack, so both buttons stay disabled and clicking a row
    // selects nothing.
    QVERIFY(!dialog.toggleAllButton()->isEnabled());
    QVERIFY(!dialog.callButton()->isEnabled());
    if (!expected.isEmpty()) {
        QTest::mouseClick(dialog.list()->viewport(), Qt::LeftButton, {},
                          dialog.list()->visualItemRect(dialog.list()->item(0)).center());
        QVERIFY(dialog.selection().isEmpty());
    }
}

void CallUiTest::startHuddleDialogSelection()
{
    CallUiStack stack;
    QVERIFY(stack.signIn());
    // Acme's "Projeto & cia" as the server lists it: Caio and Bia online, Davi not.
    const QString caio = QStringLiteral("caio@vesk.test");
    QVERIFY(stack.listChannels({channelJson(
        QStringLiteral("chan-projeto"), QStringLiteral("Projeto & cia"), QStringLiteral("corp-acme"),
        {memberJson(caio, QStringLiteral("Caio")), memberJson(bia.email, QStringLiteral("Bia")),
         memberJson(QStringLiteral("davi@vesk.test"), QStringLiteral("Davi"))})}));
    // Caio comes online through a presence frame, Bia is online from the stack, and Davi gets no
    // presence at all.
    QVERIFY(stack.presence(caio, true));
    // The channel is scoped to the corporate workspace, so it appears in the current list only
    // after this switch.
    stack.cubit.selectWorkspace(QStringLiteral("corp-acme"));
    std::optional<ChannelEntity> listed;
    // Taken from the state as the cubit parsed it, so the dialog sees what the server sent.
    for (const ChannelEntity &each : stack.state().currentWorkspaceChannels()) {
        if (each.id == QLatin1String("chan-projeto"))
            listed = each;
    }
    QVERIFY(listed);
    const ChannelEntity channel = *listed;
    HostWindow host;
    QVERIFY(host.showActive());

    // The outer optional stays empty until the dialog's task ends; the inner one is empty on
    // cancel.
    std::optional<std::optional<QStringList>> result;
    QCoro::connect(showStartChannelHuddleDialog(&host, stack.cubit, channel, testing::ana.email), &host,
                   [&result](std::optional<QStringList> emails) { result = emails; });
    StartChannelHuddleDialog *dialog = nullptr;
    // The dialog opens asynchronously, so the test polls until it is a child of host.
    QTRY_VERIFY((dialog = host.findChild<StartChannelHuddleDialog *>()));
    QCOMPARE(dialog->titleLabel()->fullText(), QStringLiteral("🔊 Chamar #\u2068Projeto & cia\u2069"));
    // Rows are Caio, Bia and Davi in the order listed, since Ana is not a member.
    QCOMPARE(dialog->list()->count(), 3);
    QCOMPARE(dialog->list()->item(2)->text(), QStringLiteral("\u2068Davi\u2069 (offline)"));
    QCOMPARE(dialog->callButton()->text(), QStringLiteral("Selecione alguém"));
    QVERIFY(!dialog->callButton()->isEnabled());
    QCOMPARE(dialog->toggleAllButton()->text(), QStringLiteral("Chamar todos"));

    // Bia, then Caio: the order they were picked in. An offline row cannot be ticked.
    QTest::mouseClick(dialog->list()->viewport(), Qt::LeftButton, {},
                      dialog->list()->visualItemRect(dialog->list()->item(1)).center());
    // Row 0, Caio, is ticked by keyboard: focus, current row, then Space.
    dialog->list()->setFocus();
    dialog->list()->setCurrentRow(0);
    QTest::keyClick(dialog->list(), Qt::Key_Space);
    // Row 2 is Davi, offline, so this click must tick nothing.
    QTest::mouseClick(dialog->list()->viewport(), Qt::LeftButton, {},
                      dialog->list()->visualItemRect(dialog->list()->item(2)).center());
    QCOMPARE(dialog->selection(), (QStringList {bia.email, caio}));
    QCOMPARE(dialog->callButton()->text(), QStringLiteral("Chamar 2"));
    QCOMPARE(dialog->toggleAllButton()->text(), QStringLiteral("Limpar seleção"));

    // "Limpar seleção" empties; "Chamar todos" picks every online one in list order.
    dialog->toggleAllButton()->click();
    QVERIFY(dialog->selection().isEmpty());
    // Picks the online rows in list order, Caio then Bia, not in the order of any earlier picks.
    dialog->toggleAllButton()->click();
    QCOMPARE(dialog->selection(), (QStringList {QStringLiteral("caio@vesk.test"), bia.email}));
    // Clicking Bia again unticks her.
    QTest::mouseClick(dialog->list()->viewport(), Qt::LeftButton, {},
                      dialog->list()->visualItemRect(dialog->list()->item(1)).center());
    QCOMPARE(dialog->selection(), QStringList {QStringLiteral("caio@vesk.test")});

    // Caio goes offline while ticked: still counted and returned. Enter presses "Chamar 1".
    QVERIFY(stack.presence(caio, false));
    QTRY_COMPARE(dialog->list()->item(0)->text(), QStringLiteral("\u2068Caio\u2069 (offline)"));
    QCOMPARE(dialog->callButton()->text(), QStringLiteral("Chamar 1"));
    const QPointer<StartChannelHuddleDialog> closed(dialog);
    // Enter in the list presses the call button.
    QTest::keyClick(dialog->list(), Qt::Key_Return);
    QTRY_VERIFY(result.has_value());
    QCOMPARE(*result, std::optional<QStringList>(QStringList {QStringLiteral("caio@vesk.test")}));

    // Esc cancels: nothing.
    QTRY_VERIFY(!closed);
    result.reset();
    QCoro::connect(showStartChannelHuddleDialog(&host, stack.cubit, channel, testing::ana.email), &host,
                   [&result](std::optional<QStringList> emails) { result = emails; });
    QTRY_VERIFY((dialog = host.findChild<StartChannelHuddleDialog *>()));
    // Esc must go to a widget inside the dialog.
    QTRY_VERIFY(dialog->isAncestorOf(QApplication::focusWidget()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTRY_VERIFY(result.has_value());
    // Cancel sets the outer optional and leaves the inner one empty.
    QVERIFY(!result->has_value());

    // The window goes with the dialog open: the wait ends with nothing all the same.
    result.reset();
    auto *doomed = new HostWindow;
    QVERIFY(doomed->showActive());
    // A separate context object: one owned by doomed would die with it and drop the continuation
    // before the result arrives.
    QObject waiter;
    QCoro::connect(showStartChannelHuddleDialog(doomed, stack.cubit, channel, testing::ana.email), &waiter,
                   [&result](std::optional<QStringList> emails) { result = emails; });
    QTRY_VERIFY(doomed->findChild<StartChannelHuddleDialog *>());
    delete doomed;
    QTRY_VERIFY(result.has_value());
    QVERIFY(!result->has_value());
}

// ---- HuddleInviteOverlay ----

void CallUiTest::huddleInviteOverlay()
{
    CallUiStack stack;
    QVERIFY(stack.signIn());
    HostWindow host;
    // Created before any invite, so it must appear by following state changes alone.
    auto *overlay = new HuddleInviteOverlay(stack.cubit, &host);
    QVERIFY(host.showActive());
    QVERIFY(!overlay->isVisible());
    const QJsonObject invite {{QStringLiteral("channel_id"), testing::geral},
                              {QStringLiteral("channel_name"), QStringLiteral("geral")},
                              {QStringLiteral("inviter_name"), bia.name}};

    // "Recusar" declines on the wire.
    QVERIFY(stack.receive(QStringLiteral("huddle_invite"), bia.userId, invite));
    QTRY_VERIFY(overlay->isVisible());
    QCOMPARE(overlay->nameLabel()->text(), tulvane::isolatedName(bia.name));
    QCOMPARE(overlay->lineLabel()->text(), QStringLiteral("Chamando você pro Huddle em #\u2068geral\u2069"));
    // The decline button comes first, then "Entrar".
    QCOMPARE(labelsOf(*overlay), (QStringList {QStringLiteral("Recusar"), QStringLiteral("Entrar")}));
    // Another invitation meanwhile is turned away; the card keeps its inviter and channel.
    QVERIFY(stack.receive(QStringLiteral("huddle_invite"), QStringLiteral("carla@vesk.test"),
                          {{QStringLiteral("channel_id"), QStringLiteral("chan-outro")},
                           {QStringLiteral("channel_name"), QStringLiteral("outro")},
                           {QStringLiteral("inviter_name"), QStringLiteral("Carla")}}));
    // The second invite is declined on the wire without any click.
    QVERIFY(stack.waitSent(QStringLiteral("huddle_invite_declined")));
    QCOMPARE(stack.sent(QStringLiteral("huddle_invite_declined")).last().value("target_id").toString(),
             QStringLiteral("carla@vesk.test"));
    QCOMPARE(overlay->nameLabel()->text(), tulvane::isolatedName(bia.name));
    QCOMPARE(overlay->lineLabel()->text(), QStringLiteral("Chamando você pro Huddle em #\u2068geral\u2069"));
    QTest::mouseClick(overlay->button(QStringLiteral("Recusar")), Qt::LeftButton);
    // The click's decline is the second one, addressed to Bia.
    QVERIFY(stack.waitSent(QStringLiteral("huddle_invite_declined"), 2));
    QCOMPARE(stack.sent(QStringLiteral("huddle_invite_declined")).last().value("target_id").toString(),
             bia.userId);
    QTRY_VERIFY(!overlay->isVisible());

    // "Entrar" joins.
    QVERIFY(stack.receive(QStringLiteral("huddle_invite"), bia.userId, invite));
    QTRY_VERIFY(overlay->isVisible());
    QTest::mouseClick(overlay->button(QStringLiteral("Entrar")), Qt::LeftButton);
    QVERIFY(stack.waitSent(QStringLiteral("huddle_join")));
    QTRY_VERIFY(!overlay->isVisible());
    // Leaves the huddle so the first stack holds no huddle while the second one runs.
    stack.cubit.leaveHuddle();

    // Unanswered, the invitation times out and the card goes by itself.
    CallUiStack quick({.inviteTimeout = std::chrono::milliseconds(1000)});
    QVERIFY(quick.signIn());
    auto *timed = new HuddleInviteOverlay(quick.cubit, &host);
    QVERIFY(quick.receive(QStringLiteral("huddle_invite"), bia.userId, invite));
    QVERIFY(quick.state().incomingHuddleInviteInviterId);
    // Checked at once: receive has already settled, so the card must be showing.
    QVERIFY(timed->isVisible());
    // When the invite times out, Ana declines on the wire, and then the card hides.
    QVERIFY(quick.waitSent(QStringLiteral("huddle_invite_declined")));
    QTRY_VERIFY(!timed->isVisible());
}

// ---- The main view ----

void CallUiTest::mainViewPlacesTheCallScreens()
{
    MainWindowHarness harness;
    QVERIFY(harness.start());
    auto *view = qobject_cast<ZorpMainView *>(harness.rootScreen());
    QVERIFY(view);
    // Both cards wait in the overlay stack, hidden; the bar waits in the conversation column.
    auto *card = view->findChild<CallOverlay *>();
    auto *invite = view->findChild<HuddleInviteOverlay *>();
    QVERIFY(card && invite);
    QVERIFY(!card->isVisible() && !invite->isVisible());
    auto *bar = view->channelArea()->findChild<HuddleActiveBar *>();
    QVERIFY(bar);
    QVERIFY(!bar->isVisible());

    // A channel: the megaphone opens the dialog, Esc closes it; no call button.
    harness.chat().selectWorkspace(QLatin1String(fakes::DemoSeed::kCompanyId));
    harness.chat().selectChannel(fakes::DemoSeed::geralId());
    ChannelTopBar *top = view->topBar();
    QTRY_VERIFY(top->startHuddleButton()->isVisible());
    // The call button exists but stays hidden in a channel.
    QVERIFY(top->callButton() && !top->callButton()->isVisible());
    QTest::mouseClick(top->startHuddleButton(), Qt::LeftButton);
    StartChannelHuddleDialog *dialog = nullptr;
    // Looked up under the top-level window, not the view.
    QTRY_VERIFY((dialog = view->window()->findChild<StartChannelHuddleDialog *>()));
    QCOMPARE(dialog->titleLabel()->fullText(), QStringLiteral("🔊 Chamar #\u2068geral\u2069"));
    QTRY_VERIFY(dialog->isAncestorOf(QApplication::focusWidget()));
    const QPointer<StartChannelHuddleDialog> closing(dialog);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTRY_VERIFY(!closing);

    // A direct message: the call button, and no megaphone.
    QVERIFY(harness.waitForMembers(2));
    bool opened = false;
    for (const WorkspaceMemberEntity &member : harness.state().members) {
        // Opens the first member who is not Ana; `opened` makes sure only one DM is opened.
        if (!opened && member.email != QLatin1String(fakes::DemoSeed::kAnaEmail)) {
            harness.chat().openDirectMessage(member);
            opened = true;
        }
    }
    QVERIFY(opened);
    QTRY_VERIFY(top->model() && top->model()->isDirectMessage);
    QTRY_VERIFY(top->callButton()->isVisible());
    QVERIFY(!top->startHuddleButton()->isVisible());

    // In a voice room the bar stands between the top bar and the conversation.
    harness.chat().toggleHuddle(fakes::DemoSeed::voiceRoomId());
    QTRY_VERIFY(bar->isVisible());
    // The bar's top edge is at or below the top bar's bottom edge, both mapped into view
    // coordinates.
    QVERIFY(bar->mapTo(view, QPoint(0, 0)).y() >= top->mapTo(view, QPoint(0, top->height())).y());
    harness.chat().leaveHuddle();
    QTRY_VERIFY(!bar->isVisible());
}

// ---- Screenshots ----

void CallUiTest::screenshots()
{
    // The call shown in the bar began 2 min 5 s ago.
    CallUiStack stack({.clockBehind = std::chrono::seconds(125)});
    QVERIFY(stack.signIn());
    QVERIFY(fakes::waitVoidTask(stack.call.bootEngine()));
    HostWindow host;
    host.resize(960, 600);
    auto *column = new QVBoxLayout(&host);
    // Zero margins so the bar is captured flush with the window's edges.
    column->setContentsMargins(0, 0, 0, 0);
    auto *bar = new HuddleActiveBar(stack.cubit, stack.call, &host);
    column->addWidget(bar);
    column->addStretch(1);
    // Both cards share the host, so each screenshot shows one of them over the same page.
    auto *card = new CallOverlay(stack.cubit, nullptr, &host);
    auto *invite = new HuddleInviteOverlay(stack.cubit, &host);
    QVERIFY(host.showActive());

    QVERIFY(stack.ringFromBia());
    QTRY_VERIFY(card->isVisible());
    QVERIFY(!ScreenArtifacts::saveScreenshot(&host, QStringLiteral("call_overlay_incoming")).isEmpty());
    // verifyDesign runs on the incoming card alone, right after its screenshot.
    ScreenChecks::verifyDesign(card);
    // Bia's cancel ends the ring, so a new call can be placed.
    QVERIFY(stack.receive(QStringLiteral("call_cancel"), bia.userId));
    QVERIFY(stack.cubit.initiateDirectCall(testing::biaContact()));
    QTRY_VERIFY(card->isVisible());
    QVERIFY(!ScreenArtifacts::saveScreenshot(&host, QStringLiteral("call_overlay_outgoing")).isEmpty());
    // Cancelled through the controller, so the card goes before the next invite.
    stack.cubit.cancelOutgoingCall();
    QTRY_VERIFY(!card->isVisible());

    // Adds the inviter's avatar and the workspace scope, fields the screenshot shows.
    QVERIFY(stack.receive(QStringLiteral("huddle_invite"), bia.userId,
                          {{QStringLiteral("channel_id"), testing::geral},
                           {QStringLiteral("channel_name"), QStringLiteral("geral")},
                           {QStringLiteral("inviter_name"), bia.name},
                           {QStringLiteral("inviter_avatar"), QStringLiteral("🦊")},
                           {QStringLiteral("workspace_scope"), QStringLiteral("corp-acme")}}));
    QTRY_VERIFY(invite->isVisible());
    QVERIFY(!ScreenArtifacts::saveScreenshot(&host, QStringLiteral("huddle_invite_overlay")).isEmpty());
    // Accepted through the controller, then the room is set up by hand below.
    stack.cubit.acceptHuddleInvite();
    QTRY_VERIFY(!invite->isVisible());

    // In #geral's huddle with Bia, who records it.
    QVERIFY(stack.waitSent(QStringLiteral("huddle_join")));
    // Ana and Bia in the room, in this order.
    QVERIFY(stack.huddleRoom(testing::geral, {testing::ana.userId, bia.userId}));
    QVERIFY(stack.deliver({testing::frame(
        QStringLiteral("huddle_recording_state"),
        QJsonObject {{QStringLiteral("is_recording"), true}, {QStringLiteral("recorded_by"), bia.name}},
        testing::geral, bia.userId)}));
    QTRY_VERIFY(bar->isVisible() && bar->recordingBadge()->isVisible());
    QVERIFY(!ScreenArtifacts::saveScreenshot(bar, QStringLiteral("huddle_active_bar_huddle")).isEmpty());
    stack.cubit.leaveHuddle();
    QTRY_VERIFY(!bar->isVisible());

    // A call with Bia while sharing the screen.
    QVERIFY(stack.inCallWithBia());
    // Sharing is started through the controller, not the menu, so the bar shows its badge for the
    // screenshot.
    QVERIFY(fakes::waitVoidTask(stack.call.toggleScreenShare()));
    QTRY_VERIFY(bar->isVisible() && bar->fpsBadge()->isVisible());
    QVERIFY(!ScreenArtifacts::saveScreenshot(bar, QStringLiteral("huddle_active_bar_call")).isEmpty());
    ScreenChecks::verifyDesign(bar);
    // Sharing is stopped first, so the share button below opens the target menu instead of
    // stopping a share.
    QVERIFY(fakes::waitVoidTask(stack.call.toggleScreenShare()));
    QTRY_VERIFY(!stack.call.state().session.isScreenSharing);

    QTest::mouseClick(bar->shareButton(), Qt::LeftButton);
    QMenu *menu = waitForMenu();
    QVERIFY(menu);
    // The menu must be exposed before it is checked and captured.
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    ScreenChecks::verifyMenu(menu);
    QVERIFY(!ScreenArtifacts::saveScreenshot(menu, QStringLiteral("share_target_menu")).isEmpty());
    menu->hide();
    // The menu's task ends before its window goes.
    QTRY_VERIFY(!openDevicePickerMenu());
    QTest::mouseClick(bar->leaveButton(), Qt::LeftButton);
    QTRY_VERIFY(!bar->isVisible());

    ChannelEntity channel = channelNamed(QStringLiteral("grp-x"), QStringLiteral("engenharia"));
    // Two online members with avatars and Davi offline without one, so the screenshot shows each
    // kind of row.
    channel.members = {groupMember(QStringLiteral("caio@vesk.test"), QStringLiteral("Caio Mendes"), true),
                       groupMember(bia.email, QStringLiteral("Bia Souza"), true),
                       groupMember(QStringLiteral("davi@vesk.test"), QStringLiteral("Davi Lima"), false)};
    channel.members[0].avatar = QStringLiteral("🦉");
    channel.members[1].avatar = QStringLiteral("🦊");
    // The result is not awaited; the dialog is closed with Esc at the end.
    showStartChannelHuddleDialog(&host, stack.cubit, channel, testing::ana.email);
    StartChannelHuddleDialog *dialog = nullptr;
    QTRY_VERIFY((dialog = host.findChild<StartChannelHuddleDialog *>()));
    // Row 1, Bia, is ticked so the screenshot shows a selection.
    QTest::mouseClick(dialog->list()->viewport(), Qt::LeftButton, {},
                      dialog->list()->visualItemRect(dialog->list()->item(1)).center());
    QVERIFY(!ScreenArtifacts::saveScreenshot(&host, QStringLiteral("start_channel_huddle_dialog")).isEmpty());
    ScreenChecks::verifyDesign(dialog);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
}

// ---- Two clients ----

void CallUiTest::twoClientsCallAndHuddleThroughTheWidgets()
{
    // One demo service serves both clients' chat and account traffic.
    fakes::DemoService service(fakes::DemoService::Data::demo);
    QVERIFY(service.listen({}));
    // Both engines get the environment built with its last flag true, so calls can reach
    // connected.
    const QStringList connects = fakes::fakeEngineEnvironment({}, 0, true);
    testing::DemoClient ana(service.chat().baseUrl(), service.account().baseUrl(), {}, connects);
    testing::DemoClient bruno(service.chat().baseUrl(), service.account().baseUrl(), {}, connects);
    QVERIFY(ana.signIn(QStringLiteral("ana@vesk.local")));
    QVERIFY(bruno.signIn(QStringLiteral("bruno@vesk.local")));
    // Ids come from the signed-in clients and equal their e-mails, as the member lookup below
    // relies on.
    const QString anaId = *ana.client.userId();
    const QString brunoId = *bruno.client.userId();

    struct Widgets
    {
        // host is declared before the widget pointers, so it already exists when the initialisers
        // take its address. The widgets are host's children and are deleted with it.
        explicit Widgets(testing::DemoClient &client)
            : bar(new HuddleActiveBar(client.cubit, client.call, &host))
            , button(new CallMenuButton(client.cubit, client.call, &host))
            , card(new CallOverlay(client.cubit, nullptr, &host))
            , invite(new HuddleInviteOverlay(client.cubit, &host))
        {
            // Only the button and the bar are in the layout; the card and the invite lie over host
            // as overlays.
            auto *column = new QVBoxLayout(&host);
            column->addWidget(button, 0, Qt::AlignRight);
            column->addWidget(bar);
            column->addStretch(1);
        }
        HostWindow host;
        HuddleActiveBar *bar;
        CallMenuButton *button;
        CallOverlay *card;
        HuddleInviteOverlay *invite;
    };
    Widgets a(ana);
    Widgets b(bruno);
    QVERIFY(b.host.showActive());
    // Ana's window is activated last, so it holds focus for her clicks.
    QVERIFY(a.host.showActive());

    // Ana opens her conversation with Bruno and calls from the button.
    ana.cubit.selectWorkspace(QLatin1String(fakes::DemoSeed::kCompanyId));
    std::optional<WorkspaceMemberEntity> brunoMember;
    // Waits until Bruno appears in Ana's members and is online, matched by e-mail against his id.
    QVERIFY(QTest::qWaitFor(
        [&] {
            for (const WorkspaceMemberEntity &member : ana.state().members) {
                if (member.email == brunoId && member.isOnline)
                    brunoMember = member;
            }
            return brunoMember.has_value();
        },
        5000));
    ana.cubit.openDirectMessage(*brunoMember);
    // The button enables once the DM is open and Bruno is online.
    QTRY_VERIFY(a.button->isEnabled());
    QCOMPARE(a.button->toolTip(), QStringLiteral("Ligar"));
    QTest::mouseClick(a.button, Qt::LeftButton);
    QMenu *menu = waitForMenu();
    QVERIFY(menu);
    choose(menu, CallMenuButton::Audio);
    QTRY_VERIFY(a.card->isVisible());
    QCOMPARE(a.card->lineLabel()->text(), QStringLiteral("Chamando..."));
    // Bruno's card appears through the demo server, so it gets up to 5 s.
    QTRY_VERIFY_WITH_TIMEOUT(b.card->isVisible(), 5000);
    QTest::mouseClick(b.card->button(QStringLiteral("Aceitar")), Qt::LeftButton);

    // Both bars show the call with a running timer.
    QTRY_VERIFY_WITH_TIMEOUT(a.bar->isVisible() && b.bar->isVisible(), 5000);
    QTRY_VERIFY(!a.card->isVisible() && !b.card->isVisible());
    QVERIFY(a.bar->elapsedTime()->isVisible() && a.bar->elapsedTime()->isTicking());
    QVERIFY(b.bar->elapsedTime()->isVisible() && b.bar->elapsedTime()->isTicking());
    // Both engines must reach connected within 10 s.
    QTRY_VERIFY_WITH_TIMEOUT(ana.call.state().session.status == CallStatus::connected
                                 && bruno.call.state().session.status == CallStatus::connected,
                             10000);

    // Ana hangs up from the bar.
    QCOMPARE(a.bar->leaveButton()->accessibleName(), QStringLiteral("Encerrar chamada"));
    QTest::mouseClick(a.bar->leaveButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!a.bar->isVisible() && !b.bar->isVisible(), 5000);
    // Ana's hang-up reached her own engine as call.hangup.
    QTRY_VERIFY(!ana.engineRequests(QStringLiteral("call.hangup")).isEmpty());

    // Ana's dialog picks Bruno for a channel huddle.
    std::optional<ChannelEntity> geral;
    QVERIFY(QTest::qWaitFor(
        [&] {
            for (const ChannelEntity &channel : ana.state().currentWorkspaceChannels()) {
                if (channel.id == fakes::DemoSeed::geralId())
                    geral = channel;
            }
            return geral.has_value();
        },
        5000));
    // The dialog's result is not awaited here; its call button starts the huddle itself.
    startChannelHuddleWithDialog(&a.host, ana.cubit, *geral);
    StartChannelHuddleDialog *dialog = nullptr;
    QTRY_VERIFY((dialog = a.host.findChild<StartChannelHuddleDialog *>()));
    int brunoRow = -1;
    // Rows carry the member id under Qt::UserRole + 1. Bruno's row counts only once it is enabled,
    // so it can be ticked.
    const auto findBruno = [&] {
        for (int i = 0; i < dialog->list()->count(); ++i) {
            QListWidgetItem *item = dialog->list()->item(i);
            if (item->data(Qt::UserRole + 1).toString() == brunoId && (item->flags() & Qt::ItemIsEnabled))
                brunoRow = i;
        }
        return brunoRow >= 0;
    };
    QTRY_VERIFY_WITH_TIMEOUT(findBruno(), 5000);
    QTest::mouseClick(dialog->list()->viewport(), Qt::LeftButton, {},
                      dialog->list()->visualItemRect(dialog->list()->item(brunoRow)).center());
    QCOMPARE(dialog->selection(), QStringList {brunoId});
    QTest::mouseClick(dialog->callButton(), Qt::LeftButton);

    // Bruno's card: "Entrar"; both bars show the huddle and both engines negotiate.
    QTRY_VERIFY_WITH_TIMEOUT(b.invite->isVisible(), 5000);
    QTest::mouseClick(b.invite->button(QStringLiteral("Entrar")), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(a.bar->isVisible() && b.bar->isVisible(), 5000);
    // Each bar's title ends with the channel's name.
    QVERIFY(a.bar->titleLabel()->fullText().endsWith(geral->name));
    QVERIFY(b.bar->titleLabel()->fullText().endsWith(geral->name));
    // Each side's call peer is the other, and both engines are connected.
    QTRY_VERIFY_WITH_TIMEOUT(ana.cubit.calls().callPeerId() == brunoId
                                 && bruno.cubit.calls().callPeerId() == anaId
                                 && ana.call.state().session.status == CallStatus::connected
                                 && bruno.call.state().session.status == CallStatus::connected,
                             10000);

    // Bruno leaves from the bar.
    const qsizetype hangups = bruno.engineRequests(QStringLiteral("call.hangup")).size();
    QVERIFY(b.bar->leaveButton()->accessibleName().startsWith(QLatin1String("Sair do ")));
    QTest::mouseClick(b.bar->leaveButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!b.bar->isVisible(), 5000);
    QTRY_VERIFY(bruno.engineRequests(QStringLiteral("call.hangup")).size() > hangups);
    // Ana's bar stays: Bruno leaving does not end the huddle for her.
    QVERIFY(a.bar->isVisible());
}

QTEST_MAIN(CallUiTest)
#include "tst_call_ui.moc"
