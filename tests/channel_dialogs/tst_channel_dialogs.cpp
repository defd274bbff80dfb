// Guards the channel, contact and forward dialogs: what each role may see and do, the envelopes each
// control sends, following the live channel, and readable, unclipped screens.
#include "dialog_harness.h"
#include "fakes/demo_seed.h"
#include "features/chat/presentation/views/zorp_main_view.h"
#include "features/chat/presentation/widgets/channel_top_bar.h"
#include "features/chat/presentation/widgets/channels_sidebar.h"
#include "features/chat/presentation/widgets/dialogs/add_contact_dialog.h"
#include "features/chat/presentation/widgets/dialogs/add_member_sheet.h"
#include "features/chat/presentation/widgets/dialogs/channel_details_dialog.h"
#include "features/chat/presentation/widgets/dialogs/channel_settings_page.h"
#include "features/chat/presentation/widgets/dialogs/confirmation_dialog.h"
#include "features/chat/presentation/widgets/dialogs/create_channel_dialog.h"
#include "features/chat/presentation/widgets/dialogs/forward_message_dialog.h"
#include "features/chat/presentation/widgets/dialogs/group_member_delegate.h"
#include "features/chat/presentation/widgets/dialogs/group_member_list_view.h"
#include "features/chat/presentation/widgets/dialogs/person_list_view.h"
#include "features/chat/presentation/widgets/dialogs/person_row_delegate.h"
#include "support/chat_test_support.h"
#include "support/main_window_harness.h"
#include "support/screen_artifacts.h"
#include "support/screen_checks.h"
#include "tulvane/tulvane_busy_button.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_overlay.h"
#include "tulvane/tulvane_snackbar_host.h"
#include "tulvane/tulvane_switch.h"
#include "tulvane/tulvane_text_field.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

using namespace vesk;
using namespace vesk::testing;
namespace tc = vesk::tulvane::colors;
using tulvane::TulvaneModalLayer;
using tulvane::TulvaneOverlay;
using vesk::fakes::DemoSeed;
using vesk::testsupport::ScreenArtifacts;
using vesk::testsupport::ScreenChecks;

namespace {

// The same id is used by produto(), the channel_updated and channel_deleted frames, and the checks
// on the channel_id of sent envelopes.
const QString produtoId = QStringLiteral("chan-produto");

// Data rows store these values as int, and tests cast them back with AnaRole(role).
enum class AnaRole { Member, Admin, Creator };

// "chan-produto": Bruno created it; Ana in the given role; Diego a member; Elisa invited, known to the
// server only by her e-mail. Ana's row carries her e-mail in capitals and another user id, so it is
// found as hers by e-mail.
QJsonObject produto(AnaRole role, bool onlyAdminsCanInvite = true, bool onlyAdminsCanMessage = false)
{
    // Ana is the creator only in the Creator role. Otherwise Bruno's e-mail is the creator, so his
    // row carries the crown.
    const QString creator = role == AnaRole::Creator ? anaEmail : brunoEmail;
    // Three accepted rows and one pending row, which is why the tabs read "Membros (3)" and
    // "Convites (1)". changed() relies on this order: Diego at index 2, Elisa at 3.
    const QJsonArray members {
        memberJson(brunoEmail, brunoEmail, QStringLiteral("Bruno Costa"), QStringLiteral("admin"),
                   QStringLiteral("accepted"), QStringLiteral("🦊")),
        memberJson(QStringLiteral("u-ana"), anaEmail.toUpper(), QStringLiteral("Ana Ribeiro"),
                   role == AnaRole::Member ? QStringLiteral("member") : QStringLiteral("admin"),
                   QStringLiteral("accepted"), QStringLiteral("🐕")),
        memberJson(diegoEmail, diegoEmail, QStringLiteral("Diego & Cia"), QStringLiteral("member"),
                   QStringLiteral("accepted"), QStringLiteral("🐼")),
        memberJson(QString(), elisaEmail, elisaEmail, QStringLiteral("member"), QStringLiteral("pending")),
    };
    // The remaining defaults give a text channel scoped to `companyId`, so the channel lands in
    // the company workspace that signIn selects.
    return channelJson(produtoId, QStringLiteral("produto"), creator, members, onlyAdminsCanInvite,
                       onlyAdminsCanMessage);
}

// What a server update changes on "chan-produto" with Ana as admin.
enum class ProdutoChange { Rename, Topic, MemberAdded, InviteAccepted, Promoted };

QJsonObject changed(ProdutoChange change)
{
    // Every change starts from the Admin variant. The members array is a copy, so edits to it only
    // reach the channel through the insert at the end.
    QJsonObject channel = produto(AnaRole::Admin);
    QJsonArray members = channel.value(QLatin1String("members")).toArray();
    switch (change) {
    case ProdutoChange::Rename:
        channel.insert(QStringLiteral("name"), QStringLiteral("produto-2027"));
        break;
    case ProdutoChange::Topic:
        channel.insert(QStringLiteral("topic"), QStringLiteral("Só o roadmap"));
        break;
    case ProdutoChange::MemberAdded:
        members.append(memberJson(fabioEmail, fabioEmail, QStringLiteral("Fábio Nunes"),
                                  QStringLiteral("member"), QStringLiteral("accepted"),
                                  QStringLiteral("🦉")));
        break;
    case ProdutoChange::InviteAccepted: {
        // Index 3 is Elisa's pending row. Accepting it also gives her a display name in place of
        // her e-mail.
        QJsonObject elisa = members[3].toObject();
        elisa.insert(QStringLiteral("status"), QStringLiteral("accepted"));
        elisa.insert(QStringLiteral("user_name"), QStringLiteral("Elisa Prado"));
        members[3] = elisa;
        break;
    }
    case ProdutoChange::Promoted: {
        // Index 2 is Diego's row, promoted from member to admin.
        QJsonObject diego = members[2].toObject();
        diego.insert(QStringLiteral("role"), QStringLiteral("admin"));
        members[2] = diego;
        break;
    }
    }
    // Without this reinsert, the MemberAdded, InviteAccepted and Promoted edits made on the array
    // copy would be lost.
    channel.insert(QStringLiteral("members"), members);
    return channel;
}

QString channelList(const QJsonArray &channels)
{
    return frame(QStringLiteral("channel_list"), channels);
}

QString updated(const QJsonObject &channel)
{
    // The channel's own id goes in as the frame's third argument, matching how the channel_deleted
    // frame is built with `produtoId`.
    return frame(QStringLiteral("channel_updated"), channel, channel.value(QLatin1String("id")).toString());
}

QJsonObject payloadOf(const QJsonObject &envelope)
{
    // An envelope without an object "payload" gives an empty object, so the comparisons fail
    // instead of crashing.
    return envelope.value(QLatin1String("payload")).toObject();
}

// Rows of a list as the user reads them.
// A row's text as it reads: a name held between its isolates reads as the name.
QString readText(const QModelIndex &index)
{
    QString text = index.data().toString();
    text.remove(QChar(0x2068)).remove(QChar(0x2069));
    return text;
}

QStringList rowTexts(const QAbstractItemView *view)
{
    QStringList texts;
    // A view without a model yields an empty list.
    for (int row = 0; view->model() && row < view->model()->rowCount(); ++row)
        texts << readText(view->model()->index(row, 0));
    return texts;
}

QStringList rowsWithAction(const QAbstractItemView *view)
{
    QStringList rows;
    // Unlike rowTexts, this assumes the view has a model.
    for (int row = 0; row < view->model()->rowCount(); ++row) {
        const QModelIndex index = view->model()->index(row, 0);
        // ActionRole is true on rows that draw an action, either the three-dots menu or an
        // invite's cancel.
        if (index.data(GroupMemberDelegate::ActionRole).toBool())
            rows << readText(index);
    }
    return rows;
}

// Returns an invalid index when no row reads `text`. Some callers check isValid, others scroll and
// click straight away.
QModelIndex rowNamed(const QAbstractItemView *view, const QString &text)
{
    for (int row = 0; row < view->model()->rowCount(); ++row) {
        const QModelIndex index = view->model()->index(row, 0);
        if (readText(index) == text)
            return index;
    }
    return {};
}

template<typename T> T *openContent(QWidget &window)
{
    // Only the topmost layer is examined. The cast yields null when another kind of dialog is on
    // top, so openContent<ConfirmationDialog> succeeds only while the confirmation is stacked
    // above the details.
    TulvaneModalLayer *top = TulvaneOverlay::of(&window).topLayer();
    return top ? qobject_cast<T *>(top->content()) : nullptr;
}

// Signs Ana in with `channel` as her one channel and opens its details; nothing when a step fails.
ChannelDetailsDialog *openDetails(DialogHarness &h, const QJsonObject &channel)
{
    // Signs in to the company workspace, so the channel must keep the default company scope or the
    // lookup below finds nothing.
    if (!h.signIn() || !h.deliver({channelList({channel})}))
        return nullptr;
    const std::optional<ChannelEntity> entity = h.channel(channel.value(QLatin1String("id")).toString());
    if (!entity)
        return nullptr;
    // The dialog is opened with the entity as it stands in state now.
    // followsServerUpdatesAndSurvivesDeletion relies on this when the channel is later deleted.
    showChannelDetailsModal(&h.window, *h.cubit, *entity);
    return openContent<ChannelDetailsDialog>(h.window);
}

int openLayers(QWidget &window)
{
    // 0 means no dialog is open, 1 means the details or another single dialog, and 2 means a sheet
    // or confirmation stacked on it.
    return int(TulvaneOverlay::of(&window).layers().size());
}

QString currentNotice(QWidget &window)
{
    // Yields an empty string when no snackbar is showing, which saveInformation uses to prove that
    // a blank save raised no notice.
    const auto &current = TulvaneOverlay::of(&window).snackbars()->current();
    return current ? current->text : QString();
}

// Clicks the action (three dots or cancel) of a row.
void clickAction(GroupMemberListView *list, const QModelIndex &index)
{
    // Scrolls first so the action rect lies inside the viewport, then clicks its centre.
    list->scrollTo(index);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->actionRect(index).center());
}

QMenu *openMenu()
{
    // Menus may pop up after the click returns, so this polls with QTest's default timeout. It
    // returns null if no popup appears.
    QMenu *menu = nullptr;
    (void)QTest::qWaitFor([&] {
        menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        return menu != nullptr;
    });
    return menu;
}

QAction *menuAction(QMenu *menu, const QString &value)
{
    for (QAction *action : menu->actions()) {
        // Actions are matched by their data value ("promote", "demote", "remove"), not by their
        // shown text.
        if (action->data().toString() == value)
            return action;
    }
    return nullptr;
}

void expectReadable(QWidget &window)
{
    // Runs three checks in turn: widgets still on the default palette, labels whose text does not
    // fit, and buttons below a 4.5:1 contrast ratio. Each failure message lists the offending
    // widgets. A failure returns from this helper only, and the calling test goes on.
    const QStringList palette = ScreenChecks::widgetsWithDefaultPalette(&window);
    QVERIFY2(palette.isEmpty(), qPrintable(palette.join(QLatin1Char('\n'))));
    const QStringList clipped = ScreenChecks::labelsThatDoNotFit(&window);
    QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QLatin1Char('\n'))));
    const QStringList faint = ScreenChecks::buttonsBelowContrast(&window, 4.5);
    QVERIFY2(faint.isEmpty(), qPrintable(faint.join(QLatin1Char('\n'))));
}

void screenshot(QWidget &window, const QString &name)
{
    // Pending events are processed first, so layout and painting are current before the checks and
    // the capture.
    QCoreApplication::processEvents();
    expectReadable(window);
    // The save must return a non-empty result for the test to pass.
    QVERIFY(!ScreenArtifacts::saveScreenshot(&window, name).isEmpty());
}

MessageEntity sourceMessage()
{
    // A file message of Ana's own. The forward tests add attachment fields on top of it.
    MessageEntity message;
    message.id = QStringLiteral("msg-1");
    message.content = QStringLiteral("relatorio.pdf");
    message.type = MessageType::file;
    message.isMine = true;
    return message;
}

} // namespace

// QTest runs each private slot as a test function, and each `_data` slot supplies the rows for the
// slot of the same name.
class TestChannelDialogs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void detailsByRole_data();
    void detailsByRole();
    void ownRowAndCreatorRow();
    void memberActionsSendTheTarget();
    void addMemberSheet();
    void saveInformation();
    void ruleSwitchSendsTheLiveRules();
    void leaveAndDeleteCloseBothLayers_data();
    void leaveAndDeleteCloseBothLayers();
    void personalWorkspaceSaysGroup();
    void followsServerUpdatesAndSurvivesDeletion();
    void onlineMembersStayOnlineAcrossUpdates_data();
    void onlineMembersStayOnlineAcrossUpdates();

    void createChannelPresentation_data();
    void createChannelPresentation();
    void createChannelInvitesInTickOrder();
    void createChannelWithoutMembers();
    void inviteeListShowsTheKeyboardRow();

    void addContactClosesOnSuccess_data();
    void addContactClosesOnSuccess();
    void addContactUnknownEmail();
    void addContactSilentServer();
    void addContactBlanks();
    void addContactLabelRestsBesideTheIcon();

    void forwardSections_data();
    void forwardSections();
    void forwardToChannelAndMember();
    void forwardNeverUploadedAttachment();

    void screensOverTheMainWindow();
};

// ---- Channel details ----

void TestChannelDialogs::detailsByRole_data()
{
    QTest::addColumn<int>("role");
    QTest::addColumn<bool>("onlyAdminsCanInvite");
    QTest::addColumn<bool>("addButton");
    QTest::addColumn<QStringList>("rowsWithMenu");
    QTest::addColumn<bool>("inviteCancel");
    QTest::addColumn<bool>("adminPanels");
    QTest::addColumn<bool>("deleteButton");

    // `others` is the only row an admin can act on. Bruno is the creator and Ana's own row never
    // has a menu.
    const QStringList none;
    const QStringList others {QStringLiteral("Diego & Cia")};
    // A member sees no add button when only admins may invite.
    QTest::newRow("member, only admins invite")
        << int(AnaRole::Member) << true << false << none << false << false << false;
    // A member sees the add button once everyone may invite, but still gets no menus, cancels or
    // admin panels.
    QTest::newRow("member, everyone invites")
        << int(AnaRole::Member) << false << true << none << false << false << false;
    QTest::newRow("admin") << int(AnaRole::Admin) << true << true << others << true << true << true;
    // As creator, Ana gets menus on Bruno too, because he is then an ordinary admin rather than
    // the creator.
    QTest::newRow("creator") << int(AnaRole::Creator) << true << true
                             << QStringList {QStringLiteral("Bruno Costa"), QStringLiteral("Diego & Cia")}
                             << true << true << true;
}

void TestChannelDialogs::detailsByRole()
{
    // The role column holds an int and is cast back to AnaRole for produto().
    QFETCH(int, role);
    QFETCH(bool, onlyAdminsCanInvite);
    DialogHarness h;
    // A service that failed to listen would make every later step fail for a less obvious reason.
    QVERIFY(h.listening);
    auto *dialog = openDetails(h, produto(AnaRole(role), onlyAdminsCanInvite));
    QVERIFY(dialog);
    // The counts come from produto's four rows: three accepted members and one pending invite.
    QCOMPARE(dialog->tabs()->tabText(0), QStringLiteral("Membros (3)"));
    QCOMPARE(dialog->tabs()->tabText(1), QStringLiteral("Convites (1)"));
    QTEST(dialog->addMemberButton()->isVisibleTo(dialog), "addButton");
    QTEST(rowsWithAction(dialog->memberList()), "rowsWithMenu");
    // Only the presence of a cancel action matters, not which invite rows carry it.
    QTEST(!rowsWithAction(dialog->inviteList()).isEmpty(), "inviteCancel");
    ChannelSettingsPage *settings = dialog->settingsPage();
    // The name field and both rule switches share one column: they show together for admins and
    // the creator.
    QTEST(settings->nameField()->isVisibleTo(settings), "adminPanels");
    QTEST(settings->inviteSwitch()->isVisibleTo(settings), "adminPanels");
    QTEST(settings->messageSwitch()->isVisibleTo(settings), "adminPanels");
    // Every role sees the leave button, and only its visibility is checked here, not any role
    // condition.
    QVERIFY(settings->leaveButton()->isVisibleTo(settings));
    QCOMPARE(settings->leaveButton()->text(), QStringLiteral("Sair do Canal"));
    QTEST(settings->deleteButton()->isVisibleTo(settings), "deleteButton");
}

void TestChannelDialogs::ownRowAndCreatorRow()
{
    DialogHarness h;
    auto *dialog = openDetails(h, produto(AnaRole::Admin));
    QVERIFY(dialog);
    GroupMemberListView *list = dialog->memberList();
    // The rows follow the order of the JSON. Ana's row is recognised by e-mail despite the
    // capitals and the other user id, so it gets the "(Você)" suffix. Elisa, still pending, is
    // listed only among the invites.
    QCOMPARE(rowTexts(list),
             (QStringList {QStringLiteral("Bruno Costa"), QStringLiteral("Ana Ribeiro (Você)"),
                           QStringLiteral("Diego & Cia")}));
    // The creator is an admin too, yet shows the crown and has no menu; Ana's own row has none either.
    QCOMPARE(list->model()->index(0, 0).data(GroupMemberDelegate::BadgeRole).toString(),
             QStringLiteral("👑 Criador"));
    // Ana is an admin, so her row shows the admin badge. Diego's plain member row below shows
    // none.
    QCOMPARE(list->model()->index(1, 0).data(GroupMemberDelegate::BadgeRole).toString(),
             QStringLiteral("Admin"));
    QCOMPARE(list->model()->index(2, 0).data(GroupMemberDelegate::BadgeRole).toString(), QString());
    // An empty action rect means the row draws no three-dots button and cannot be clicked for a
    // menu.
    QVERIFY(list->actionRect(list->model()->index(0, 0)).isEmpty());
    QVERIFY(list->actionRect(list->model()->index(1, 0)).isEmpty());
    QCOMPARE(rowTexts(dialog->inviteList()), QStringList {elisaEmail});
}

void TestChannelDialogs::memberActionsSendTheTarget()
{
    DialogHarness h;
    auto *dialog = openDetails(h, produto(AnaRole::Admin));
    QVERIFY(dialog);
    GroupMemberListView *list = dialog->memberList();

    // Promote, by a click on the three dots.
    clickAction(list, rowNamed(list, QStringLiteral("Diego & Cia")));
    QMenu *menu = openMenu();
    QVERIFY(menu);
    // The name in the menu's heading keeps its "&".
    QCOMPARE(menu->actions().first()->text(), QStringLiteral("\u2068Diego && Cia\u2069"));
    // Diego is still a member, so his menu offers promote and not demote.
    QVERIFY(!menuAction(menu, QStringLiteral("demote")));
    menuAction(menu, QStringLiteral("promote"))->trigger();
    // The menu is closed explicitly, so the next openMenu does not pick up this popup.
    menu->close();
    // Flushing first makes sure the role change has reached the server before `sent` is read.
    QVERIFY(h.flush());
    QCOMPARE(h.sent(QStringLiteral("update_group_role")).size(), 1);
    // Diego's user_id in produto() is his e-mail, which is why the target is `diegoEmail`.
    QCOMPARE(payloadOf(h.sent(QStringLiteral("update_group_role")).last()),
             (QJsonObject {{QStringLiteral("target_user_id"), diegoEmail},
                           {QStringLiteral("role"), QStringLiteral("admin")}}));

    // The server's update makes Diego an admin: his menu now demotes, reached by the keyboard.
    QJsonObject promoted = produto(AnaRole::Admin);
    // The same edit as changed(ProdutoChange::Promoted), spelled out here.
    QJsonArray members = promoted.value(QLatin1String("members")).toArray();
    QJsonObject diego = members[2].toObject();
    diego.insert(QStringLiteral("role"), QStringLiteral("admin"));
    members[2] = diego;
    promoted.insert(QStringLiteral("members"), members);
    // The badge changes only after the server's update arrives. The menu's own trigger alone does
    // not promote him in the list.
    QVERIFY(h.deliver({updated(promoted)}));
    QCOMPARE(list->model()->index(2, 0).data(GroupMemberDelegate::BadgeRole).toString(),
             QStringLiteral("Admin"));
    // Return on the current row opens the same menu as clicking its three dots.
    list->setFocus();
    list->setCurrentIndex(list->model()->index(2, 0));
    QTest::keyClick(list, Qt::Key_Return);
    menu = openMenu();
    QVERIFY(menu);
    QVERIFY(!menuAction(menu, QStringLiteral("promote")));
    menuAction(menu, QStringLiteral("demote"))->trigger();
    menu->close();
    QVERIFY(h.flush());
    QCOMPARE(
        payloadOf(h.sent(QStringLiteral("update_group_role")).last()).value(QLatin1String("role")).toString(),
        QStringLiteral("member"));

    // Remove asks first; "Cancelar" sends nothing, "Remover" sends the user id.
    clickAction(list, list->model()->index(2, 0));
    // The action data "remove" opens a confirmation instead of sending at once.
    menu = openMenu();
    menuAction(menu, QStringLiteral("remove"))->trigger();
    menu->close();
    auto *confirmation = openContent<ConfirmationDialog>(h.window);
    QVERIFY(confirmation);
    // The confirmation stacks on top of the details: two layers.
    QCOMPARE(openLayers(h.window), 2);
    auto *text = confirmation->findChild<QLabel *>(QStringLiteral("confirmationText"));
    // Plain text format keeps a name containing markup shown exactly as typed.
    QCOMPARE(text->textFormat(), Qt::PlainText);
    QCOMPARE(text->text(),
             QStringLiteral("Tem certeza que deseja remover \u2068Diego & Cia\u2069 deste grupo?"));
    // Cancel closes only the confirmation, and the size check after the later confirm proves it
    // sent nothing.
    QTest::mouseClick(confirmation->cancelButton(), Qt::LeftButton);
    QCOMPARE(openLayers(h.window), 1);
    clickAction(list, list->model()->index(2, 0));
    menu = openMenu();
    menuAction(menu, QStringLiteral("remove"))->trigger();
    menu->close();
    // Confirming closes the confirmation and leaves the details open.
    QTest::mouseClick(openContent<ConfirmationDialog>(h.window)->confirmButton(), Qt::LeftButton);
    QCOMPARE(openLayers(h.window), 1);
    QVERIFY(h.flush());
    // One envelope in total shows that the cancelled attempt sent nothing.
    QCOMPARE(h.sent(QStringLiteral("remove_group_member")).size(), 1);
    QCOMPARE(payloadOf(h.sent(QStringLiteral("remove_group_member")).last()),
             (QJsonObject {{QStringLiteral("target_user_id"), diegoEmail}}));

    // Cancelling Elisa's invite: no confirmation, her e-mail as the target (she has no user id).
    dialog->tabs()->setCurrentIndex(1);
    // On the invites tab, the cancel action sends remove_group_member straight away. Elisa's empty
    // user_id makes her e-mail the target.
    clickAction(dialog->inviteList(), dialog->inviteList()->model()->index(0, 0));
    QVERIFY(h.flush());
    // Two envelopes in total: Diego's removal plus this cancel.
    QCOMPARE(h.sent(QStringLiteral("remove_group_member")).size(), 2);
    QCOMPARE(payloadOf(h.sent(QStringLiteral("remove_group_member")).last()),
             (QJsonObject {{QStringLiteral("target_user_id"), elisaEmail}}));
    QCOMPARE(openLayers(h.window), 1);
}

void TestChannelDialogs::addMemberSheet()
{
    DialogHarness h;
    auto *dialog = openDetails(h, produto(AnaRole::Admin));
    QVERIFY(dialog);

    // The sheet opens as a second layer over the details.
    QTest::mouseClick(dialog->addMemberButton(), Qt::LeftButton);
    auto *sheet = openContent<AddMemberSheet>(h.window);
    QVERIFY(sheet);
    QCOMPARE(openLayers(h.window), 2);
    // The field has keyboard focus on opening, so typing goes straight to it.
    QVERIFY(sheet->field()->lineEdit()->hasFocus());
    // Everyone of the company not in the channel; Elisa, only invited, is left out too.
    QCOMPARE(rowTexts(sheet->candidates()), QStringList {QStringLiteral("Fábio Nunes")});

    // Blanks send nothing and keep the sheet open.
    QTest::keyClicks(sheet->field()->lineEdit(), QStringLiteral("   "));
    // The field holds only spaces, so sending does nothing and the sheet stays stacked.
    QTest::mouseClick(sheet->sendButton(), Qt::LeftButton);
    QCOMPARE(openLayers(h.window), 2);

    // "Convidar" on a candidate.
    PersonListView *candidates = sheet->candidates();
    // Fábio is the only candidate, so he is row 0.
    const QModelIndex fabio = candidates->model()->index(0, 0);
    // PersonRowDelegate computes the "Convidar" rect from the index and the row's visual rect. The
    // click lands at its centre.
    QTest::mouseClick(candidates->viewport(), Qt::LeftButton, {},
                      PersonRowDelegate::actionRect(fabio, candidates->visualRect(fabio)).center());
    // Inviting closes the sheet and raises a notice with the name between isolates.
    QCOMPARE(openLayers(h.window), 1);
    QCOMPARE(currentNotice(h.window), QStringLiteral("Convite enviado para \u2068Fábio Nunes\u2069!"));
    // This notice is dismissed, so the later comparison reads the second invite's notice rather
    // than this one.
    TulvaneOverlay::of(&h.window).snackbars()->dismissCurrent();
    QVERIFY(h.flush());
    QCOMPARE(h.sent(QStringLiteral("add_group_member")).size(), 1);
    // The candidate is invited by e-mail with the member role.
    QCOMPARE(payloadOf(h.sent(QStringLiteral("add_group_member")).last()),
             (QJsonObject {{QStringLiteral("target_email"), fabioEmail},
                           {QStringLiteral("role"), QStringLiteral("member")}}));

    // Any text typed in, sent with Enter.
    QTest::mouseClick(dialog->addMemberButton(), Qt::LeftButton);
    sheet = openContent<AddMemberSheet>(h.window);
    // A reopened sheet starts empty: the spaces typed earlier did not carry over.
    QVERIFY(sheet->field()->text().isEmpty());
    // Any text is accepted, including addresses outside the company. The surrounding spaces are
    // trimmed in both the notice and the payload.
    QTest::keyClicks(sheet->field()->lineEdit(), QStringLiteral("  convidada@fora.test "));
    QTest::keyClick(sheet->field()->lineEdit(), Qt::Key_Return);
    QCOMPARE(openLayers(h.window), 1);
    QCOMPARE(currentNotice(h.window),
             QStringLiteral("Convite enviado para \u2068convidada@fora.test\u2069!"));
    QVERIFY(h.flush());
    QCOMPARE(h.sent(QStringLiteral("add_group_member")).size(), 2);
    QCOMPARE(
        payloadOf(h.sent(QStringLiteral("add_group_member")).last()).value(QLatin1String("target_email")),
        QJsonValue(QStringLiteral("convidada@fora.test")));
}

void TestChannelDialogs::saveInformation()
{
    DialogHarness h;
    auto *dialog = openDetails(h, produto(AnaRole::Admin));
    QVERIFY(dialog);
    // Tab index 2 is the settings page, after members and invites.
    dialog->tabs()->setCurrentIndex(2);
    ChannelSettingsPage *settings = dialog->settingsPage();
    QCOMPARE(settings->nameField()->text(), QStringLiteral("produto"));

    // A name of only spaces sends nothing and raises no notice. The flush comes first, so the
    // empty list is not just a message still in transit.
    settings->nameField()->setText(QStringLiteral("   "));
    QTest::mouseClick(settings->saveButton(), Qt::LeftButton);
    QVERIFY(h.flush());
    QVERIFY(h.sent(QStringLiteral("update_group_info")).isEmpty());
    QVERIFY(currentNotice(h.window).isEmpty());

    // The name is trimmed, and a topic of only spaces is sent as an empty string.
    settings->nameField()->setText(QStringLiteral(" produto-novo "));
    settings->topicField()->setText(QStringLiteral("  "));
    QTest::mouseClick(settings->saveButton(), Qt::LeftButton);
    QVERIFY(h.flush());
    QCOMPARE(h.sent(QStringLiteral("update_group_info")).size(), 1);
    QCOMPARE(payloadOf(h.sent(QStringLiteral("update_group_info")).last()),
             (QJsonObject {{QStringLiteral("name"), QStringLiteral("produto-novo")},
                           {QStringLiteral("topic"), QString()}}));
    QCOMPARE(currentNotice(h.window), QStringLiteral("Informações atualizadas com sucesso!"));
}

void TestChannelDialogs::ruleSwitchSendsTheLiveRules()
{
    DialogHarness h;
    // Opens with only admins inviting and everyone allowed to write.
    auto *dialog = openDetails(h, produto(AnaRole::Admin, true, false));
    QVERIFY(dialog);
    dialog->tabs()->setCurrentIndex(2);
    ChannelSettingsPage *settings = dialog->settingsPage();

    // Another administrator lets only admins write; the switch keeps its opening value.
    QVERIFY(h.deliver({updated(produto(AnaRole::Admin, true, true))}));
    // The switch is not updated by the server's change.
    QVERIFY(!settings->messageSwitch()->isChecked());
    // Ana lets everyone invite: the rule sent keeps the other administrator's change.
    QTest::mouseClick(settings->inviteSwitch(), Qt::LeftButton);
    // The click turns invite-by-admins-only off.
    QVERIFY(!settings->inviteSwitch()->isChecked());
    QVERIFY(h.flush());
    QCOMPARE(h.sent(QStringLiteral("update_group_privacy")).size(), 1);
    // The payload carries all three rules. The message rule comes from the live channel (true,
    // after the update), not from the stale switch (false). is_private stays false.
    const QJsonObject rules = payloadOf(h.sent(QStringLiteral("update_group_privacy")).last());
    QCOMPARE(rules.value(QLatin1String("only_admins_can_invite")), QJsonValue(false));
    QCOMPARE(rules.value(QLatin1String("only_admins_can_message")), QJsonValue(true));
    QCOMPARE(rules.value(QLatin1String("is_private")), QJsonValue(false));
    // By keyboard too.
    settings->messageSwitch()->setFocus();
    // Space on the focused message switch sends a second privacy envelope.
    QTest::keyClick(settings->messageSwitch(), Qt::Key_Space);
    QVERIFY(h.flush());
    QCOMPARE(h.sent(QStringLiteral("update_group_privacy")).size(), 2);
}

void TestChannelDialogs::leaveAndDeleteCloseBothLayers_data()
{
    QTest::addColumn<bool>("remove");
    QTest::addColumn<QString>("envelope");
    QTest::addColumn<QString>("question");
    // Leaving also sends remove_group_member, here with no target in the checks, while deleting
    // sends delete_channel.
    QTest::newRow("leave") << false << QStringLiteral("remove_group_member")
                           << QStringLiteral("Tem certeza que deseja sair do Canal \"\u2068produto\u2069\"?");
    QTest::newRow("delete")
        << true << QStringLiteral("delete_channel")
        << QStringLiteral("Tem certeza que deseja excluir o Canal \"\u2068produto\u2069\" permanentemente?");
}

void TestChannelDialogs::leaveAndDeleteCloseBothLayers()
{
    QFETCH(bool, remove);
    QFETCH(QString, envelope);
    DialogHarness h;
    auto *dialog = openDetails(h, produto(AnaRole::Admin));
    QVERIFY(dialog);
    dialog->tabs()->setCurrentIndex(2);
    ChannelSettingsPage *settings = dialog->settingsPage();
    // The button is chosen by the data row, and the question text is checked against the row's
    // column.
    QTest::mouseClick(remove ? settings->deleteButton() : settings->leaveButton(), Qt::LeftButton);
    auto *confirmation = openContent<ConfirmationDialog>(h.window);
    QVERIFY(confirmation);
    QTEST(confirmation->findChild<QLabel *>(QStringLiteral("confirmationText"))->text(), "question");
    // Esc closes only the confirmation.
    QTest::keyClick(confirmation->cancelButton(), Qt::Key_Escape);
    // One layer left means the details stayed open.
    QCOMPARE(openLayers(h.window), 1);
    QTest::mouseClick(remove ? settings->deleteButton() : settings->leaveButton(), Qt::LeftButton);
    // Confirming closes both the confirmation and the details: zero layers.
    QTest::mouseClick(openContent<ConfirmationDialog>(h.window)->confirmButton(), Qt::LeftButton);
    QCOMPARE(openLayers(h.window), 0);
    // The channel is gone from state as soon as the confirm is clicked, before any server reply is
    // awaited.
    QVERIFY(!h.channel(produtoId));
    QVERIFY(h.flush());
    QCOMPARE(h.sent(envelope).size(), 1);
    // channel_id is checked at the envelope's top level, not in its payload.
    QCOMPARE(h.sent(envelope).first().value(QLatin1String("channel_id")).toString(), produtoId);
}

void TestChannelDialogs::personalWorkspaceSaysGroup()
{
    DialogHarness h;
    // signIn returns as soon as the personal workspace is selected, with no wait for members.
    QVERIFY(h.signIn(QStringLiteral("ws-personal")));
    // A personal conversation whose id does not start with "grp-".
    QVERIFY(h.deliver({channelList({channelJson(
        QStringLiteral("chan-familia"), QStringLiteral("família"), anaEmail,
        QJsonArray {memberJson(anaEmail, anaEmail, QStringLiteral("Ana Ribeiro"), QStringLiteral("admin"))},
        true, false, QStringLiteral("text"), QStringLiteral("personal:") + anaEmail)})}));
    // The "personal:" scope puts the channel in the personal workspace, which is the selected one,
    // so h.channel finds it.
    const std::optional<ChannelEntity> familia = h.channel(QStringLiteral("chan-familia"));
    QVERIFY(familia);
    showChannelDetailsModal(&h.window, *h.cubit, *familia);
    auto *dialog = openContent<ChannelDetailsDialog>(h.window);
    // The dialog treats it as a group even though its id lacks "grp-". The buttons say "Grupo" and
    // the invites list is hidden.
    QVERIFY(dialog->isGroup());
    QCOMPARE(dialog->settingsPage()->leaveButton()->text(), QStringLiteral("Sair do Grupo"));
    QCOMPARE(dialog->settingsPage()->deleteButton()->text(), QStringLiteral("Excluir Grupo"));
    QCOMPARE(dialog->inviteList()->isVisibleTo(dialog), false);
}

void TestChannelDialogs::followsServerUpdatesAndSurvivesDeletion()
{
    DialogHarness h;
    // As a member, Ana opens the dialog without the add button.
    auto *dialog = openDetails(h, produto(AnaRole::Member));
    QVERIFY(dialog);
    QVERIFY(!dialog->addMemberButton()->isVisibleTo(dialog));

    // Elisa accepts and Ana is made an admin: counts, rows and controls change at once.
    QJsonObject next = produto(AnaRole::Admin);
    QJsonArray members = next.value(QLatin1String("members")).toArray();
    QJsonObject elisa = members[3].toObject();
    elisa.insert(QStringLiteral("status"), QStringLiteral("accepted"));
    elisa.insert(QStringLiteral("user_name"), QStringLiteral("Elisa Prado"));
    members[3] = elisa;
    next.insert(QStringLiteral("members"), members);
    // The same update also renames the channel, so one frame changes counts, rows, role and name
    // together.
    next.insert(QStringLiteral("name"), QStringLiteral("produto-2027"));
    QVERIFY(h.deliver({updated(next)}));
    // Elisa moved from invites to members: 4 and 0.
    QCOMPARE(dialog->tabs()->tabText(0), QStringLiteral("Membros (4)"));
    QCOMPARE(dialog->tabs()->tabText(1), QStringLiteral("Convites (0)"));
    QCOMPARE(dialog->nameLabel()->text(), QStringLiteral("\u2068produto-2027\u2069"));
    // Ana is now an admin, so the add button and the name field appear while the dialog is open.
    QVERIFY(dialog->addMemberButton()->isVisibleTo(dialog));
    QVERIFY(dialog->settingsPage()->nameField()->isVisibleTo(dialog->settingsPage()));
    // The settings' field keeps its opening value.
    QCOMPARE(dialog->settingsPage()->nameField()->text(), QStringLiteral("produto"));

    // Deleted elsewhere: the dialog stays on the copy it was opened with and still works.
    QVERIFY(h.deliver({frame(QStringLiteral("channel_deleted"),
                             QJsonObject {{QStringLiteral("channel_id"), produtoId}}, produtoId)}));
    // The channel is gone from state, yet the dialog stays open on one layer.
    QVERIFY(!h.channel(produtoId));
    QCOMPARE(openLayers(h.window), 1);
    // The counts and name go back to the copy the dialog was opened with: 3 members and "produto".
    QCOMPARE(dialog->tabs()->tabText(0), QStringLiteral("Membros (3)"));
    QCOMPARE(dialog->nameLabel()->text(), QStringLiteral("\u2068produto\u2069"));
    dialog->tabs()->setCurrentIndex(1);
    // In that copy Ana is a member, so Elisa's invite offers no cancel action.
    QVERIFY(rowsWithAction(dialog->inviteList()).isEmpty());
    // Esc on the tab bar closes the details.
    QTest::keyClick(dialog->tabs(), Qt::Key_Escape);
    QCOMPARE(openLayers(h.window), 0);
}

void TestChannelDialogs::onlineMembersStayOnlineAcrossUpdates_data()
{
    // Each row is one kind of update; `shot` names its screenshot.
    QTest::addColumn<int>("change");
    QTest::addColumn<QString>("shot");
    QTest::newRow("rename") << int(ProdutoChange::Rename) << "channel_details_presence_after_rename";
    QTest::newRow("topic") << int(ProdutoChange::Topic) << "channel_details_presence_after_topic";
    QTest::newRow("member added") << int(ProdutoChange::MemberAdded)
                                  << "channel_details_presence_after_member_added";
    QTest::newRow("invite accepted") << int(ProdutoChange::InviteAccepted)
                                     << "channel_details_presence_after_invite_accepted";
    QTest::newRow("promoted") << int(ProdutoChange::Promoted) << "channel_details_presence_after_promotion";
}

void TestChannelDialogs::onlineMembersStayOnlineAcrossUpdates()
{
    QFETCH(int, change);
    QFETCH(QString, shot);
    DialogHarness h;
    auto *dialog = openDetails(h, produto(AnaRole::Admin));
    QVERIFY(dialog);
    // Ana, Bruno and Fábio are online; Diego and Elisa are not.
    QVERIFY(
        h.deliver({frame(QStringLiteral("presence_list"), QJsonArray {anaEmail, brunoEmail, fabioEmail})}));
    // Yields false for a missing row as well as an offline one, so the check on Elisa holds
    // whether she is pending (no member row) or accepted.
    const auto online = [dialog](const QString &name) {
        const QModelIndex row = rowNamed(dialog->memberList(), name);
        return row.isValid() && row.data(GroupMemberDelegate::OnlineRole).toBool();
    };
    // Presence is read from the online role of the member row, before any update.
    QVERIFY(online(QStringLiteral("Bruno Costa")));
    QVERIFY(!online(QStringLiteral("Diego & Cia")));

    // The update replaces the member list; the dots still tell who is online.
    QVERIFY(h.deliver({updated(changed(ProdutoChange(change)))}));
    // After the member list is replaced, presence is still taken from the earlier presence_list.
    // No new presence frame was sent.
    QVERIFY(online(QStringLiteral("Bruno Costa")));
    QVERIFY(online(QStringLiteral("Ana Ribeiro (Você)")));
    QVERIFY(!online(QStringLiteral("Diego & Cia")));
    // Fábio was in the presence list before he joined, so he shows online as soon as he is added.
    if (ProdutoChange(change) == ProdutoChange::MemberAdded)
        QVERIFY(online(QStringLiteral("Fábio Nunes")));
    // Only after InviteAccepted does Elisa have a member row. She stays offline either way.
    if (ProdutoChange(change) == ProdutoChange::InviteAccepted)
        QVERIFY(rowNamed(dialog->memberList(), QStringLiteral("Elisa Prado")).isValid());
    QVERIFY(!online(QStringLiteral("Elisa Prado")));
    // The screenshot also runs the readability checks on the updated dialog.
    screenshot(h.window, shot);
}

// ---- Create channel ----

void TestChannelDialogs::createChannelPresentation_data()
{
    QTest::addColumn<ChannelType>("type");
    QTest::addColumn<bool>("personal");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<bool>("privacyRow");
    QTest::addColumn<bool>("privateFlag");

    // A voice room in the personal workspace: "Bate-papo" title, no privacy row, created as
    // private.
    QTest::newRow("room, personal") << ChannelType::voiceHuddle << true
                                    << QStringLiteral("🔊 Novo(a) Bate-papo")
                                    << QStringLiteral("Daily de Engenharia") << false << true;
    // The same voice room in the company: "Huddle" title, still no privacy row, created as public.
    QTest::newRow("room, corporate") << ChannelType::voiceHuddle << false
                                     << QStringLiteral("🔊 Novo(a) Huddle")
                                     << QStringLiteral("Daily de Engenharia") << false << false;
    // A personal text channel becomes a group, which is private with no privacy row.
    QTest::newRow("text, personal") << ChannelType::text << true << QStringLiteral("👥 Novo Grupo")
                                    << QStringLiteral("Família & Amigos") << false << true;
    // Only a corporate text channel offers the privacy switch, and it starts public.
    QTest::newRow("text, corporate") << ChannelType::text << false << QStringLiteral("📢 Novo Canal")
                                     << QStringLiteral("mobile-engineering") << true << false;
}

void TestChannelDialogs::createChannelPresentation()
{
    QFETCH(ChannelType, type);
    QFETCH(bool, personal);
    QFETCH(bool, privacyRow);
    DialogHarness h;
    // The workspace matches the `personal` flag, so the dialog opens in the right context.
    QVERIFY(h.signIn(personal ? QStringLiteral("ws-personal") : companyId));
    showCreateChannelDialog(&h.window, *h.cubit, type, personal);
    auto *dialog = openContent<CreateChannelDialog>(h.window);
    QVERIFY(dialog);
    QTEST(dialog->findChild<QLabel *>(QStringLiteral("title"))->text(), "title");
    QVERIFY(dialog->nameField()->lineEdit()->hasFocus());
    QTEST(dialog->nameField()->lineEdit()->placeholderText(), "hint");
    // The switch does not exist at all when the row is absent, rather than being hidden.
    QCOMPARE(dialog->privacySwitch() != nullptr, privacyRow);
    if (privacyRow) {
        QVERIFY(!dialog->privacySwitch()->isChecked());
        auto *line = dialog->findChild<QLabel *>(QStringLiteral("privacyLine"));
        QCOMPARE(line->text(), QStringLiteral("Qualquer pessoa da empresa pode entrar"));
        // Each click flips the line's wording. The second click restores public, so this row still
        // expects is_private false.
        QTest::mouseClick(dialog->privacySwitch(), Qt::LeftButton);
        QCOMPARE(line->text(), QStringLiteral("Apenas convidados podem participar"));
        QTest::mouseClick(dialog->privacySwitch(), Qt::LeftButton);
    }

    // A blank name keeps the dialog open and creates nothing; Enter in the name field presses "Criar".
    QTest::keyClicks(dialog->nameField()->lineEdit(), QStringLiteral("   "));
    // Enter with only spaces in the name keeps the dialog open.
    QTest::keyClick(dialog->nameField()->lineEdit(), Qt::Key_Return);
    QCOMPARE(openLayers(h.window), 1);
    // setText replaces the spaces. The surrounding spaces of " daily " are trimmed in the payload.
    dialog->nameField()->setText(QStringLiteral(" daily "));
    QTest::keyClick(dialog->nameField()->lineEdit(), Qt::Key_Return);
    QCOMPARE(openLayers(h.window), 0);
    QVERIFY(h.flush());
    QCOMPARE(h.sent(QStringLiteral("create_channel")).size(), 1);
    const QJsonObject payload = payloadOf(h.sent(QStringLiteral("create_channel")).first());
    QCOMPARE(payload.value(QLatin1String("name")).toString(), QStringLiteral("daily"));
    // Personal dialogs send is_private true. Corporate ones send the switch's value, false here.
    QTEST(payload.value(QLatin1String("is_private")).toBool(), "privateFlag");
}

void TestChannelDialogs::createChannelInvitesInTickOrder()
{
    DialogHarness h;
    QVERIFY(h.signIn());
    showCreateChannelDialog(&h.window, *h.cubit, ChannelType::text, false);
    auto *dialog = openContent<CreateChannelDialog>(h.window);
    PersonListView *list = dialog->inviteeList();
    // In the company workspace the invitee list is shown, unlike the personal case in
    // createChannelWithoutMembers.
    QVERIFY(list->isVisibleTo(dialog));
    QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("inviteeLabel"))->text(),
             QStringLiteral("Adicionar Colaboradores Iniciais:"));
    // Every member of the company, Ana included.
    QCOMPARE(list->model()->rowCount(), 5);
    const auto clickRow = [list](const QString &name) {
        const QModelIndex index = rowNamed(list, name);
        list->scrollTo(index);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
    };
    // Ticks Elisa, Diego and Bruno, then unticks Diego. chosenEmails keeps tick order (Elisa
    // before Bruno), not row order, and unticking drops the e-mail.
    clickRow(QStringLiteral("Elisa Prado"));
    clickRow(QStringLiteral("Diego Lima"));
    clickRow(QStringLiteral("Bruno Costa"));
    clickRow(QStringLiteral("Diego Lima"));
    QCOMPARE(dialog->chosenEmails(), (QStringList {elisaEmail, brunoEmail}));
    QCOMPARE(rowNamed(list, QStringLiteral("Diego Lima")).data(Qt::CheckStateRole).toInt(),
             int(Qt::Unchecked));
    QCOMPARE(rowNamed(list, QStringLiteral("Elisa Prado")).data(Qt::CheckStateRole).toInt(),
             int(Qt::Checked));

    dialog->nameField()->setText(QStringLiteral("mobile-engineering"));
    dialog->topicField()->setText(QStringLiteral("   "));
    // Counts the switch's coloured pixels while off. After the click, the wait needs more than 200
    // extra, so the thumb has moved before anything is captured.
    const int off = ScreenChecks::colouredPixelCount(dialog->privacySwitch()->grab().toImage());
    QTest::mouseClick(dialog->privacySwitch(), Qt::LeftButton);
    // The thumb has slid over before the picture is taken.
    QVERIFY(QTest::qWaitFor([&] {
        return ScreenChecks::colouredPixelCount(dialog->privacySwitch()->grab().toImage()) > off + 200;
    }));
    // The readability checks run with the dialog half filled in, not only at rest.
    expectReadable(h.window);
    // Space on the current row ticks by keyboard too.
    list->setFocus();
    list->setCurrentIndex(rowNamed(list, QStringLiteral("Fábio Nunes")));
    // Two presses of Space tick and untick Fábio, leaving the chosen list as it was.
    QTest::keyClick(list, Qt::Key_Space);
    QTest::keyClick(list, Qt::Key_Space);
    QCOMPARE(dialog->chosenEmails(), (QStringList {elisaEmail, brunoEmail}));

    QTest::mouseClick(dialog->createButton(), Qt::LeftButton);
    QCOMPARE(openLayers(h.window), 0);
    QVERIFY(h.flush());
    const QJsonObject payload = payloadOf(h.sent(QStringLiteral("create_channel")).first());
    // initial_members keeps the tick order.
    QCOMPARE(payload.value(QLatin1String("initial_members")).toArray(),
             (QJsonArray {elisaEmail, brunoEmail}));
    QCOMPARE(payload.value(QLatin1String("is_private")), QJsonValue(true));
    // A topic of only spaces is sent as an empty string.
    QCOMPARE(payload.value(QLatin1String("topic")), QJsonValue(QString()));
    // After creating, the cubit's current channel is the new one, and its topic is unset rather
    // than empty.
    const std::optional<ChannelEntity> created = h.state().currentChannel();
    QVERIFY(created);
    QCOMPARE(created->name, QStringLiteral("mobile-engineering"));
    QCOMPARE(created->topic, std::nullopt);
}

void TestChannelDialogs::createChannelWithoutMembers()
{
    DialogHarness h;
    QVERIFY(h.signIn(QStringLiteral("ws-personal")));
    // The personal workspace has no members, so the invitee list and its label are hidden.
    QVERIFY(h.state().members.isEmpty());
    showCreateChannelDialog(&h.window, *h.cubit, ChannelType::text, true);
    auto *dialog = openContent<CreateChannelDialog>(h.window);
    QVERIFY(!dialog->inviteeList()->isVisibleTo(dialog));
    QVERIFY(!dialog->findChild<QLabel *>(QStringLiteral("inviteeLabel"))->isVisibleTo(dialog));
    dialog->nameField()->setText(QStringLiteral("Família & Amigos"));
    // Tab moves from the name field to the topic field.
    QTest::keyClick(dialog->nameField()->lineEdit(), Qt::Key_Tab);
    QVERIFY(dialog->topicField()->lineEdit()->hasFocus());
    QTest::keyClicks(dialog->topicField()->lineEdit(), QStringLiteral("Fotos da viagem"));
    QTest::mouseClick(dialog->createButton(), Qt::LeftButton);
    QVERIFY(h.flush());
    const QJsonObject payload = payloadOf(h.sent(QStringLiteral("create_channel")).first());
    // With nobody to invite, initial_members is sent as an empty array.
    QCOMPARE(payload.value(QLatin1String("initial_members")).toArray(), QJsonArray());
    QCOMPARE(payload.value(QLatin1String("topic")).toString(), QStringLiteral("Fotos da viagem"));
    // The created channel holds one member.
    QCOMPARE(h.state().currentChannel()->members.size(), 1);
}

// Tab reaches the invitee list: the row Space would tick is marked, and only while the list has focus.
void TestChannelDialogs::inviteeListShowsTheKeyboardRow()
{
    DialogHarness h;
    QVERIFY(h.signIn());
    showCreateChannelDialog(&h.window, *h.cubit, ChannelType::text, false);
    auto *dialog = openContent<CreateChannelDialog>(h.window);
    PersonListView *list = dialog->inviteeList();
    // Counts the current row's pixels whose summed RGB difference from the accent colour is under
    // 60. A pixel off by 19 in each channel sums to 57 and counts. One off by 20 in each sums to
    // 60 and does not.
    const auto accentPixels = [list] {
        const QImage row = list->grab(list->visualRect(list->currentIndex())).toImage();
        int count = 0;
        for (int y = 0; y < row.height(); ++y) {
            for (int x = 0; x < row.width(); ++x) {
                const QColor pixel = row.pixelColor(x, y);
                // The comparison yields a bool, which adds 1 or 0 to the count.
                count += qAbs(pixel.red() - tc::accent.red()) + qAbs(pixel.green() - tc::accent.green())
                        + qAbs(pixel.blue() - tc::accent.blue())
                    < 60;
            }
        }
        return count;
    };
    // Tabbing starts from the topic field and cycles until focus reaches the list.
    dialog->topicField()->lineEdit()->setFocus(Qt::TabFocusReason);
    QWidget *before = QApplication::focusWidget();
    QTest::keyClick(before, Qt::Key_Tab);
    // The loop stops when focus reaches the list, comes back to where it began, or stays on a
    // widget that does not pass Tab on, so it cannot spin forever.
    while (QApplication::focusWidget() != list && QApplication::focusWidget() != before) {
        QWidget *next = QApplication::focusWidget();
        QTest::keyClick(next, Qt::Key_Tab);
        if (QApplication::focusWidget() == next)
            break;
    }
    QVERIFY(list->hasFocus());
    // A current row must exist for its rect to be captured.
    QVERIFY(list->currentIndex().isValid());
    const int focused = accentPixels();
    screenshot(h.window, QStringLiteral("dialog_create_channel_keyboard_row"));
    QTest::keyClick(list, Qt::Key_Tab);
    QVERIFY(!list->hasFocus());
    const int unfocused = accentPixels();
    // Focus must add over 200 accent-coloured pixels to the row, so the mark appears only while
    // the list has focus.
    QVERIFY2(focused > unfocused + 200, qPrintable(QStringLiteral("%1 vs %2").arg(focused).arg(unfocused)));
}

// ---- Add contact ----

void TestChannelDialogs::addContactClosesOnSuccess_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("asksServer");
    // A nickname or telephone number is added locally without asking the server.
    QTest::newRow("nickname") << QStringLiteral("@marina") << false;
    QTest::newRow("telephone") << QStringLiteral("+55 11 98765-4321") << false;
    // A known e-mail is checked with the server and becomes a pending contact request.
    QTest::newRow("known e-mail") << brunoEmail << true;
}

void TestChannelDialogs::addContactClosesOnSuccess()
{
    QFETCH(QString, input);
    QFETCH(bool, asksServer);
    DialogHarness h;
    QVERIFY(h.signIn(QStringLiteral("ws-personal")));
    showAddContactDialog(&h.window, *h.cubit);
    auto *dialog = openContent<AddContactDialog>(h.window);
    QVERIFY(dialog->field()->lineEdit()->hasFocus());
    QTest::keyClicks(dialog->field()->lineEdit(), input);
    QTest::keyClick(dialog->field()->lineEdit(), Qt::Key_Return);
    // Waits up to 5 s for the dialog to close, since the e-mail case waits on the server.
    QTRY_COMPARE_WITH_TIMEOUT(openLayers(h.window), 0, 5000);
    if (asksServer)
        QCOMPARE(h.state().pendingSentContactRequests.size(), 1);
    else
        QCOMPARE(h.state().members.size(), 1);
}

void TestChannelDialogs::addContactUnknownEmail()
{
    DialogHarness h;
    QVERIFY(h.signIn(QStringLiteral("ws-personal")));
    showAddContactDialog(&h.window, *h.cubit);
    auto *dialog = openContent<AddContactDialog>(h.window);
    QTest::keyClicks(dialog->field()->lineEdit(), QStringLiteral("ninguem@vesk.local"));
    QTest::mouseClick(dialog->addButton(), Qt::LeftButton);
    // The lookup is still running right after the click, and the button reads "Verificando...".
    QVERIFY(dialog->isBusy());
    QCOMPARE(dialog->addButton()->text(), QStringLiteral("Verificando..."));
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->isBusy(), 5000);
    QCOMPARE(dialog->field()->errorText(),
             QStringLiteral("Não existe nenhuma conta com esse e-mail. Confira se digitou certo."));
    QCOMPARE(openLayers(h.window), 1);
    // The button's label returns once the lookup has ended and the dialog stays open with the
    // error.
    QCOMPARE(dialog->addButton()->text(), QStringLiteral("Adicionar"));
    expectReadable(h.window);
    // Typing one more character clears the error.
    QTest::keyClick(dialog->field()->lineEdit(), Qt::Key_M);
    QVERIFY(dialog->field()->errorText().isEmpty());
}

void TestChannelDialogs::addContactSilentServer()
{
    // The short deadline makes the unanswered lookup give up quickly.
    DialogHarness h(std::chrono::milliseconds(300));
    QVERIFY(h.signIn(QStringLiteral("ws-personal")));
    // From here on the chat server ignores contact lookups.
    h.service.chat().setAnswersContactLookups(false);
    showAddContactDialog(&h.window, *h.cubit);
    auto *dialog = openContent<AddContactDialog>(h.window);
    QTest::keyClicks(dialog->field()->lineEdit(), brunoEmail);
    QTest::keyClick(dialog->field()->lineEdit(), Qt::Key_Return);
    QVERIFY(dialog->isBusy());
    // While busy nothing reacts: a second Enter, "Cancelar", typing.
    QVERIFY(!dialog->field()->isEnabled());
    QVERIFY(!dialog->cancelButton()->isEnabled());
    // A second Enter, a click on Adicionar and a click on Cancelar while busy change nothing: the
    // dialog stays open.
    QTest::keyClick(dialog->field()->lineEdit(), Qt::Key_Return);
    QTest::mouseClick(dialog->addButton(), Qt::LeftButton);
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    QCOMPARE(openLayers(h.window), 1);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->isBusy(), 5000);
    QCOMPARE(dialog->field()->errorText(),
             QStringLiteral("Não foi possível confirmar agora. Tente de novo."));
    QVERIFY(dialog->field()->isEnabled());
    QVERIFY(h.flush());
    // Only one contact_request went out despite the second Enter and the extra click.
    QCOMPARE(h.sent(QStringLiteral("contact_request")).size(), 1);
}

// With the field empty and left, its label rests inside it after the "@", never under it.
void TestChannelDialogs::addContactLabelRestsBesideTheIcon()
{
    DialogHarness h;
    QVERIFY(h.signIn(QStringLiteral("ws-personal")));
    showAddContactDialog(&h.window, *h.cubit);
    auto *dialog = openContent<AddContactDialog>(h.window);
    tulvane::TulvaneTextField *field = dialog->field();
    // Tab leaves the empty field, so its label rests inside instead of floating.
    QTest::keyClick(field->lineEdit(), Qt::Key_Tab);
    QVERIFY(!field->lineEdit()->hasFocus());
    QVERIFY(!field->isLabelFloating());
    QToolButton *icon = nullptr;
    // The last visible tool button inside the line edit is taken as the icon.
    for (QToolButton *button : field->lineEdit()->findChildren<QToolButton *>()) {
        if (button->isVisible())
            icon = button;
    }
    QVERIFY(icon);
    // The icon is mapped into the field's coordinates so it compares with the caption's room rect.
    const QRect iconInField(icon->mapTo(field, QPoint(0, 0)), icon->size());
    const QRect label = field->captions().first().room;
    QVERIFY2(
        label.left() > iconInField.right(),
        qPrintable(QStringLiteral("label from %1, icon to %2").arg(label.left()).arg(iconInField.right())));
    screenshot(h.window, QStringLiteral("dialog_add_contact_at_rest"));
}

void TestChannelDialogs::addContactBlanks()
{
    DialogHarness h;
    QVERIFY(h.signIn(QStringLiteral("ws-personal")));
    showAddContactDialog(&h.window, *h.cubit);
    auto *dialog = openContent<AddContactDialog>(h.window);
    QTest::keyClicks(dialog->field()->lineEdit(), QStringLiteral("   "));
    // Enter with only spaces starts no lookup and keeps the dialog open.
    QTest::keyClick(dialog->field()->lineEdit(), Qt::Key_Return);
    QVERIFY(!dialog->isBusy());
    QCOMPARE(openLayers(h.window), 1);
    // No contact was added.
    QVERIFY(h.state().members.isEmpty());
    // "Cancelar" closes it.
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    QCOMPARE(openLayers(h.window), 0);
}

// ---- Forward ----

void TestChannelDialogs::forwardSections_data()
{
    // A voice room is never offered as a forward target.
    const QJsonObject room
        = channelJson(QStringLiteral("hud-sala"), QStringLiteral("sala"), anaEmail, {}, true, false,
                      QStringLiteral("voice_huddle"), QStringLiteral("personal:") + anaEmail);
    // A "grp-" text channel in the personal workspace appears under "GRUPOS".
    const QJsonObject familia
        = channelJson(QStringLiteral("grp-familia"), QStringLiteral("família"), anaEmail, {}, true, false,
                      QStringLiteral("text"), QStringLiteral("personal:") + anaEmail);
    // A contact without an e-mail, given its own id and username, is left out of the "CONTATOS"
    // section.
    QJsonObject noEmail = contactJson(QString(), QStringLiteral("Sem E-mail"));
    noEmail.insert(QStringLiteral("id"), QStringLiteral("contact-9"));
    noEmail.insert(QStringLiteral("username"), QStringLiteral("semmail"));

    QTest::addColumn<QJsonArray>("channels");
    QTest::addColumn<QJsonArray>("contacts");
    QTest::addColumn<QStringList>("rows");
    // Voice rooms only, and no contacts: the dialog shows its empty text instead of a list.
    QTest::newRow("voice rooms only, no members") << QJsonArray {room} << QJsonArray() << QStringList();
    QTest::newRow("channels only") << QJsonArray {room, familia} << QJsonArray()
                                   << QStringList {QStringLiteral("GRUPOS"), QStringLiteral("família")};
    // Bruno is listed and the e-mail-less contact is not.
    QTest::newRow("members only") << QJsonArray {room}
                                  << QJsonArray {contactJson(brunoEmail, QStringLiteral("Bruno Costa"),
                                                             QStringLiteral("🦊")),
                                                 noEmail}
                                  << QStringList {QStringLiteral("CONTATOS"), QStringLiteral("Bruno Costa")};
    // Both sections: "GRUPOS" first, then "CONTATOS".
    QTest::newRow("both") << QJsonArray {familia}
                          << QJsonArray {contactJson(brunoEmail, QStringLiteral("Bruno Costa"))}
                          << QStringList {QStringLiteral("GRUPOS"), QStringLiteral("família"),
                                          QStringLiteral("CONTATOS"), QStringLiteral("Bruno Costa")};
}

void TestChannelDialogs::forwardSections()
{
    QFETCH(QJsonArray, channels);
    QFETCH(QJsonArray, contacts);
    QFETCH(QStringList, rows);
    DialogHarness h;
    // The contacts are stored before sign-in, so the cubit reads them when the session syncs.
    h.storeContacts(contacts);
    QVERIFY(h.signIn(QStringLiteral("ws-personal")));
    QVERIFY(h.deliver({channelList(channels)}));
    ForwardMessageDialog::show(&h.window, *h.cubit, sourceMessage());
    auto *dialog = openContent<ForwardMessageDialog>(h.window);
    QVERIFY(dialog);
    auto *empty = dialog->findChild<QLabel *>(QStringLiteral("emptyText"));
    // With no rows the dialog holds the empty label and has no list at all.
    if (rows.isEmpty()) {
        QVERIFY(empty);
        QCOMPARE(empty->text(), QStringLiteral("Nenhum grupo ou contato disponível."));
        QVERIFY(!dialog->list());
        return;
    }
    QVERIFY(!empty);
    QCOMPARE(rowTexts(dialog->list()), rows);
}

void TestChannelDialogs::forwardToChannelAndMember()
{
    DialogHarness h;
    QVERIFY(h.signIn());
    MessageEntity message = sourceMessage();
    // The attachment URL points at the chat server, so it counts as an upload that can be
    // forwarded.
    message.attachmentUrl = h.service.chat().baseUrl().toString() + QStringLiteral("/uploads/relatorio.pdf");
    message.attachmentName = QStringLiteral("relatorio.pdf");
    message.attachmentSize = 2048;
    message.attachmentType = QStringLiteral("file");

    // The starter channels of the company: "geral" and "engenharia" (the voice room is not offered).
    ForwardMessageDialog::show(&h.window, *h.cubit, message);
    auto *dialog = openContent<ForwardMessageDialog>(h.window);
    // Only the first three rows are checked. Member rows follow them.
    QCOMPARE(rowTexts(dialog->list()).mid(0, 3),
             (QStringList {QStringLiteral("GRUPOS"), QStringLiteral("geral"), QStringLiteral("engenharia")}));
    expectReadable(h.window);
    // Arrows and Enter: the first row is current, Down moves to "engenharia".
    QVERIFY(dialog->list()->hasFocus());
    QTest::keyClick(dialog->list(), Qt::Key_Down);
    // Down then Return forwards to "engenharia", closes the dialog and raises the success notice.
    QTest::keyClick(dialog->list(), Qt::Key_Return);
    QCOMPARE(openLayers(h.window), 0);
    QCOMPARE(currentNotice(h.window), QStringLiteral("↪️ Mensagem encaminhada"));
    QVERIFY(h.flush());
    QCOMPARE(h.sent(QStringLiteral("chat_message")).size(), 1);
    const QJsonObject toChannel = h.sent(QStringLiteral("chat_message")).first();
    // The channel id is at the envelope's top level, while the content and attachment fields are
    // in the payload.
    QCOMPARE(toChannel.value(QLatin1String("channel_id")).toString(), QStringLiteral("chan-engenharia"));
    const QJsonObject payload = payloadOf(toChannel);
    QCOMPARE(payload.value(QLatin1String("content")).toString(), QStringLiteral("relatorio.pdf"));
    QCOMPARE(payload.value(QLatin1String("attachment_url")).toString(), *message.attachmentUrl);
    QCOMPARE(payload.value(QLatin1String("attachment_name")).toString(), QStringLiteral("relatorio.pdf"));
    QCOMPARE(payload.value(QLatin1String("attachment_size")).toInteger(), 2048);
    // The forwarded message gets a fresh id rather than the original's.
    QVERIFY(payload.value(QLatin1String("id")).toString() != message.id);

    // A member row: the direct conversation with Bruno.
    ForwardMessageDialog::show(&h.window, *h.cubit, message);
    // Reopened for a second forward, this time to a member row.
    dialog = openContent<ForwardMessageDialog>(h.window);
    const QModelIndex bruno = rowNamed(dialog->list(), QStringLiteral("Bruno Costa"));
    QVERIFY(bruno.isValid());
    dialog->list()->scrollTo(bruno);
    QTest::mouseClick(dialog->list()->viewport(), Qt::LeftButton, {},
                      dialog->list()->visualRect(bruno).center());
    QCOMPARE(openLayers(h.window), 0);
    QVERIFY(h.flush());
    QCOMPARE(h.sent(QStringLiteral("chat_message")).size(), 2);
    // A member row sends to the direct conversation id the cubit derives for Bruno's e-mail.
    QCOMPARE(h.sent(QStringLiteral("chat_message")).last().value(QLatin1String("channel_id")).toString(),
             h.cubit->getDirectMessageChannelId(brunoEmail));
}

void TestChannelDialogs::forwardNeverUploadedAttachment()
{
    DialogHarness h;
    QVERIFY(h.signIn());
    MessageEntity message = sourceMessage();
    // A local file path instead of a server URL: forwarding fails, raises a failure notice and
    // sends nothing.
    message.attachmentUrl = QStringLiteral("/tmp/vesk/relatorio.pdf");
    ForwardMessageDialog::show(&h.window, *h.cubit, message);
    auto *dialog = openContent<ForwardMessageDialog>(h.window);
    // Return on the list's current row starts the forward.
    QTest::keyClick(dialog->list(), Qt::Key_Return);
    QCOMPARE(openLayers(h.window), 0);
    QCOMPARE(currentNotice(h.window), QStringLiteral("Não foi possível encaminhar a mensagem."));
    QCOMPARE(TulvaneOverlay::of(&h.window).snackbars()->current()->kind,
             tulvane::TulvaneNotice::Kind::Failure);
    QVERIFY(h.flush());
    QVERIFY(h.sent(QStringLiteral("chat_message")).isEmpty());
}

// ---- The dialogs as they open in the signed-in main window ----

void TestChannelDialogs::screensOverTheMainWindow()
{
    // The full signed-in main window with seeded demo data, rather than DialogHarness.
    MainWindowHarness harness;
    QVERIFY(harness.start());
    auto *view = qobject_cast<ZorpMainView *>(harness.rootScreen());
    QVERIFY(view);
    QWidget &window = harness.window();
    harness.chat().selectWorkspace(QLatin1String(DemoSeed::kCompanyId));
    // Waits for the five seeded company members, then for the channel's history, so the forward at
    // the end has a last message.
    QVERIFY(harness.waitForMembers(5));
    harness.chat().selectChannel(DemoSeed::engenhariaId());
    QVERIFY(harness.waitForHistory());

    // "engenharia": Fábio created it, Ana administers it, Lucas is invited.
    QTest::mouseClick(view->topBar()->detailsButton(), Qt::LeftButton);
    auto *details = openContent<ChannelDetailsDialog>(window);
    QVERIFY(details);
    // The seeded "engenharia" has 4 members and 1 invite.
    QCOMPARE(details->tabs()->tabText(0), QStringLiteral("Membros (4)"));
    QCOMPARE(details->tabs()->tabText(1), QStringLiteral("Convites (1)"));
    screenshot(window, QStringLiteral("dialog_channel_details_members"));
    // Right on the tab bar moves one tab, so two presses reach the settings page.
    QTest::keyClick(details->tabs(), Qt::Key_Right);
    screenshot(window, QStringLiteral("dialog_channel_details_invites"));
    QTest::keyClick(details->tabs(), Qt::Key_Right);
    QVERIFY(details->settingsPage()->isVisible());
    screenshot(window, QStringLiteral("dialog_channel_details_settings"));
    QTest::keyClick(details->tabs(), Qt::Key_Escape);
    QCOMPARE(openLayers(window), 0);

    // The sidebar's "+" of the channel section: corporate, two colleagues ticked.
    Q_EMIT view->sidebar()->createChannelRequested(ChannelType::text, false);
    auto *create = openContent<CreateChannelDialog>(window);
    QVERIFY(create);
    QTest::keyClicks(create->nameField()->lineEdit(), QStringLiteral("mobile-engineering"));
    QTest::keyClicks(create->topicField()->lineEdit(), QStringLiteral("Aplicativos iOS e Android"));
    PersonListView *invitees = create->inviteeList();
    // In the seeded window Diego's row reads "Diego Martins", and his e-mail is still
    // `diegoEmail`.
    for (const QString &name : {QStringLiteral("Diego Martins"), QStringLiteral("Bruno Costa")}) {
        const QModelIndex index = rowNamed(invitees, name);
        invitees->scrollTo(index);
        QTest::mouseClick(invitees->viewport(), Qt::LeftButton, {}, invitees->visualRect(index).center());
    }
    QCOMPARE(create->chosenEmails(), (QStringList {diegoEmail, brunoEmail}));
    // Scrolls back to the top, so the screenshot shows the list from its first row.
    invitees->scrollToTop();
    screenshot(window, QStringLiteral("dialog_create_channel"));
    // Esc from the name field closes the create dialog.
    QTest::keyClick(create->nameField()->lineEdit(), Qt::Key_Escape);
    QCOMPARE(openLayers(window), 0);

    // The sidebar's add-contact entry with an address no account has.
    Q_EMIT view->sidebar()->addContactRequested();
    auto *contact = openContent<AddContactDialog>(window);
    QVERIFY(contact);
    QTest::keyClicks(contact->field()->lineEdit(), QStringLiteral("ninguem@vesk.local"));
    QTest::keyClick(contact->field()->lineEdit(), Qt::Key_Return);
    // Waits up to 5 s for the lookup of the unknown address to end with an error.
    QTRY_VERIFY_WITH_TIMEOUT(!contact->isBusy(), 5000);
    QVERIFY(!contact->field()->errorText().isEmpty());
    screenshot(window, QStringLiteral("dialog_add_contact_error"));
    QTest::keyClick(contact->field()->lineEdit(), Qt::Key_Escape);
    QCOMPARE(openLayers(window), 0);

    // Forwarding the last message of the conversation.
    ForwardMessageDialog::show(view, harness.chat(), harness.state().currentMessages().last());
    auto *forward = openContent<ForwardMessageDialog>(window);
    QVERIFY(forward);
    screenshot(window, QStringLiteral("dialog_forward"));
}

// QTEST_MAIN supplies main() with an application object, and the .moc include is needed because
// the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestChannelDialogs)
#include "tst_channel_dialogs.moc"
