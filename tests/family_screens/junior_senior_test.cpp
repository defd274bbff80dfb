// The junior and senior roots must show the right child, requests, contacts and speed dial, leave
// their mode only when confirmed, and the SOS control must count down, register and end the alert on
// this device only, without claiming anyone was told.
#include "core/page_navigator.h"
#include "family_screens_support.h"
#include "features/family/data/family_local_data_source.h"
#include "features/family/presentation/family_cubit.h"
#include "features/family/presentation/family_state.h"
#include "features/family/presentation/sos_cubit.h"
#include "features/family/presentation/views/family_hub_view.h"
#include "features/family/presentation/views/zorp_junior_view.h"
#include "features/family/presentation/views/zorp_senior_view.h"
#include "features/family/presentation/widgets/senior_sos_button.h"
#include "features/family/presentation/widgets/senior_speed_dial_card.h"
#include "features/family/presentation/widgets/zorp_qr_view_modal.h"
#include "tulvane/tulvane_modal_layer.h"

#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>

// Registers the enums as metatypes so they can be test data columns.
Q_DECLARE_METATYPE(vesk::ZorpDoubleHandshakeStageEnum)
Q_DECLARE_METATYPE(vesk::ZorpContactApprovalStatusEnum)

namespace vesk {

using namespace familytest;
using Role = ZorpAccountRoleEnum;
using Stage = ZorpDoubleHandshakeStageEnum;

namespace {

ZorpFamilyPlanEntity plan(const QList<ZorpFamilyMemberEntity> &members)
{
    // The id, title and owner are fixed whatever members are passed. currentChild reads the
    // members only.
    return {QStringLiteral("fam"), QStringLiteral("Família"), QStringLiteral("mem_ana"), members};
}

QPushButton *sosButton(QWidget *root, const char *name)
{
    // Several buttons share a name across SOS states. The first one visible within root is
    // returned, or null.
    for (QPushButton *button : root->findChildren<QPushButton *>(QLatin1String(name))) {
        if (button->isVisibleTo(root))
            return button;
    }
    return nullptr;
}

QLabel *sosLabel(QWidget *root, const char *name)
{
    // Same lookup as sosButton, for labels.
    for (QLabel *label : root->findChildren<QLabel *>(QLatin1String(name))) {
        if (label->isVisibleTo(root))
            return label;
    }
    return nullptr;
}

} // namespace

class JuniorSeniorTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void currentChild_data()
    {
        QTest::addColumn<bool>("hasPlan");
        QTest::addColumn<QStringList>("memberIds");
        QTest::addColumn<QString>("expected");
        // These rows are the cases checked: a teen listed before a child is picked; with no teen
        // or child, the last member is; an empty record and no record both give the default child.
        QTest::newRow("teen before child") << true << QStringList {"ana", "teen", "child"} << "teen";
        QTest::newRow("no child: the last member") << true << QStringList {"ana", "avo"} << "avo";
        QTest::newRow("empty record") << true << QStringList {} << "mem_child_default";
        QTest::newRow("no record yet") << false << QStringList {} << "mem_child_default";
    }

    // This test builds the state directly and calls the static currentChild, with no window
    // involved.
    void currentChild()
    {
        QFETCH(bool, hasPlan);
        QFETCH(QStringList, memberIds);
        QFETCH(QString, expected);
        const QHash<QString, Role> roles {{"ana", Role::owner},
                                          {"teen", Role::dependentTeen},
                                          {"child", Role::dependentChild},
                                          {"avo", Role::dependentSenior}};
        QList<ZorpFamilyMemberEntity> members;
        for (const QString &id : memberIds)
            members.append(member(id, id, roles.value(id)));
        FamilyState state;
        if (hasPlan)
            state.plan = plan(members);
        const ZorpFamilyMemberEntity child = ZorpJuniorView::currentChild(state);
        QCOMPARE(child.id, expected);
        // The default child's name and tag are checked only in the rows that fall back to it.
        if (expected == "mem_child_default") {
            QCOMPARE(child.name, QStringLiteral("Jovem Vesk"));
            QCOMPARE(child.effectiveZorpTag(), QStringLiteral("@jovem_vesk"));
        }
    }

    // A pending request's line says what has happened to it and what it waits for: the parents' decision
    // on this device at every stage but the second, which no other family can answer here.
    void juniorStageLine_data()
    {
        QTest::addColumn<Stage>("stage");
        QTest::addColumn<ZorpContactApprovalStatusEnum>("status");
        QTest::addColumn<QString>("line");
        const QString undecided = QStringLiteral("Aguardando seus pais aprovarem");
        using Status = ZorpContactApprovalStatusEnum;
        QTest::newRow("one approval decides") << Stage::none << Status::pending << undecided;
        QTest::newRow("first of two") << Stage::waitingRequesterParent << Status::pending << undecided;
        QTest::newRow("parents approved")
            << Stage::waitingTargetParent << Status::pending
            << QStringLiteral("Seus pais autorizaram; a família do amigo não recebe o pedido nesta versão");
        // Completed and rejected stages with a pending status show the undecided line. Only
        // waitingTargetParent gets the other one.
        QTest::newRow("completed, still pending") << Stage::completed << Status::pending << undecided;
        QTest::newRow("rejected, still pending") << Stage::rejected << Status::pending << undecided;
    }

    void juniorStageLine()
    {
        QFETCH(Stage, stage);
        QFETCH(ZorpContactApprovalStatusEnum, status);
        QFETCH(QString, line);
        MainWindowHarness harness;
        QVERIFY(harness.start());
        seed(harness, {member("mem_lua", "Lua", Role::dependentChild)},
             {request("perm_1", "mem_lua", "Caio", "@caio", stage, status)}, ZorpAccountModeEnum::child);
        // The root swaps to the junior view after the mode is loaded, so the check retries.
        QTRY_VERIFY(qobject_cast<ZorpJuniorView *>(harness.rootScreen()));
        auto *junior = qobject_cast<ZorpJuniorView *>(harness.rootScreen());
        QTRY_COMPARE(labelTexts(junior, "waitingName"), QStringList {"\u2068Caio\u2069"});
        QCOMPARE(labelTexts(junior, "juniorWaitingHeading"), QStringList {"Aguardando Autorização dos Pais"});
        QCOMPARE(labelTexts(junior, "waitingStage"), QStringList {line});
        // The data tag becomes the file name with each run of non-word characters turned into "_".
        // For example, "completed, still pending" becomes
        // "family_junior_stage_completed_still_pending".
        screenshot(
            harness,
            QStringLiteral("family_junior_stage_")
                + QString::fromLatin1(QTest::currentDataTag()).replace(QRegularExpression("\\W+"), "_"));
    }

    void juniorRootListsWhatTheChildMaySee()
    {
        MainWindowHarness harness;
        QVERIFY(harness.start());
        // Lua and Téo are both children and Lua is stored first, so the junior root shows Lua.
        seed(harness,
             {member("mem_ana", "Ana Souza", Role::owner),
              member("mem_lua", "Lua", Role::dependentChild, std::nullopt, false, "@lua_do_mar"),
              member("mem_teo", "Téo", Role::dependentChild)},
             {request("perm_1", "mem_lua", "Caio", "@caio", Stage::waitingRequesterParent),
              request("perm_2", "mem_lua", "Bia", std::nullopt, Stage::waitingTargetParent),
              request("perm_3", "mem_teo", "Outro", "@outro", Stage::waitingRequesterParent),
              request("perm_4", "mem_teo", "Nina", std::nullopt, Stage::completed,
                      ZorpContactApprovalStatusEnum::approved)},
             ZorpAccountModeEnum::child);
        QTRY_COMPARE(harness.gate().root(), ZorpAuthGate::Root::Junior);
        auto *junior = qobject_cast<ZorpJuniorView *>(harness.rootScreen());
        QVERIFY(junior);
        QCOMPARE(labelTexts(junior, "juniorIdentityTag"), QStringList {"@lua_do_mar"});
        // Only Lua's own waiting requests, each with its stage line.
        QCOMPARE(labelTexts(junior, "waitingName"), (QStringList {"\u2068Caio\u2069", "\u2068Bia\u2069"}));
        QCOMPARE(
            labelTexts(junior, "waitingStage"),
            (QStringList {"Aguardando seus pais aprovarem",
                          "Seus pais autorizaram; a família do amigo não recebe o pedido nesta versão"}));
        // The manager, then every approved friend of the family, untagged ones as "Amigo Aprovado".
        QCOMPARE(labelTexts(junior, "contactName"),
                 (QStringList {"\u2068Ana Souza\u2069", "\u2068Nina\u2069"}));
        QCOMPARE(labelTexts(junior, "contactLine"),
                 (QStringList {"Responsável Autorizado", "Amigo Aprovado"}));
        screenshot(harness, "family_junior");

        click(junior->qrButton());
        QVERIFY(qobject_cast<ZorpQrViewModal *>(topLayer(harness)->content()));
        screenshot(harness, "family_friend_qr");
        // The check waits until the layer is gone before the exit button is clicked.
        topLayer(harness)->dismiss();
        QTRY_VERIFY(!topLayer(harness));

        // "Cancelar" keeps the mode; "Confirmar" stores standard and the gate shows the main view.
        click(junior->exitButton());
        // "confirmStay" is the Cancel choice, so the mode stays child.
        click(topLayer(harness)->content()->findChild<QPushButton *>("confirmStay"));
        QTRY_VERIFY(!topLayer(harness));
        QCOMPARE(harness.scope().familyCubit().state().currentMode, ZorpAccountModeEnum::child);
        click(junior->exitButton());
        QCOMPARE(labelTexts(topLayer(harness)->content(), "confirmTitle"),
                 QStringList {"Retornar ao Modo Padrão"});
        click(topLayer(harness)->content()->findChild<QPushButton *>("confirmAction"));
        // Confirming stores standard, and the gate then swaps back to the standard root.
        QTRY_COMPARE(harness.gate().root(), ZorpAuthGate::Root::Standard);
        QCOMPARE(FamilyLocalDataSource(harness.root().preferences()).getSavedMode(),
                 ZorpAccountModeEnum::standard);
    }

    void seniorRootWithoutManagers()
    {
        MainWindowHarness harness;
        QVERIFY(harness.start());
        // With no members, the senior root shows the empty line. The SOS button falls back to the
        // "senior_device" id and the name "Sênior".
        seed(harness, {}, {}, ZorpAccountModeEnum::senior);
        QTRY_COMPARE(harness.gate().root(), ZorpAuthGate::Root::Senior);
        auto *senior = qobject_cast<ZorpSeniorView *>(harness.rootScreen());
        QVERIFY(senior);
        QCOMPARE(labelTexts(senior, "seniorEmpty"),
                 QStringList {"Nenhum contato familiar cadastrado no momento."});
        QCOMPARE(senior->sosButton()->memberId(), QStringLiteral("senior_device"));
        QCOMPARE(senior->sosButton()->memberName(), QStringLiteral("Sênior"));
        // Two seniors: the first one in stored order.
        seed(harness,
             {member("mem_avo", "Vó Lia", Role::dependentSenior),
              member("mem_vo", "Vô Zé", Role::dependentSenior)},
             {}, ZorpAccountModeEnum::senior);
        QCOMPARE(senior->sosButton()->memberId(), QStringLiteral("mem_avo"));
        QCOMPARE(senior->sosButton()->memberName(), QStringLiteral("Vó Lia"));

        click(senior->exitButton());
        QCOMPARE(labelTexts(topLayer(harness)->content(), "confirmTitle"),
                 QStringList {"Sair do Modo Acessível?"});
        // Cancelling the exit confirmation closes the dialog and keeps the senior root.
        click(topLayer(harness)->content()->findChild<QPushButton *>("confirmStay"));
        QTRY_VERIFY(!topLayer(harness));
        QCOMPARE(harness.gate().root(), ZorpAuthGate::Root::Senior);
    }

    void speedDialSaysWhatItDoes_data()
    {
        QTest::addColumn<bool>("online");
        QTest::addColumn<std::optional<QString>>("phone");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("tail");
        // The status line shows the phone when one is stored and "Familiar" otherwise, whatever
        // the online flag. The notice tail adds "Telefone:" only with a phone.
        QTest::newRow("stored online flag, phone")
            << true << std::optional<QString>("+55 11 98888-1111") << "+55 11 98888-1111"
            << "\u2068Rui\u2069. Telefone: +55 11 98888-1111";
        QTest::newRow("offline without phone") << false << std::optional<QString>() << "Familiar"
                                               << "\u2068Rui\u2069.";
        QTest::newRow("offline with phone")
            << false << std::optional<QString>("+55 21 3333-0000") << "+55 21 3333-0000"
            << "\u2068Rui\u2069. Telefone: +55 21 3333-0000";
    }

    void speedDialSaysWhatItDoes()
    {
        QFETCH(bool, online);
        QFETCH(std::optional<QString>, phone);
        QFETCH(QString, status);
        QFETCH(QString, tail);
        MainWindowHarness harness;
        QVERIFY(harness.start());
        seed(harness, {member("mem_rui", "Rui", Role::manager, std::nullopt, online, std::nullopt, phone)},
             {}, ZorpAccountModeEnum::senior);
        QTRY_VERIFY(qobject_cast<ZorpSeniorView *>(harness.rootScreen()));
        auto *card = harness.rootScreen()->findChild<SeniorSpeedDialCard *>();
        QVERIFY(card);
        QCOMPARE(labelTexts(card, "speedDialStatus"), QStringList {status});
        // Each button shows a notice that says it does not yet do its job, ending with the lead
        // text and the row's tail.
        const QList<QPair<const char *, QString>> buttons {
            {"speedDialChat", "Este botão ainda não abre a conversa com "},
            {"speedDialVoice", "Este botão ainda não faz ligações para "},
            {"speedDialVideo", "Este botão ainda não faz chamadas de vídeo para "}};
        for (const auto &[name, lead] : buttons) {
            // Notices are cleared first, so the current notice is the one this click raised.
            clearNotices(harness);
            click(card->findChild<QToolButton *>(QLatin1String(name)));
            QVERIFY(shownNotice(harness));
            QVERIFY2(shownNotice(harness)->text.endsWith(lead + tail),
                     qPrintable(shownNotice(harness)->text));
            // Each of these notices lasts 3000 ms.
            QCOMPARE(shownNotice(harness)->durationMs, 3000);
        }
    }

    void sosCountsDownRegistersAndEnds()
    {
        MainWindowHarness harness;
        // A 30 ms tick keeps the countdown short and still leaves time for each state to be seen.
        harness.setSosTickMs(30);
        QVERIFY(harness.start());
        seed(harness,
             {member("mem_rui", "Rui", Role::manager, std::nullopt, true),
              member("mem_avo", "Vó Lia", Role::dependentSenior)},
             {}, ZorpAccountModeEnum::senior);
        QTRY_VERIFY(qobject_cast<ZorpSeniorView *>(harness.rootScreen()));
        auto *senior = qobject_cast<ZorpSeniorView *>(harness.rootScreen());
        SeniorSosButton *sos = senior->sosButton();
        SosCubit &holder = harness.scope().sosCubit();
        QStringList seen;
        // On each change, this records the visible seconds label during the countdown, or else the
        // banner title. The SOS button is the context object, so the slot goes away with it.
        QObject::connect(&holder, &SosCubit::changed, sos, [&seen, sos] {
            if (QLabel *seconds = sosLabel(sos, "sosSeconds"))
                seen.append(seconds->text());
            else if (QLabel *title = sosLabel(sos, "sosBannerTitle"))
                seen.append(title->text());
        });

        click(sosButton(sos, "sosIdleButton"));
        QCOMPARE(sosLabel(sos, "sosCountdownTitle")->text(),
                 QStringLiteral("Registrando o alerta neste aparelho..."));
        QTRY_COMPARE(holder.state().status, ZorpSosAlertStatusEnum::active);
        // The countdown shows each of 5 to 1 once before the registered title.
        QCOMPARE(seen, (QStringList {"5", "4", "3", "2", "1", "Alerta SOS registrado neste aparelho"}));
        QCOMPARE(
            sosLabel(sos, "sosBannerText")->text(),
            QStringLiteral(
                "Ninguém foi avisado automaticamente. Em emergência, ligue 192 (SAMU) ou 190 (Polícia)."));
        const auto stored = FamilyLocalDataSource(harness.root().preferences()).getActiveSosAlert();
        QVERIFY(stored);
        QCOMPARE(stored->memberId, QStringLiteral("mem_avo"));
        // The alert is stored for the senior, mem_avo, and has no place or battery.
        QVERIFY(!stored->latitude && !stored->longitude && !stored->locationAddress && !stored->batteryLevel);
        screenshot(harness, "family_senior_sos");

        // Ended; a new press starts again from 5 and "CANCELAR" brings the idle button back.
        click(sos->findChild<QToolButton *>("sosEndButton"));
        QVERIFY(sosButton(sos, "sosIdleButton"));
        QVERIFY(!FamilyLocalDataSource(harness.root().preferences()).getActiveSosAlert());
        // "CANCELAR" pressed while the first second shows, however slow the run: no tick can come first.
        QMetaObject::Connection atFive = QObject::connect(&holder, &SosCubit::changed, sos, [&holder, sos] {
            if (holder.state().status == ZorpSosAlertStatusEnum::triggering
                && holder.state().countdownSeconds == 5)
                QTest::mouseClick(sosButton(sos, "sosCancelButton"), Qt::LeftButton);
        });
        seen.clear();
        click(sosButton(sos, "sosIdleButton"));
        // Disconnecting right after the press keeps later changes from clicking again.
        QObject::disconnect(atFive);
        // value(0) gives an empty string when nothing was seen, so this comparison fails rather
        // than indexing out of range.
        QCOMPARE(seen.value(0), QStringLiteral("5"));
        QVERIFY(sosButton(sos, "sosIdleButton"));
        QCOMPARE(holder.state().status, ZorpSosAlertStatusEnum::idle);

        // "REGISTRAR JÁ" at 4 raises it at once: pressed as soon as 4 shows, before the next tick.
        QMetaObject::Connection atFour = QObject::connect(&holder, &SosCubit::changed, sos, [&holder, sos] {
            if (holder.state().status == ZorpSosAlertStatusEnum::triggering
                && holder.state().countdownSeconds == 4)
                QTest::mouseClick(sosButton(sos, "sosSendNowButton"), Qt::LeftButton);
        });
        seen.clear();
        click(sosButton(sos, "sosIdleButton"));
        QTRY_COMPARE(holder.state().status, ZorpSosAlertStatusEnum::active);
        QObject::disconnect(atFour);
        QCOMPARE(seen, (QStringList {"5", "4", "Alerta SOS registrado neste aparelho"}));
        QCOMPARE(sosLabel(sos, "sosBannerTitle")->text(),
                 QStringLiteral("Alerta SOS registrado neste aparelho"));

        // Seen from the hub of this device: the banner turns green.
        auto *hub = new FamilyHubView(harness.scope());
        harness.root().home()->push(hub);
        click(hub->findChild<QPushButton *>("sosAcknowledge"));
        harness.root().home()->pop();
        QCOMPARE(sosLabel(sos, "sosBannerTitle")->text(), QStringLiteral("Alerta visto neste aparelho"));
        QCOMPARE(sosLabel(sos, "sosBannerText")->text(),
                 QStringLiteral("O alerta foi marcado como visto no Vesk Família deste aparelho."));
        // Ending the acknowledged alert brings the idle button back, the same as ending an active
        // one.
        click(sos->findChild<QToolButton *>("sosEndButton"));
        QVERIFY(sosButton(sos, "sosIdleButton"));
    }
};

int runJuniorSeniorTests(int argc, char **argv)
{
    JuniorSeniorTest test;
    // The arguments go to qExec, so command-line options apply to this class alone.
    return QTest::qExec(&test, argc, argv);
}

} // namespace vesk

#include "junior_senior_test.moc"
