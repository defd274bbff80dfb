// Pairing and supervision must send only what the user asked, show every answer where it belongs, drop
// answers that come after the page closed, and carry a level change through to the dependent and back.
#include "core/page_navigator.h"
#include "core/preferences_store.h"
#include "family_screens_support.h"
#include "features/auth/presentation/auth_cubit.h"
#include "features/auth/presentation/views/enter_family_code_view.h"
#include "features/auth/presentation/views/personal_email_onboarding_modal.h"
#include "features/chat/presentation/views/zorp_main_view.h"
#include "features/family/presentation/views/family_hub_view.h"
#include "features/family/presentation/views/pair_dependent_view.h"
#include "features/family/presentation/views/supervision_request_modal.h"
#include "features/family/presentation/widgets/qr_code_view.h"
#include "support/demo_client.h"
#include "tulvane/tulvane_busy_button.h"
#include "tulvane/tulvane_modal_layer.h"

#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>
#include <qcoro/qcorotask.h>

namespace vesk {

using namespace familytest;
using Answer = fakes::FakeAccountServer::Answer;

namespace {

// Counts the requests the fake account server has received under one operation name. Counts build
// up from harness start, or from the last clearReceived(), so tests compare against a baseline
// they read earlier or clear the log first.
int requestsOf(MainWindowHarness &harness, const QString &operation)
{
    int count = 0;
    for (const auto &request : harness.service.account().received())
        count += request.operation == operation ? 1 : 0;
    return count;
}

// Builds a compact success body shaped as {"data":{field:value}}. For example,
// data("personProfileStatus", false) yields {"data":{"personProfileStatus":false}}, which the
// scripted answers send with status 200.
QByteArray data(const QString &field, const QJsonValue &value)
{
    return QJsonDocument(QJsonObject {{"data", QJsonObject {{field, value}}}}).toJson(QJsonDocument::Compact);
}

// Builds a body carrying one error message, such as failure("Falhou.") giving
// {"errors":[{"message":"Falhou."}]}. Tests send it with status 200, so a refusal arrives in the
// body, never as an HTTP error status.
QByteArray failure(const QString &message)
{
    return QJsonDocument(QJsonObject {{"errors", QJsonArray {QJsonObject {{"message", message}}}}})
        .toJson(QJsonDocument::Compact);
}

// Registers a dependent user directly on the fake server, linked to kAna as guardian, with the
// username set to the id. Tests call it before start(), so the page's first dependents load
// already lists it.
void addDependent(MainWindowHarness &harness, const QString &id, const QString &name, const QString &type,
                  int level)
{
    fakes::FakeAccountServer::User user;
    user.id = id;
    user.name = name;
    user.username = id;
    user.dependentType = type;
    user.guardianId = QString::fromLatin1(MainWindowHarness::kAna);
    user.role = QStringLiteral("DEPENDENT");
    user.supervisionLevel = level;
    harness.service.account().addUser(user);
}

// Drives redeemPairing inside a coroutine so QCoro::waitFor can block a synchronous test slot on
// it. The outcome is written into the caller's optional, and a second call overwrites the first
// result.
QCoro::Task<> redeemInto(AuthRepositoryImpl &auth, QString code,
                         std::optional<Outcome<UserSessionEntity>> &into)
{
    into = co_await auth.redeemPairing(code);
}

// Reuses the family hub if it is already the top page, and otherwise opens it. Returns null when
// no hub appears, or when the pair button does not lead to a PairDependentView.
PairDependentView *openPairing(MainWindowHarness &harness)
{
    auto *hub = qobject_cast<FamilyHubView *>(topPage(harness));
    if (!hub)
        hub = openHub(harness);
    if (!hub)
        return nullptr;
    QTest::mouseClick(hub->pairButton(), Qt::LeftButton);
    return qobject_cast<PairDependentView *>(topPage(harness));
}

// The pairing page with a code made for a new dependent called `name`, on its QR step; nothing when the
// page did not open or the code never came.
PairDependentView *pairingCodeFor(MainWindowHarness &harness, const QString &name)
{
    PairDependentView *page = openPairing(harness);
    if (!page)
        return nullptr;
    page->nameField()->setText(name);
    click(page->generateButton());
    // Gives the code request up to 5000 ms to reach the QR step. On timeout it returns null, so
    // the caller's QVERIFY(page) fails instead of the test hanging.
    return QTest::qWaitFor([page] { return page->isQrStep(); }, 5000) ? page : nullptr;
}

// Wraps the cubit's logout in a task so signOut can block on it with waitFor.
QCoro::Task<> logoutTask(AuthCubit &auth)
{
    co_await auth.logout();
}

void signOut(MainWindowHarness &harness)
{
    QCoro::waitFor(logoutTask(harness.scope().authCubit()));
}

// Waits until the answer to a request sent before now has come back: a later request answered later.
void roundTrip(MainWindowHarness &harness, int afterMs)
{
    // The delay must outlast the scripted delays of the requests being waited on, as with 800
    // against 500 and 300 against 150 below. Then the profile answer only comes back after theirs.
    harness.service.account().script("PersonProfileStatus",
                                     Answer {200, data("personProfileStatus", false), afterMs});
    QCoro::waitFor(harness.scope().authCubit().checkProfileComplete());
    // Drops the scripted answers once the round trip is done, so later requests of these
    // operations are no longer answered from them.
    harness.service.account().clearScripts();
}

} // namespace

// A Qt Test fixture whose private slots each run as one test through qExec. Each slot builds its
// own MainWindowHarness, so no server or UI state carries from one test to the next.
class PairingTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void codeFormAndQrStep()
    {
        MainWindowHarness harness;
        QVERIFY(harness.start());
        PairDependentView *page = openPairing(harness);
        QVERIFY(page);
        // Default form state: the child kind is checked, its note is shown and the name field
        // holds the focus.
        QVERIFY(page->childButton()->isChecked());
        QVERIFY(page->childNote()->isVisibleTo(page));
        QVERIFY(page->nameField()->hasFocus());

        // A name of blanks sends nothing.
        QTest::keyClicks(page->nameField(), "   ");
        QTest::keyClick(page->nameField(), Qt::Key_Return);
        click(page->generateButton());
        // A round trip first, so a zero count means no request went out, rather than one still in
        // flight.
        roundTrip(harness, 0);
        QCOMPARE(requestsOf(harness, "CreatePairingCode"), 0);

        click(page->elderlyButton());
        QVERIFY(!page->childNote()->isVisibleTo(page));
        QCOMPARE(page->kind(), QStringLiteral("ELDERLY"));
        // The padded name is sent trimmed ("Vó Lia") but stays padded in the field, as the check
        // after "another code" shows.
        page->nameField()->setText("  Vó Lia ");
        // The 150 ms delay keeps the button busy long enough to check its busy, disabled state
        // before the answer arrives.
        harness.service.account().script(
            "CreatePairingCode",
            Answer {200, data("createPairingCode", QJsonObject {{"code", "739201"}}), 150});
        QTest::keyClick(page->nameField(), Qt::Key_Return); // Enter generates
        QVERIFY(page->generateButton()->isBusy());
        QVERIFY(!page->generateButton()->isEnabled());
        QTRY_VERIFY(page->isQrStep());
        QCOMPARE(requestsOf(harness, "CreatePairingCode"), 1);
        // The last received request is the code request, since nothing else was sent after the
        // Enter key.
        const auto sent = harness.service.account().received().last();
        QCOMPARE(sent.variables.value("dependentName").toString(), QStringLiteral("Vó Lia"));
        QCOMPARE(sent.variables.value("dependentType").toString(), QStringLiteral("ELDERLY"));
        QCOMPARE(page->qrCode()->text(), QStringLiteral("739201"));
        // The hint embeds the trimmed name and states the five-minute lifetime that
        // codeExpiresAfterFiveMinutes checks against the service.
        QCOMPARE(page->qrHint()->text(),
                 QStringLiteral(
                     "Peça pra Vó Lia abrir o Vesk e escanear esse QR Code, ou digitar o código em \"Entrar "
                     "com código\". Ele expira em 5 minutos."));
        QCOMPARE(page->codeText()->text(), QStringLiteral("739201"));
        screenshot(harness, "family_pairing_qr");

        // Back to the form with name and kind kept, the code dropped.
        click(page->anotherCodeButton());
        QVERIFY(!page->isQrStep());
        QVERIFY(page->qrCode()->text().isEmpty());
        QCOMPARE(page->nameField()->text(), QStringLiteral("  Vó Lia "));
        QVERIFY(page->elderlyButton()->isChecked());

        // A refusal shows the server's words without the exception prefix.
        harness.service.account().script("CreatePairingCode",
                                         Answer {200, failure("Exception: Limite atingido.")});
        click(page->generateButton());
        QTRY_VERIFY(page->formError()->isVisible());
        QCOMPARE(page->formError()->text(), QStringLiteral("Limite atingido."));
        QVERIFY(!page->generateButton()->isBusy());
    }

    void dependentsLevelsAndRelease()
    {
        MainWindowHarness harness;
        addDependent(harness, "dep-lua", "Lua", "CHILD", 2);
        addDependent(harness, "dep-avo", "Vó Lia", "ELDERLY", 4);
        QVERIFY(harness.start());
        PairDependentView *page = openPairing(harness);
        QVERIFY(page);
        // The dependents list loads asynchronously after the page opens, so the test waits for the
        // row's box to exist.
        QTRY_VERIFY(page->levelBox("dep-lua"));
        QCOMPARE(page->levelBox("dep-lua")->currentText(), QStringLiteral("Nível 2"));
        QCOMPARE(page->levelBox("dep-avo")->currentText(), QStringLiteral("Nível 4"));
        // Only the child row offers a release button; the elderly row has none.
        QVERIFY(page->releaseButton("dep-lua"));
        QVERIFY(!page->releaseButton("dep-avo"));
        QVERIFY(showsText(page, "Lua (criança)"));
        QVERIFY(showsText(page, "Vó Lia (idoso)"));

        // Not applied: the waiting line, the loaded level shown again, no reload.
        const int loads = requestsOf(harness, "MyDependents");
        harness.service.account().script(
            "SetSupervisionLevel",
            Answer {200, data("setSupervisionLevel", QJsonObject {{"applied", false}}), 150});
        page->levelBox("dep-lua")->setFocus();
        // End picks the last entry of the box. The sent level is 5, as checked below, so the box
        // lists levels 1 to 5.
        QTest::keyClick(page->levelBox("dep-lua"), Qt::Key_End);
        // Checked right after the key press, inside the 150 ms before the scripted answer, while
        // the row is disabled.
        QVERIFY(!page->levelBox("dep-lua")->isEnabled()); // the row waits for its answer
        QTRY_VERIFY(page->statusLine("dep-lua"));
        QCOMPARE(page->statusLine("dep-lua")->text(),
                 QStringLiteral("Pedido enviado — aguardando o dependente aceitar."));
        // Not applied, so the box falls back to the loaded "Nível 2" instead of keeping the chosen
        // level.
        QCOMPARE(page->levelBox("dep-lua")->currentText(), QStringLiteral("Nível 2"));
        QVERIFY(page->levelBox("dep-lua")->isEnabled());
        QCOMPARE(harness.service.account().received().last().variables.value("level").toInt(), 5);
        // After a full round trip, an unchanged count proves no reload was triggered late.
        roundTrip(harness, 0);
        QCOMPARE(requestsOf(harness, "MyDependents"), loads);

        // Applied: its line, and the list loaded again.
        harness.service.account().script(
            "SetSupervisionLevel",
            Answer {200, data("setSupervisionLevel", QJsonObject {{"applied", true}})});
        // Home picks level 1 for the elderly row. This time it is applied, so a reload and "Nível
        // 1 aplicado." follow.
        QTest::keyClick(page->levelBox("dep-avo"), Qt::Key_Home);
        QTRY_COMPARE(requestsOf(harness, "MyDependents"), loads + 1);
        QTRY_VERIFY(page->statusLine("dep-avo"));
        QCOMPARE(page->statusLine("dep-avo")->text(), QStringLiteral("Nível 1 aplicado."));

        // Failed: the server's words on that row.
        harness.service.account().script("SetSupervisionLevel", Answer {200, failure("Nível recusado.")});
        // Home asks for level 1 on Lua's row. The failure text lands on that row's status line,
        // and the box stays at "Nível 2".
        QTest::keyClick(page->levelBox("dep-lua"), Qt::Key_Home);
        QTRY_COMPARE(page->statusLine("dep-lua")->text(), QStringLiteral("Nível recusado."));
        QCOMPARE(page->levelBox("dep-lua")->currentText(), QStringLiteral("Nível 2"));

        // Release: a failure under the form, a success reloads without the child.
        harness.service.account().script("ReleaseDependent",
                                         Answer {200, failure("Não foi possível liberar essa conta.")});
        click(page->releaseButton("dep-lua"));
        QTRY_VERIFY(page->formError()->isVisible());
        QCOMPARE(page->formError()->text(), QStringLiteral("Não foi possível liberar essa conta."));
        // With the scripts cleared, the fake server handles the release itself. The reloaded list
        // drops dep-lua and keeps dep-avo.
        harness.service.account().clearScripts();
        click(page->releaseButton("dep-lua"));
        QTRY_VERIFY(!page->levelBox("dep-lua"));
        QVERIFY(page->levelBox("dep-avo"));
    }

    void dependentWithoutLevelShowsLevelOne()
    {
        MainWindowHarness harness;
        QVERIFY(harness.start());
        // The scripted entry has no supervisionLevel field. Scripted after start but before the
        // page opens, it answers the page's own load.
        harness.service.account().script(
            "MyDependents",
            Answer {
                200,
                data("myDependents",
                     QJsonArray {QJsonObject {
                         {"dependentUserId", "dep-x"}, {"username", "Caio"}, {"dependentType", "CHILD"}}})});
        PairDependentView *page = openPairing(harness);
        QTRY_VERIFY(page->levelBox("dep-x"));
        // A dependent without a level is shown at level 1.
        QCOMPARE(page->levelBox("dep-x")->currentText(), QStringLiteral("Nível 1"));
    }

    void answersAfterTheClosedPageAreDropped()
    {
        MainWindowHarness harness;
        addDependent(harness, "dep-lua", "Lua", "CHILD", 2);
        QVERIFY(harness.start());
        PairDependentView *page = openPairing(harness);
        QTRY_VERIFY(page->levelBox("dep-lua"));
        // The QPointer turns null once the page object is destroyed, which the wait after the back
        // click relies on.
        QPointer<PairDependentView> watched(page);
        // Both answers are held for 500 ms, long enough for the page to close before either
        // arrives.
        harness.service.account().script(
            "CreatePairingCode",
            Answer {200, data("createPairingCode", QJsonObject {{"code", "111222"}}), 500});
        harness.service.account().script(
            "SetSupervisionLevel",
            Answer {200, data("setSupervisionLevel", QJsonObject {{"applied", true}}), 500});
        page->nameField()->setText("Lua");
        click(page->generateButton());
        QTest::keyClick(page->levelBox("dep-lua"), Qt::Key_End);
        // Both requests reached the server, whose answers are held back, before the page closes.
        QTRY_COMPARE(requestsOf(harness, "CreatePairingCode"), 1);
        QTRY_COMPARE(requestsOf(harness, "SetSupervisionLevel"), 1);
        click(page->backButton());
        QTRY_VERIFY(!watched);
        // 800 ms outlasts both 500 ms answers, so both have reached the app before the count. The
        // one dependents load is the one made when the page opened.
        roundTrip(harness, 800);
        // The applied level would have reloaded the list: the closed page asked for nothing more.
        QCOMPARE(requestsOf(harness, "MyDependents"), 1);
    }

    void codeAsTextSignsInASecondClient()
    {
        MainWindowHarness harness;
        QVERIFY(harness.start());
        PairDependentView *page = pairingCodeFor(harness, QStringLiteral("Bia"));
        QVERIFY(page);
        // The code under the QR reads as the entry field announces it, and can be selected and copied.
        QLabel *text = page->codeText();
        QVERIFY(text->isVisible());
        const QString code = text->text();
        // A code generated by the fake server, not scripted, is eight characters from A–Z and 2–9.
        // On a mismatch, QVERIFY2 prints the code.
        QVERIFY2(QRegularExpression("^[A-Z2-9]{8}$").match(code).hasMatch(), qPrintable(code));
        QCOMPARE(code, page->qrCode()->text());
        QVERIFY(text->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
        screenshot(harness, "family_pairing_code");

        // A second client, on another device, types it and is signed in as the new dependent.
        testing::DemoClient desktop(harness.service.chat().baseUrl(), harness.service.account().baseUrl());
        std::optional<Outcome<UserSessionEntity>> redeemed;
        QCoro::waitFor(redeemInto(desktop.auth, code, redeemed));
        QVERIFY(redeemed);
        QVERIFY2(redeemed->ok(), qPrintable(redeemed->error()));
        QCOMPARE(redeemed->value().name, QStringLiteral("Bia"));
        // A code signs in once.
        QCoro::waitFor(redeemInto(desktop.auth, code, redeemed));
        QVERIFY(!redeemed->ok());

        // Going back to the form clears the code text under the QR as well as the QR itself.
        click(page->anotherCodeButton());
        QVERIFY(page->codeText()->text().isEmpty());
    }

    // The page says the code expires in five minutes: the service signs in with it until then, and
    // afterwards answers as for a code it never made.
    void codeExpiresAfterFiveMinutes_data()
    {
        QTest::addColumn<int>("ageSeconds");
        QTest::addColumn<QString>("refusal");
        // The rows sit one second on either side of the five-minute mark: 4*60+59 = 299 s and
        // 5*60+1 = 301 s. An empty refusal means the redemption must succeed.
        QTest::newRow("used at 4:59") << 4 * 60 + 59 << QString();
        QTest::newRow("used at 5:01") << 5 * 60 + 1 << QStringLiteral("Código de pareamento não encontrado.");
    }

    void codeExpiresAfterFiveMinutes()
    {
        QFETCH(int, ageSeconds);
        QFETCH(QString, refusal);
        MainWindowHarness harness;
        QVERIFY(harness.start());
        QDateTime now = QDateTime::currentDateTimeUtc();
        // The lambda reads now by reference, so advancing now moves the server's clock without
        // real waiting.
        harness.service.account().setClock([&now] { return now; });
        PairDependentView *page = pairingCodeFor(harness, QStringLiteral("Bia"));
        QVERIFY(page);
        QVERIFY(page->qrHint()->text().contains(QStringLiteral("Ele expira em 5 minutos.")));

        // Moves the server's clock forward by ageSeconds after the code was issued, for example
        // 299 s in the first row.
        now = now.addSecs(ageSeconds);
        testing::DemoClient desktop(harness.service.chat().baseUrl(), harness.service.account().baseUrl());
        std::optional<Outcome<UserSessionEntity>> redeemed;
        QCoro::waitFor(redeemInto(desktop.auth, page->codeText()->text(), redeemed));
        QVERIFY(redeemed);
        // Success must sign in as "Bia". Failure must carry exactly the not-found message given
        // for that row.
        if (refusal.isEmpty()) {
            QVERIFY2(redeemed->ok(), qPrintable(redeemed->error()));
            QCOMPARE(redeemed->value().name, QStringLiteral("Bia"));
        } else {
            QVERIFY(!redeemed->ok());
            QCOMPARE(redeemed->error(), refusal);
        }
    }

    void levelChangeReachesTheDependentAndComesBack()
    {
        MainWindowHarness harness;
        QVERIFY(harness.start());
        PairDependentView *page = pairingCodeFor(harness, QStringLiteral("Bia"));
        QVERIFY(page);
        const QString code = page->qrCode()->text();
        QVERIFY(!code.isEmpty());

        // The new dependent shows on the page opened again; its level is raised but not applied.
        click(page->backButton());
        page = openPairing(harness);
        // The fresh harness has only the dependent just paired, so exactly one level box is
        // expected.
        QTRY_COMPARE(page->dependentsSection()->findChildren<QComboBox *>().size(), 1);
        QComboBox *levels = page->dependentsSection()->findChildren<QComboBox *>().first();
        // Each box's objectName holds the dependent id after a colon. section(':', 1) returns the
        // text after the first colon.
        const QString dependentId = levels->objectName().section(':', 1);
        // End asks for level 5. The status line shows the request went out, and the level is not
        // applied yet.
        QTest::keyClick(levels, Qt::Key_End);
        QTRY_VERIFY(page->statusLine(dependentId));

        // The dependent signs in on this device with the code read off the QR step.
        harness.root().preferences().setValue(PersonalEmailOnboardingModal::preferenceKey(dependentId),
                                              "bia@x.local");
        signOut(harness);
        // Returns the navigation stack to its first page and waits for the gate to show the login
        // view before the code view is pushed.
        harness.root().home()->popToFirst();
        QTRY_COMPARE(harness.gate().view(), ZorpAuthGate::View::Login);
        auto *enter = new EnterFamilyCodeView(harness.scope());
        harness.root().home()->push(enter);
        QTest::keyClicks(enter->codeField(), code);
        QTest::mouseClick(enter->enterButton(), Qt::LeftButton);
        QTRY_COMPARE(harness.gate().view(), ZorpAuthGate::View::SignedIn);
        // The session now belongs to the dependent whose id came from the level box name.
        QCOMPARE(harness.scope().authCubit().state().session->id, dependentId);
        // After sign-in, the dependent is shown the pending level-5 request, and accepting it sets
        // level 5 on the fake server.
        QTRY_VERIFY(topLayer(harness)
                    && qobject_cast<SupervisionRequestModal *>(topLayer(harness)->content()));
        auto *dialog = qobject_cast<SupervisionRequestModal *>(topLayer(harness)->content());
        QCOMPARE(
            labelTexts(dialog, "supervisionText"),
            QStringList {
                "Seu responsável pediu para mudar seu nível de supervisão para o nível 5. Você aceita?"});
        click(dialog->acceptButton());
        QTRY_COMPARE(harness.service.account().user(dependentId)->supervisionLevel, 5);

        // The manager signs in again: the reload shows the accepted level.
        signOut(harness);
        // Signs the manager back in with the harness account. The pairing page reloaded afterwards
        // must list the accepted level.
        QCoro::waitFor(harness.scope().authCubit().login("ana@vesk.local", "vesk1234"));
        QTRY_VERIFY(qobject_cast<ZorpMainView *>(harness.rootScreen()));
        harness.root().home()->popToFirst();
        page = openPairing(harness);
        QTRY_VERIFY(page->levelBox(dependentId));
        QCOMPARE(page->levelBox(dependentId)->currentText(), QStringLiteral("Nível 5"));
    }

    void supervisionDialog_data()
    {
        // A shownLevel of 0 means no dialog may appear; press and answeredId only matter when one
        // does.
        QTest::addColumn<bool>("signedOut");
        QTest::addColumn<QByteArray>("pending");
        QTest::addColumn<int>("shownLevel");
        QTest::addColumn<QString>("press");
        QTest::addColumn<QString>("answeredId");
        const QJsonObject first {{"requestId", "req-a"}, {"requestedLevel", 2}};
        const QJsonObject second {{"requestId", "req-b"}, {"requestedLevel", 4}};
        QTest::newRow("signed out") << true << QByteArray() << 0 << QString() << QString();
        // With two pending requests, only the first is shown: level 2, answered as req-a.
        QTest::newRow("two requests: the first, accepted")
            << false << data("pendingSupervisionRequests", QJsonArray {first, second}) << 2 << "accept"
            << "req-a";
        QTest::newRow("refused before a late failing answer")
            << false << data("pendingSupervisionRequests", QJsonArray {second}) << 4 << "reject"
            << "req-b";
        // A numeric id or a string level makes the entry unusable, and no dialog is shown.
        QTest::newRow("id not a text")
            << false
            << data("pendingSupervisionRequests",
                    QJsonArray {QJsonObject {{"requestId", 7}, {"requestedLevel", 2}}})
            << 0 << QString() << QString();
        QTest::newRow("level not an integer")
            << false
            << data("pendingSupervisionRequests",
                    QJsonArray {QJsonObject {{"requestId", "r"}, {"requestedLevel", "3"}}})
            << 0 << QString() << QString();
        QTest::newRow("list refused") << false << failure("Falhou.") << 0 << QString() << QString();
    }

    void supervisionDialog()
    {
        QFETCH(bool, signedOut);
        QFETCH(QByteArray, pending);
        QFETCH(int, shownLevel);
        QFETCH(QString, press);
        QFETCH(QString, answeredId);
        MainWindowHarness harness;
        QVERIFY(harness.start());
        // The main view's own check at start found nothing.
        QTRY_COMPARE(requestsOf(harness, "PendingSupervisionRequests"), 1);
        harness.service.account().clearReceived();
        if (signedOut) {
            signOut(harness);
            QTRY_COMPARE(harness.gate().view(), ZorpAuthGate::View::Login);
        } else {
            // The next pending-requests query receives the row's body.
            harness.service.account().script("PendingSupervisionRequests", Answer {200, pending});
        }
        QWidget *screen = harness.rootScreen();
        // A late, failing answer to the response: it must show nothing.
        harness.service.account().script("RespondSupervisionLevel",
                                         Answer {200, failure("Erro tardio."), 150});
        // Runs the check directly, with the current root screen as the place to show the dialog.
        QCoro::waitFor(SupervisionRequestModal::checkAndShow(harness.scope(), screen));
        // Signed out, the check sends no query at all.
        QCOMPARE(requestsOf(harness, "PendingSupervisionRequests"), signedOut ? 0 : 1);
        if (shownLevel == 0) {
            QVERIFY(!topLayer(harness));
            return;
        }
        tulvane::TulvaneModalLayer *layer = topLayer(harness);
        QVERIFY(layer);
        auto *dialog = qobject_cast<SupervisionRequestModal *>(layer->content());
        QCOMPARE(dialog->request().requestedLevel, shownLevel);
        // Neither Esc nor the barrier closes it.
        QTest::keyClick(dialog->acceptButton(), Qt::Key_Escape);
        QTest::mouseClick(layer, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(topLayer(harness), layer);
        click(press == "accept" ? dialog->acceptButton() : dialog->rejectButton());
        // The layer finishes as soon as a button is pressed, before any answer comes back.
        QVERIFY(layer->isFinished());
        QTRY_COMPARE(requestsOf(harness, "RespondSupervisionLevel"), 1);
        const auto answer = harness.service.account().received().last();
        QCOMPARE(answer.variables.value("requestId").toString(), answeredId);
        QCOMPARE(answer.variables.value("approve").toBool(), press == "accept");
        // 300 ms outlasts the 150 ms failing answer. Afterwards, neither a layer nor a notice may
        // be showing.
        roundTrip(harness, 300);
        QVERIFY(!topLayer(harness));
        QVERIFY(!shownNotice(harness));
    }
};

// Runs every slot of PairingTest with the given arguments. qExec returns 0 only when no test
// failed.
int runPairingTests(int argc, char **argv)
{
    PairingTest test;
    return QTest::qExec(&test, argc, argv);
}

} // namespace vesk

#include "pairing_test.moc"
