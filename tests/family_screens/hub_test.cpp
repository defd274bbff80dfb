// The family hub must show each request's stage and actions, each member as stored (nothing invented),
// the device's mode, and the SOS alert with unknown place and battery, and act through the holders.
#include "family_screens_support.h"
#include "features/family/data/family_local_data_source.h"
#include "features/family/presentation/family_cubit.h"
#include "features/family/presentation/sos_cubit.h"
#include "features/family/presentation/views/family_hub_view.h"
#include "features/family/presentation/widgets/approval_card.h"
#include "features/family/presentation/widgets/family_add_member_sheet.h"
#include "features/family/presentation/widgets/family_member_tile.h"
#include "features/family/presentation/widgets/member_avatar_badge.h"
#include "features/family/presentation/widgets/mode_selection_button.h"
#include "features/family/presentation/widgets/role_select_card.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_modal_layer.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QVariantAnimation>

namespace vesk {

using namespace familytest;
using Stage = ZorpDoubleHandshakeStageEnum;
using Role = ZorpAccountRoleEnum;

namespace {

// findChildren also returns cards that are no longer shown, so only those visible within the hub
// are kept, in findChildren order.
QList<ApprovalCard *> cards(FamilyHubView *hub)
{
    QList<ApprovalCard *> shown;
    for (ApprovalCard *card : hub->findChildren<ApprovalCard *>()) {
        if (card->isVisibleTo(hub))
            shown.append(card);
    }
    return shown;
}

// Same filter as cards, for member rows. Indexes into the result follow the seeded member order.
QList<FamilyMemberTile *> tiles(FamilyHubView *hub)
{
    QList<FamilyMemberTile *> shown;
    for (FamilyMemberTile *tile : hub->findChildren<FamilyMemberTile *>()) {
        if (tile->isVisibleTo(hub))
            shown.append(tile);
    }
    return shown;
}

// Chips are matched by accessible name, not object name. The result is null when no visible chip
// carries that label.
ModeSelectionButton *chip(FamilyHubView *hub, const QString &label)
{
    for (ModeSelectionButton *button : hub->findChildren<ModeSelectionButton *>()) {
        if (button->accessibleName() == label && button->isVisibleTo(hub))
            return button;
    }
    return nullptr;
}

} // namespace

// Each test starts its own harness, so stored family data and the mode do not carry over from one
// test to the next.
class HubTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The stage is passed as an int and cast back in the test. Rows cover each stage's badge,
    // whether the second "dual" label shows, the card's buttons in findChildren order, and the
    // info line.
    void approvalCardByStage_data()
    {
        QTest::addColumn<int>("stage");
        QTest::addColumn<bool>("withTag");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<bool>("dual");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<QString>("info");
        const QString first = QStringLiteral("Etapa 1/2: Sua autorização necessária");
        const QString second = QStringLiteral("Etapa 2/2: Autorização registrada neste aparelho");
        const QString single = QStringLiteral("Aguardando sua decisão");
        // Builds the info line for the second stage around the other side's name, set between the
        // same marks the card places around names.
        const auto waiting = [](const QString &other) -> QString {
            return QStringLiteral(
                       "Você autorizou! A autorização ficou registrada neste aparelho. A aprovação "
                       "dos responsáveis de ")
                + QChar(0x2068) + other + QChar(0x2069)
                + QStringLiteral(" não chega nesta versão, então a amizade não é liberada.");
        };
        QTest::newRow("waiting for our parent")
            << int(Stage::waitingRequesterParent) << true << first << true
            << QStringList {"approvalApprove", "approvalReject"} << QString();
        // With a tag stored, the info line names the other side by tag ("@teo"). Without one, the
        // next row expects the contact's name ("Téo").
        QTest::newRow("waiting for the other parents, tag")
            << int(Stage::waitingTargetParent) << true << second << true << QStringList {"approvalCancel"}
            << waiting("@teo");
        QTest::newRow("waiting for the other parents, no tag")
            << int(Stage::waitingTargetParent) << false << second << true << QStringList {"approvalCancel"}
            << waiting("Téo");
        // Stage none is a single decision: icon buttons instead of text buttons, and no dual
        // label.
        QTest::newRow("single approval")
            << int(Stage::none) << true << single << false
            << QStringList {"approvalApproveIcon", "approvalRejectIcon"} << QString();
    }

    void approvalCardByStage()
    {
        QFETCH(int, stage);
        QFETCH(bool, withTag);
        QFETCH(QString, badge);
        QFETCH(bool, dual);
        QFETCH(QStringList, buttons);
        QFETCH(QString, info);
        MainWindowHarness harness;
        QVERIFY(harness.start());
        seed(harness, {member("mem_lua", "Lua", Role::dependentChild)},
             {request("perm_1", "mem_lua", QStringLiteral("Téo"),
                      withTag ? std::optional<QString>("@teo") : std::nullopt, Stage(stage))});
        FamilyHubView *hub = openHub(harness);
        QVERIFY(hub);
        QCOMPARE(cards(hub).size(), 1);
        ApprovalCard *card = cards(hub).first();
        QCOMPARE(labelTexts(card, "approvalStage"), QStringList {badge});
        QCOMPARE(labelTexts(card, "approvalDual").size(), dual ? 1 : 0);
        // request() always stores the dependent as "Lua", so every row expects that requester.
        QCOMPARE(labelTexts(card, "approvalBy"), QStringList {"Solicitado por: \u2068Lua\u2069"});
        QCOMPARE(labelTexts(card, "approvalInfo"), info.isEmpty() ? QStringList() : QStringList {info});
        QStringList shown;
        // Buttons are collected in findChildren order, so the expected lists in the data rows must
        // follow that order too.
        for (QAbstractButton *button : card->findChildren<QAbstractButton *>())
            shown.append(button->objectName());
        QCOMPARE(shown, buttons);
        // The hub's count badge shows the number of pending cards, one per row here.
        QCOMPARE(labelTexts(hub, "approvalsCount"), QStringList {"1"});
    }

    void approvalsFollowTheDecisions()
    {
        MainWindowHarness harness;
        QVERIFY(harness.start());
        // The family is seeded without requests, so the hub first opens with no approvals section
        // to show.
        seed(harness, {member("mem_lua", "Lua", Role::dependentChild)});
        FamilyHubView *hub = openHub(harness);
        QVERIFY(hub);
        // No pending request: no heading, no badge.
        QVERIFY(labelTexts(hub, "approvalsHeading").isEmpty());
        QVERIFY(labelTexts(hub, "approvalsCount").isEmpty());

        // Seeding again into the same harness replaces the stored requests and reloads the cubit.
        // The open hub must update in place.
        seed(harness, {member("mem_lua", "Lua", Role::dependentChild)},
             {request("perm_1", "mem_lua", "Téo", "@teo", Stage::waitingRequesterParent),
              request("perm_2", "mem_lua", "Bia", "@bia", Stage::waitingRequesterParent),
              request("perm_3", "mem_lua", "Caio", std::nullopt, Stage::none)});
        QCOMPARE(labelTexts(hub, "approvalsCount"), QStringList {"3"});
        const int scrolledTo = 40;
        // A scroll bar clamps to its range, so the position is read back rather than assumed to be
        // 40.
        hub->scrollArea()->verticalScrollBar()->setValue(scrolledTo);
        const int kept = hub->scrollArea()->verticalScrollBar()->value();

        // Approving the first step keeps the card, now waiting for the other side.
        click(cards(hub).at(0)->findChild<QPushButton *>("approvalApprove"));
        QCOMPARE(cards(hub).size(), 3);
        QCOMPARE(labelTexts(cards(hub).at(0), "approvalStage"),
                 QStringList {"Etapa 2/2: Autorização registrada neste aparelho"});
        QVERIFY(cards(hub).at(0)->findChild<QPushButton *>("approvalCancel"));
        // The scroll position must survive the card being rebuilt.
        QCOMPARE(hub->scrollArea()->verticalScrollBar()->value(), kept);
        // perm_1 is the first stored permission. The approval is credited to the signed-in
        // account, kAna.
        const auto decided = harness.scope().familyCubit().state().allPermissions.first();
        QCOMPARE(decided.approvedByMemberId,
                 std::optional<QString>(QString::fromLatin1(MainWindowHarness::kAna)));

        // A refusal and a single approval take their cards out.
        click(cards(hub).at(1)->findChild<QPushButton *>("approvalReject"));
        click(cards(hub).at(1)->findChild<QToolButton *>("approvalApproveIcon"));
        QCOMPARE(cards(hub).size(), 1);
        QCOMPARE(labelTexts(hub, "approvalsCount"), QStringList {"1"});
    }

    void memberRowsShowWhatIsStored()
    {
        MainWindowHarness harness;
        QVERIFY(harness.start());
        // Ana is online with battery 20 and Lua has battery 19. The others have no battery, which
        // checks the low and normal levels and the absent case.
        seed(harness,
             {member("mem_ana", "Ana Souza", Role::owner, 20, true, "@ana"),
              member("mem_rui", "Rui", Role::manager), member("mem_lua", "Lua", Role::dependentChild, 19),
              member("mem_teo", "Téo", Role::dependentTeen),
              member("mem_avo", "Vó Lia", Role::dependentSenior)});
        FamilyHubView *hub = openHub(harness);
        QVERIFY(hub);
        const QList<FamilyMemberTile *> rows = tiles(hub);
        QCOMPARE(rows.size(), 5);
        // The labels follow the seeded order: owner, manager, child, teen, senior.
        const QStringList roles {"Titular & Gestor", "Gestor Extra", "Criança (Dependente)",
                                 "Adolescente (Supervisionado)", "Idoso (Modo Acessível)"};
        for (int i = 0; i < rows.size(); ++i) {
            QCOMPARE(labelTexts(rows[i], "memberRole"), QStringList {roles[i]});
            // Only the dependents, rows 2 and up, have a privacy button. Every row has a remove
            // button.
            QCOMPARE(rows[i]->privacyButton() != nullptr, i >= 2);
            QVERIFY(rows[i]->removeButton());
        }
        // 20% shows as normal and 19% as low, so the two levels split between these values.
        QCOMPARE(labelTexts(rows[0], "batteryLevel"), QStringList {"20%"});
        QVERIFY(rows[0]->findChild<QWidget *>("batteryNormal"));
        QCOMPARE(labelTexts(rows[2], "batteryLevel"), QStringList {"19%"});
        QVERIFY(rows[2]->findChild<QWidget *>("batteryLow"));
        QVERIFY(labelTexts(rows[3], "batteryLevel").isEmpty());
        // Ana's stored online flag comes from no live source: no row claims a presence.
        for (FamilyMemberTile *row : rows)
            QVERIFY(row->findChild<MemberAvatarBadge *>()->look().ring != tulvane::colors::emerald);

        // Removing every member brings back the empty card.
        while (!tiles(hub).isEmpty())
            click(tiles(hub).first()->removeButton());
        QVERIFY(hub->findChild<QWidget *>("membersEmpty"));
        QVERIFY(showsText(hub, "Nenhum membro vinculado ainda"));
        QVERIFY(showsText(hub, "Adicione membros da família usando o botão \"+\" acima."));
    }

    void memberAddedThroughTheSheet()
    {
        MainWindowHarness harness;
        QVERIFY(harness.start());
        seed(harness, {member("mem_ana", "Ana Souza", Role::owner)});
        FamilyHubView *hub = openHub(harness);
        QVERIFY(hub);
        click(hub->addMemberButton());
        auto *sheet = qobject_cast<FamilyAddMemberSheet *>(topLayer(harness)->content());
        QVERIFY(sheet);
        // The role cards animate with the shared constant duration.
        QCOMPARE(sheet->roleCards().first()->animation()->duration(), RoleSelectCard::kAnimationMs);

        // Blank name: the sheet stays; Enter in a field submits nothing.
        QTest::keyClicks(sheet->nameField(), "   ");
        click(sheet->addButton());
        QCOMPARE(topLayer(harness)->content(), sheet);
        sheet->nameField()->clear();
        // Return in either field must not submit, even with a name filled in. The member count
        // stays 1.
        QTest::keyClicks(sheet->nameField(), "  Rui  ");
        QTest::keyClick(sheet->nameField(), Qt::Key_Return);
        QTest::keyClicks(sheet->phoneField(), "   ");
        QTest::keyClick(sheet->phoneField(), Qt::Key_Return);
        QCOMPARE(topLayer(harness)->content(), sheet);
        QCOMPARE(tiles(hub).size(), 1);

        // The fourth role card selects the manager role.
        click(sheet->roleCards().at(3)); // "Gestor"
        QCOMPARE(sheet->selectedRole(), Role::manager);
        click(sheet->addButton());
        // The checks retry until the sheet closes and the new row appears.
        QTRY_VERIFY(!topLayer(harness));
        QTRY_COMPARE(tiles(hub).size(), 2);
        FamilyMemberTile *added = tiles(hub).last();
        // The name is stored trimmed ("  Rui  " becomes "Rui"), and the blank phone is stored as
        // none.
        QCOMPARE(added->member().name, QStringLiteral("Rui"));
        QCOMPARE(added->member().mode, ZorpAccountModeEnum::standard);
        QVERIFY(!added->member().phone);
        QCOMPARE(labelTexts(added, "memberRole"), QStringList {"Gestor Extra"});
        QVERIFY(!added->privacyButton());
        // Entered by hand: offline, no battery.
        QVERIFY(labelTexts(added, "batteryLevel").isEmpty());
        QVERIFY(added->findChild<MemberAvatarBadge *>()->look().ring != tulvane::colors::emerald);

        // Reopened: empty, "Criança" selected.
        click(hub->addMemberButton());
        auto *again = qobject_cast<FamilyAddMemberSheet *>(topLayer(harness)->content());
        QVERIFY(again && again->nameField()->text().isEmpty() && again->phoneField()->text().isEmpty());
        QVERIFY(again->roleCards().first()->isChecked());
        QCOMPARE(again->selectedRole(), Role::dependentChild);
    }

    void modeChipsSwapTheRootUnderTheHub()
    {
        MainWindowHarness harness;
        QVERIFY(harness.start());
        // Seeding in teen mode puts the junior root in place. openHub needs the main view, so the
        // mode goes back to standard before the hub opens.
        seed(harness, {member("mem_ana", "Ana", Role::owner)}, {}, ZorpAccountModeEnum::teen);
        // Teen mode opens on the junior root; the hub is reached from the main view, so start standard.
        harness.scope().familyCubit().switchMode(ZorpAccountModeEnum::standard);
        FamilyHubView *hub = openHub(harness);
        QVERIFY(hub);
        // Switching modes while the hub is open changes the root beneath it. The hub stays the top
        // page.
        harness.scope().familyCubit().switchMode(ZorpAccountModeEnum::teen);
        QTRY_COMPARE(harness.gate().root(), ZorpAuthGate::Root::Junior);
        QCOMPARE(topPage(harness), hub);
        // The "Modo Jovem (Criança)" chip is selected in teen mode. Clicking it then stores child,
        // so this one chip stands for both modes.
        QVERIFY(chip(hub, "Modo Jovem (Criança)")->isSelected());
        QVERIFY(!chip(hub, "Padrão (Gestor)")->isSelected());

        click(chip(hub, "Modo Jovem (Criança)"));
        QCOMPARE(FamilyLocalDataSource(harness.root().preferences()).getSavedMode(),
                 ZorpAccountModeEnum::child);
        click(chip(hub, "Modo Sênior (Idoso)"));
        QTRY_COMPARE(harness.gate().root(), ZorpAuthGate::Root::Senior);
        QVERIFY(chip(hub, "Modo Sênior (Idoso)")->isSelected());
        QCOMPARE(topPage(harness), hub);
        click(chip(hub, "Padrão (Gestor)"));
        QTRY_COMPARE(harness.gate().root(), ZorpAuthGate::Root::Standard);
        click(hub->backButton());
        // Back pops the hub, leaving the gate as the top page.
        QCOMPARE(topPage(harness), harness.root().gate());
    }

    void sosBannerFollowsTheAlert()
    {
        MainWindowHarness harness;
        // A 5 ms tick keeps the countdown short. It is set before start().
        harness.setSosTickMs(5);
        QVERIFY(harness.start());
        seed(harness, {member("mem_ana", "Ana", Role::owner)});
        FamilyHubView *hub = openHub(harness);
        QVERIFY(hub);
        SosCubit &sos = harness.scope().sosCubit();
        QWidget *banner = hub->findChild<QWidget *>("familySosBanner");
        QVERIFY(banner && banner->isHidden());
        // The banner stays hidden while the countdown runs and shows only once the alert is
        // active.
        sos.startSosCountdown("mem_avo", "Vó Lia");
        QCOMPARE(sos.state().status, ZorpSosAlertStatusEnum::triggering);
        QVERIFY(banner->isHidden());
        QTRY_COMPARE(sos.state().status, ZorpSosAlertStatusEnum::active);
        QVERIFY(!banner->isHidden());
        QCOMPARE(labelTexts(banner, "sosAlertTitle"), QStringList {"ALERTA SOS: \u2068Vó Lia\u2069"});
        // No place or battery is known, so both are stated as unknown.
        QCOMPARE(labelTexts(banner, "sosAlertDetails"),
                 QStringList {"Local: desconhecido\nBateria do celular: desconhecida"});
        screenshot(harness, "family_hub_sos");

        click(banner->findChild<QPushButton *>("sosAcknowledge"));
        QCOMPARE(sos.state().status, ZorpSosAlertStatusEnum::acknowledged);
        // Once the alert is acknowledged, its button is gone. The stored alert records the
        // signed-in account as acknowledging it.
        QVERIFY(!banner->findChild<QPushButton *>("sosAcknowledge"));
        const auto stored = FamilyLocalDataSource(harness.root().preferences()).getActiveSosAlert();
        QVERIFY(stored && stored->acknowledgedByMemberId == QLatin1String(MainWindowHarness::kAna));
        click(banner->findChild<QPushButton *>("sosResolve"));
        // Resolving hides the banner and clears the stored alert.
        QVERIFY(banner->isHidden());
        QVERIFY(!FamilyLocalDataSource(harness.root().preferences()).getActiveSosAlert());
    }

    void hubScreenshot()
    {
        MainWindowHarness harness;
        QVERIFY(harness.start());
        // This data covers both request stages, battery and online flags and a member without
        // battery, so the screenshot shows each kind of card and row.
        seed(harness,
             {member("mem_ana", "Ana Souza", Role::owner, 82, true, "@ana_souza"),
              member("mem_lua", "Lua", Role::dependentChild, 19, true, "@lua_do_mar"),
              member("mem_avo", "Vó Lia", Role::dependentSenior, std::nullopt, false, "@vo_lia")},
             {request("perm_1", "mem_lua", "Téo Ramos", "@teo", Stage::waitingRequesterParent),
              request("perm_2", "mem_lua", "Bia", std::nullopt, Stage::waitingTargetParent)});
        QVERIFY(openHub(harness));
        screenshot(harness, "family_hub");
    }
};

int runHubTests(int argc, char **argv)
{
    HubTest test;
    // The command-line arguments go to qExec, so options such as a single test function apply to
    // this class.
    return QTest::qExec(&test, argc, argv);
}

} // namespace vesk

#include "hub_test.moc"
