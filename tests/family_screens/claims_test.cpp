// Nothing in the family screens leaves this device: no text may claim a send, a notice, another
// family's approval, a protection or a presence, and each screen says what does happen.
#include "family_screens_support.h"
#include "features/family/presentation/views/family_hub_view.h"
#include "features/family/presentation/views/pair_dependent_view.h"
#include "features/family/presentation/views/zorp_junior_view.h"
#include "features/family/presentation/views/zorp_senior_view.h"
#include "features/family/presentation/widgets/eliding_label.h"
#include "features/family/presentation/widgets/family_member_tile.h"
#include "features/family/presentation/widgets/senior_sos_button.h"
#include "tulvane/tulvane_modal_layer.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

namespace vesk {

using namespace familytest;
using Role = ZorpAccountRoleEnum;
using Stage = ZorpDoubleHandshakeStageEnum;

namespace {

// Every text a person can read in the window: labels, button captions and tool tips.
QStringList readableTexts(const QWidget *window)
{
    QStringList texts;
    for (const QWidget *widget : window->findChildren<QWidget *>()) {
        // isVisibleTo also drops widgets hidden through a hidden ancestor, so only texts a person
        // could actually see are collected.
        if (!widget->isVisibleTo(window))
            continue;
        // ElidingLabel is tested before QLabel so that its fullText() is collected instead of the
        // QLabel branch being taken for it.
        if (const auto *eliding = qobject_cast<const ElidingLabel *>(widget))
            texts.append(eliding->fullText());
        else if (const auto *label = qobject_cast<const QLabel *>(widget))
            texts.append(label->text());
        else if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
            texts.append(button->text());
        // Tool tips are collected for any visible widget, including ones whose own text is not
        // collected.
        if (!widget->toolTip().isEmpty())
            texts.append(widget->toolTip());
    }
    // Drops empty strings so that widgets without text add nothing to check.
    texts.removeAll(QString());
    return texts;
}

// A family on this device where nothing was sent or set: no presence, no battery, every privacy
// preference on, a friend request at each stage.
void seedQuietFamily(MainWindowHarness &harness, ZorpAccountModeEnum mode)
{
    QList<ZorpFamilyMemberEntity> members {
        member("mem_ana", "Ana Souza", Role::owner), member("mem_lua", "Lua", Role::dependentChild),
        member("mem_teo", "Téo", Role::dependentTeen), member("mem_avo", "Vó Lia", Role::dependentSenior),
        member("mem_rui", "Rui", Role::manager)};
    for (ZorpFamilyMemberEntity &each : members) {
        ZorpMemberPrivacySettingsEntity &flags = each.privacySettings;
        // A chained assignment sets all seven privacy flags to true on every member.
        flags.shareRealtimeLocation = flags.requireDoubleHandshakeForFriends = flags.blockUnknownCallersAndDms
            = flags.notifyLowBatteryToManagers = flags.allowPublicDirectorySearch
            = flags.restrictMediaAttachments = flags.autoRecordAudioOnSos = true;
    }
    // Three friend requests for Lua, one at each stage; the third has no tag.
    seed(harness, members,
         {request("perm_1", "mem_lua", "Caio", "@caio", Stage::waitingRequesterParent),
          request("perm_2", "mem_lua", "Bia", "@bia", Stage::waitingTargetParent),
          request("perm_3", "mem_lua", "Nina", std::nullopt, Stage::none)},
         mode);
}

// Returns the content of the top modal layer opened by the member's privacy button, or null when
// the hub does not open, no tile with that name has a privacy button, or no layer appears.
QWidget *openPrivacyOf(MainWindowHarness &harness, const QString &name)
{
    FamilyHubView *hub = openHub(harness);
    if (!hub)
        return nullptr;
    for (FamilyMemberTile *tile : hub->findChildren<FamilyMemberTile *>()) {
        if (tile->member().name == name && tile->privacyButton()) {
            QTest::mouseClick(tile->privacyButton(), Qt::LeftButton);
            return topLayer(harness) ? topLayer(harness)->content() : nullptr;
        }
    }
    return nullptr;
}

} // namespace

class ClaimsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row names a screen and the lines that must appear exactly; "privacy:" rows carry the
    // member's name after the colon, and the pairing row starts empty because its code is known
    // only at run time.
    void familyTextsClaimOnlyWhatHappened_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QStringList>("truth");
        QTest::newRow("hub") << "hub"
                             << QStringList {"Etapa 1/2: Sua autorização necessária",
                                             "Etapa 2/2: Autorização registrada neste aparelho",
                                             "Aguardando sua decisão", "Criança (Dependente)"};
        const QString intro = QStringLiteral(
            "Preferências de comunicação, localização e mídia desta conta vinculada. Elas ficam guardadas "
            "neste aparelho; nesta versão nenhuma delas é aplicada:");
        QTest::newRow("privacy sheet, child")
            << "privacy:Lua"
            << QStringList {intro,
                            "Preferência guardada: só contatos da família enviarem mensagens para a "
                            "criança"};
        QTest::newRow("privacy sheet, senior")
            << "privacy:Vó Lia"
            << QStringList {intro,
                            "Preferência guardada: só contatos cadastrados ligarem ou enviarem "
                            "mensagens para o idoso"};
        QTest::newRow("junior root")
            << "junior"
            << QStringList {"Escolhas dos seus pais",
                            "Seus pais autorizaram; a família do amigo não recebe o pedido nesta versão"};
        QTest::newRow("friend QR")
            << "friendQr"
            << QStringList {"Seu amigo pode digitar esta Vesk Tag no Vesk dele; o pedido fica guardado no "
                            "aparelho dele. Nesta versão a amizade não chega a ser liberada: a aprovação "
                            "da outra família não tem como chegar."};
        QTest::newRow("senior root") << "senior" << QStringList {"Familiar"};
        QTest::newRow("senior SOS countdown")
            << "sos" << QStringList {"Registrando o alerta neste aparelho...", "REGISTRAR JÁ"};
        QTest::newRow("pairing code") << "pairing" << QStringList {};
    }

    void familyTextsClaimOnlyWhatHappened()
    {
        QFETCH(QString, screen);
        QFETCH(QStringList, truth);
        MainWindowHarness harness;
        QVERIFY(harness.start());
        // The account mode follows the screen: child for the junior screens, senior for the senior
        // screens, standard otherwise.
        ZorpAccountModeEnum mode = ZorpAccountModeEnum::standard;
        if (screen == "junior" || screen == "friendQr")
            mode = ZorpAccountModeEnum::child;
        else if (screen == "senior" || screen == "sos")
            mode = ZorpAccountModeEnum::senior;
        seedQuietFamily(harness, mode);

        if (screen == "hub") {
            QVERIFY(openHub(harness));
        } else if (screen.startsWith("privacy:")) {
            QVERIFY(openPrivacyOf(harness, screen.section(':', 1)));
        } else if (screen == "junior" || screen == "friendQr") {
            QTRY_VERIFY(qobject_cast<ZorpJuniorView *>(harness.rootScreen()));
            if (screen == "friendQr")
                click(qobject_cast<ZorpJuniorView *>(harness.rootScreen())->qrButton());
        } else if (screen == "senior" || screen == "sos") {
            QTRY_VERIFY(qobject_cast<ZorpSeniorView *>(harness.rootScreen()));
            if (screen == "sos") {
                auto *senior = qobject_cast<ZorpSeniorView *>(harness.rootScreen());
                // Pressing the idle SOS button starts the countdown; the send-now button appearing
                // shows that the countdown screen is up.
                click(senior->sosButton()->findChild<QPushButton *>("sosIdleButton"));
                QTRY_VERIFY(senior->sosButton()->findChild<QPushButton *>("sosSendNowButton"));
            }
        } else if (screen == "pairing") {
            FamilyHubView *hub = openHub(harness);
            QVERIFY(hub);
            click(hub->pairButton());
            auto *page = qobject_cast<PairDependentView *>(topPage(harness));
            QVERIFY(page);
            page->nameField()->setText("Lua");
            click(page->generateButton());
            QTRY_VERIFY(page->isQrStep());
            // The generated code is added to the truth lines, so the pairing screen must show it.
            truth << page->codeText()->text();
        }

        // Texts are gathered from the whole window, so modal layers and pages over the root screen
        // are checked as well.
        const QStringList shown = readableTexts(&harness.window());
        // Lowercase fragments matched case-insensitively anywhere inside a text, so a stem such as
        // "notificad" catches every ending; the trailing space in "notifica " limits that match to
        // the whole word.
        static const QStringList forbidden {"enviado",
                                            "enviada",
                                            "enviar já",
                                            "notificad",
                                            "notifica ",
                                            "receberam",
                                            "aguardando outros pais",
                                            "aguardando os pais",
                                            "aguardando a aprovação",
                                            "protegid",
                                            "online",
                                            "avisando sua família",
                                            "bloqueia",
                                            "impede",
                                            "total segurança"};
        for (const QString &text : shown) {
            for (const QString &claim : forbidden)
                QVERIFY2(!text.contains(claim, Qt::CaseInsensitive),
                         qPrintable(QStringLiteral("\"%1\" claims \"%2\"").arg(text, claim)));
        }
        // QStringList::contains matches whole elements, so each truth line must equal one shown
        // text exactly, not merely appear inside one.
        for (const QString &line : truth)
            QVERIFY2(shown.contains(line), qPrintable(line));
    }
};

// Runs this class with the shared arguments and returns the result of qExec.
int runClaimsTests(int argc, char **argv)
{
    ClaimsTest test;
    return QTest::qExec(&test, argc, argv);
}

} // namespace vesk

#include "claims_test.moc"
