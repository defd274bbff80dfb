// The sign-in gate and screens as the main window shows them, against the account-server fake.

#include "app_scope.h"
#include "core/build_settings.h"
#include "core/page_navigator.h"
#include "core/preferences_store.h"
#include "core/services/audio_transcription_service.h"
#include "core/services/secure_session_storage.h"
#include "fakes/task_wait.h"
#include "features/auth/data/auth_repository_impl.h"
#include "features/auth/data/login_preference_storage.h"
#include "features/auth/presentation/auth_cubit.h"
#include "features/auth/presentation/views/email_login_view.h"
#include "features/auth/presentation/views/enter_family_code_view.h"
#include "features/auth/presentation/views/personal_email_onboarding_modal.h"
#include "features/auth/presentation/views/upper_case_text_formatter.h"
#include "features/auth/presentation/views/zorp_login_view.h"
#include "features/auth/presentation/views/zorp_splash_screen.h"
#include "features/auth/presentation/widgets/login_method_tile.h"
#include "features/auth/presentation/widgets/login_text_field.h"
#include "features/auth/presentation/widgets/registration_link.h"
#include "features/auth/presentation/widgets/sign_in_footer.h"
#include "features/call/presentation/call_cubit.h"
#include "features/chat/data/zorp_server_client.h"
#include "features/chat/presentation/cubit/chat_cubit.h"
#include "features/family/data/family_local_data_source.h"
#include "features/family/data/family_repository_impl.h"
#include "features/family/presentation/family_cubit.h"
#include "features/family/presentation/sos_cubit.h"
#include "signin_harness.h"
#include "support/screen_artifacts.h"
#include "support/screen_checks.h"
#include "support/sentinel_barrier.h"
#include "tulvane/tulvane_busy_button.h"
#include "tulvane/tulvane_overlay.h"
#include "tulvane/tulvane_theme.h"

#include <QDesktopServices>
#include <QFrame>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVariantAnimation>
#include <algorithm>

using namespace vesk;
using testsupport::ScreenArtifacts;
using testsupport::ScreenChecks;
using View = ZorpAuthGate::View;
using Root = ZorpAuthGate::Root;

namespace {

// Every message text Qt logs while the tests run, filled by recordLines. init clears it before
// each test function and each data row, so the checks only see lines from the current run.
QStringList logged;
// The handler that was in place before initTestCase installed recordLines. It is kept so
// recordLines can pass each message on, and so cleanupTestCase can put it back.
QtMessageHandler previousHandler = nullptr;

// Stores the text first, then hands the message to the earlier handler, so output still reaches
// the console. The type and context are only passed through, never checked.
void recordLines(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    logged.append(text);
    if (previousHandler)
        previousHandler(type, context, text);
}

// qobject_cast gives null when the page on top is of another type. So the result works both to
// find a page and to check that it is the one on top.
template<typename Page> Page *topPage(SignInHarness &harness)
{
    return qobject_cast<Page *>(harness.navigator().top());
}

// Null while the gate shows anything but the login screen, for example during the splash.
ZorpLoginView *loginView(SignInHarness &harness)
{
    return qobject_cast<ZorpLoginView *>(harness.gate().currentScreen());
}

// The account operations that reached the fake.
QStringList operations(const fakes::FakeAccountServer &account)
{
    // Names are kept in the order the fake received them, duplicates included, so callers can
    // count how often one operation was sent.
    QStringList names;
    for (const auto &request : account.received())
        names.append(request.operation);
    return names;
}

// Builds {"errors":[{"message": message}]}. Handed to FakeAccountServer::script, it makes the fake
// answer with that message instead of its own.
QByteArray errorsAnswer(const QString &message)
{
    return QJsonDocument(QJsonObject {{QStringLiteral("errors"),
                                       QJsonArray {QJsonObject {{QStringLiteral("message"), message}}}}})
        .toJson();
}

// Fails with the offending widgets listed, one per line. It checks two things: that no widget on
// the screen still uses the default palette (the theme from initTestCase missed it), and that
// every label fits its text.
void expectThemed(QWidget *screen)
{
    const QStringList offTheme = ScreenChecks::widgetsWithDefaultPalette(screen);
    QVERIFY2(offTheme.isEmpty(), qPrintable(offTheme.join(QLatin1Char('\n'))));
    const QStringList clipped = ScreenChecks::labelsThatDoNotFit(screen);
    QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QLatin1Char('\n'))));
}

// An empty path means nothing was written. The image read back must be 1280×720, so the check also
// pins the window's size.
void saveScreenshot(QWidget &window, const QString &name)
{
    const QString path = ScreenArtifacts::saveScreenshot(&window, name);
    QVERIFY(!path.isEmpty());
    QCOMPARE(QImage(path).size(), QSize(1280, 720));
}

// The pixels of a field's inside (its border left out) drawn in the colour of its hint, which is laid
// over the field's fill.
int hintPixels(QLineEdit *field)
{
    // The grab is inset 12 px left and right and 8 px top and bottom, so the field's border is
    // left out of the count.
    const QImage shown = field->grab(field->rect().adjusted(12, 8, -12, -8)).toImage();
    // The pixel 2 px in from the left on the middle row is taken as the field's fill.
    const QColor fill = shown.pixelColor(2, shown.height() / 2);
    const QColor over = field->palette().color(QPalette::PlaceholderText);
    // The hint's shade is the placeholder colour blended over the fill with its alpha. For
    // example, a white fill with black at alpha 0.4 gives 0.6 per channel, about 153.
    const qreal a = over.alphaF();
    const QColor hint = QColor::fromRgbF(fill.redF() * (1 - a) + over.redF() * a,
                                         fill.greenF() * (1 - a) + over.greenF() * a,
                                         fill.blueF() * (1 - a) + over.blueF() * a);
    // A pixel counts when the summed difference of its red, green and blue to the hint shade is
    // under 30. For example, (150,152,155) against (153,153,153) gives 3+1+2=6 and counts.
    int count = 0;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            const QColor c = shown.pixelColor(x, y);
            count
                += qAbs(c.red() - hint.red()) + qAbs(c.green() - hint.green()) + qAbs(c.blue() - hint.blue())
                    < 30
                ? 1
                : 0;
        }
    }
    return count;
}

// Starts with "code" as the saved sign-in method, so the pairing page opens at once; none when it does not.
EnterFamilyCodeView *startOnCodePage(SignInHarness &harness)
{
    // When a fake failed to listen, this returns null without starting, so the caller's
    // QVERIFY(page) fails.
    if (!harness.listening)
        return nullptr;
    // Set before start, because the preferences are read when the client starts.
    harness.setPreference(LoginPreferenceStorage::kKey, QStringLiteral("code"));
    harness.start();
    // qWaitFor gives up after its default timeout and returns false; the caller then gets null.
    if (!QTest::qWaitFor([&] { return topPage<EnterFamilyCodeView>(harness) != nullptr; }))
        return nullptr;
    return topPage<EnterFamilyCodeView>(harness);
}

// Opens the e-mail page from the login screen the way a user does.
EmailLoginView *openEmailPage(SignInHarness &harness)
{
    // Null when the gate is not on the login screen, so the click below is never sent to a missing
    // tile.
    ZorpLoginView *login = loginView(harness);
    if (!login)
        return nullptr;
    // The top page is read right after the click with no wait. This relies on the page being
    // pushed while the click is handled.
    QTest::mouseClick(login->emailTile(), Qt::LeftButton);
    return topPage<EmailLoginView>(harness);
}

// Starts on the login screen and opens the e-mail page from it.
EmailLoginView *startOnEmailPage(SignInHarness &harness)
{
    harness.start();
    // Waits until the splash has ended and the gate shows the login screen. Clicking before that
    // would find no login view.
    if (!QTest::qWaitFor([&] { return harness.gate().view() == View::Login; }))
        return nullptr;
    return openEmailPage(harness);
}

// Receives the URLs the client hands to the desktop's browser.
class BrowserProbe : public QObject
{
    Q_OBJECT

public:
    // Every URL handed over, in order. TestSignIn::init clears it before each test.
    QList<QUrl> opened;

public Q_SLOTS:
    // The slot's name must match the "open" string given to QDesktopServices::setUrlHandler in
    // initTestCase, or no URL arrives.
    void open(const QUrl &url) { opened.append(url); }
};

} // namespace

// Each test function builds its own SignInHarness, so servers, window and scope start fresh. The
// shared pieces are the data directory, the theme, the message log and the browser probe, all set
// up once in initTestCase.
class TestSignIn : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void startsSignedOutWithSplashThenLogin();
    void storedSessionSkipsLoginAndPicksRootByMode_data();
    void storedSessionSkipsLoginAndPicksRootByMode();
    void splashAnimationsRunOverTheirIntervals_data();
    void splashAnimationsRunOverTheirIntervals();
    void codeFieldUpperCasesEveryEdit_data();
    void codeFieldUpperCasesEveryEdit();
    void savedMethodRedirects_data();
    void savedMethodRedirects();
    void emptyFieldsTakeFocusAndSendNothing_data();
    void emptyFieldsTakeFocusAndSendNothing();
    void failedSignInShowsServerTextAsPlainText_data();
    void failedSignInShowsServerTextAsPlainText();
    void correctPasswordReachesSignedInRootAndIsRemembered();
    void pairingCodeSignsInAndSavesCode_data();
    void pairingCodeSignsInAndSavesCode();
    void wrongPairingCodeShowsMessageAndFreesButton();
    void pairingCodeHintShowsUntilTheFirstCharacter();
    void registrationLinkOpensTheBrowser();
    void scopeMakesEachHolderOnFirstRead();
    void signInAndOutDriveTheChatController();
    void serverErrorSignsTheUserOut();
    void refusedSessionSaysWhy_data();
    void refusedSessionSaysWhy();
    void lifecycle_data();
    void lifecycle();
    void gateTakesNoFocusWhileTakenApart();
    void screenshots();

private:
    // Set as XDG_DATA_HOME, so anything the client writes under the user data location goes into
    // this directory. The directory is removed together with the test object.
    QTemporaryDir _home;
    // Takes the http URLs the client opens, so no real browser starts during the tests.
    BrowserProbe _browser;
};

void TestSignIn::initTestCase()
{
    QVERIFY(_home.isValid());
    // Set before any harness exists, so every path the client works out from the data location
    // points into the temporary directory.
    qputenv("XDG_DATA_HOME", QFile::encodeName(_home.path()));
    // Installed once for all tests; expectThemed checks screens against it.
    tulvane::TulvaneTheme::install();
    // qInstallMessageHandler returns the handler it replaces; recordLines forwards to it.
    previousHandler = qInstallMessageHandler(recordLines);
    // Only the http scheme is routed to the probe, by calling its "open" slot.
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &_browser, "open");
}

void TestSignIn::cleanupTestCase()
{
    // Unset before the test object, and with it the probe, is destroyed, so QDesktopServices keeps
    // no handler pointing at a freed object.
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    qInstallMessageHandler(previousHandler);
}

void TestSignIn::init()
{
    // Runs before every test function and data row, so log and URL checks only see the current
    // run.
    logged.clear();
    _browser.opened.clear();
}

void TestSignIn::startsSignedOutWithSplashThenLogin()
{
    SignInHarness harness;
    QVERIFY(harness.listening);
    // A 200 ms splash is long enough for the checks below to find the gate still on the splash
    // before it switches to login.
    harness.start(200);
    QCOMPARE(harness.gate().view(), View::Splash);
    QVERIFY(qobject_cast<ZorpSplashScreen *>(harness.gate().currentScreen()));
    // Nobody reads the sign-in holder while the splash plays; the chat and call holders, and with them
    // the call engine, start right after the first frame, still under the splash.
    QTRY_VERIFY(harness.scope().has<ChatCubit>());
    // Even after the chat holder is made, the gate has not left the splash.
    QCOMPARE(harness.gate().view(), View::Splash);
    QVERIFY(harness.scope().has<CallCubit>());
    // The sign-in holder is not made until the splash ends.
    QVERIFY(!harness.scope().has<AuthCubit>());

    // QTRY_COMPARE polls, running events until the gate switches or its default timeout runs out.
    QTRY_COMPARE(harness.gate().view(), View::Login);
    QCOMPARE(harness.views().first(), View::Splash);
    QVERIFY(!harness.views().contains(View::SignedIn));
    QVERIFY(harness.scope().has<AuthCubit>());
    QVERIFY(!harness.scope().has<FamilyCubit>());
    // No signed-in root is chosen while signed out.
    QVERIFY(!harness.gate().root());
    // The exact log line, matched whole against the entries recordLines collected.
    QVERIFY(logged.contains(
        QStringLiteral(">>> [AuthCubit] checkAuthStatus: no valid stored session, falling back to login")));

    ZorpLoginView *login = loginView(harness);
    QVERIFY(login);
    QCOMPARE(login->emailTile()->titleLabel()->text(), QStringLiteral("Entrar com e-mail"));
    QCOMPARE(login->codeTile()->titleLabel()->text(), QStringLiteral("Entrar com código"));
    QCOMPARE(login->codeTile()->subtitleLabel()->text(),
             QStringLiteral("Um familiar te passou um código por telefone"));
    QCOMPARE(login->footer()->versionBadge()->text(), QStringLiteral("v") + BuildSettings::version());
    // Without a saved method the login screen stays.
    QVERIFY(harness.roundTrip());
    // Depth 1: only the login screen is on the navigator. The round trip above lets anything
    // already queued run first, so a late push would show here.
    QCOMPARE(harness.navigator().depth(), 1);

    // The keyboard reaches both methods in reading order; Enter opens the focused one.
    login->emailTile()->setFocus();
    // Tab from the e-mail tile must land on the code tile, proving the tiles' focus order.
    QTest::keyClick(login->emailTile(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), login->codeTile());
    // Return on the focused code tile pushes the pairing-code page, just like a click does.
    QTest::keyClick(login->codeTile(), Qt::Key_Return);
    QVERIFY(topPage<EnterFamilyCodeView>(harness));
}

void TestSignIn::storedSessionSkipsLoginAndPicksRootByMode_data()
{
    // An undefined value marks a row where no mode is stored at all, which differs from storing
    // some value.
    QTest::addColumn<QJsonValue>("storedMode"); // undefined: nothing stored
    // The root the gate must choose for the stored mode.
    QTest::addColumn<Root>("root");
    QTest::newRow("no mode") << QJsonValue(QJsonValue::Undefined) << Root::Standard;
    QTest::newRow("senior") << QJsonValue(QStringLiteral("senior")) << Root::Senior;
    // Both "child" and "teen" lead to the Junior root. Any name not listed, like "admin", falls
    // back to Standard, as when no mode is stored.
    QTest::newRow("child") << QJsonValue(QStringLiteral("child")) << Root::Junior;
    QTest::newRow("teen") << QJsonValue(QStringLiteral("teen")) << Root::Junior;
    QTest::newRow("unknown name") << QJsonValue(QStringLiteral("admin")) << Root::Standard;
}

void TestSignIn::storedSessionSkipsLoginAndPicksRootByMode()
{
    QFETCH(QJsonValue, storedMode);
    QFETCH(Root, root);
    SignInHarness harness;
    QVERIFY(harness.listening);
    // Only rows with a value write the key; the "no mode" row leaves the preference absent.
    if (!storedMode.isUndefined())
        harness.setPreference(FamilyLocalDataSource::currentModeKey, storedMode);
    harness.storeValidSession();
    harness.start();

    // A stored session the server accepts goes from splash straight to signed in, with no login
    // view in between.
    QTRY_COMPARE(harness.gate().view(), View::SignedIn);
    QCOMPARE(harness.gate().root(), root);
    QVERIFY(!harness.views().contains(View::Login));
    QCOMPARE(harness.views().first(), View::Splash);
    QCOMPARE(harness.scope().authCubit().state().session->email, QLatin1String(SignInHarness::kEmail));
    // The stored token was checked with the account fake before the user was let in.
    QVERIFY(operations(harness.account).contains(QStringLiteral("ValidateSessionToken")));
    // The SOS holder waits for a family screen to read it (of the roots, the senior one's SOS button),
    // and starts idle.
    QCOMPARE(harness.scope().has<SosCubit>(), root == Root::Senior);
    // sosCubit() is read after the has<SosCubit>() check, so for non-senior roots this read makes
    // the holder. Either way its state is checked fresh: idle, with a 5-second countdown.
    QCOMPARE(harness.scope().sosCubit().state().status, ZorpSosAlertStatusEnum::idle);
    QCOMPARE(harness.scope().sosCubit().state().countdownSeconds, 5);
}

void TestSignIn::splashAnimationsRunOverTheirIntervals_data()
{
    // Expected values at a given progress of the splash, from 0 to 1. A value of -1 means the
    // value is strictly inside its run.
    QTest::addColumn<qreal>("progress");
    QTest::addColumn<qreal>("scale");
    QTest::addColumn<qreal>("glow");
    QTest::addColumn<qreal>("text");
    QTest::addColumn<qreal>("opacity");
    // From the rows, each run works out as follows. Scale goes 0.8 to 1 and is done by 0.6. Glow
    // starts after 0.2 and ends by 0.85. Text opacity starts after 0.4 and ends by 0.9. Overall
    // opacity stays at 1 through 0.85 and reaches 0 at 1.
    QTest::newRow("start") << 0.0 << 0.8 << 0.0 << 0.0 << 1.0;
    QTest::newRow("glow not begun") << 0.2 << -1.0 << 0.0 << 0.0 << 1.0;
    QTest::newRow("logo grown, text not begun") << 0.4 << -1.0 << -1.0 << 0.0 << 1.0;
    QTest::newRow("scale done") << 0.6 << 1.0 << -1.0 << -1.0 << 1.0;
    QTest::newRow("glow done, fade not begun") << 0.85 << 1.0 << 1.0 << -1.0 << 1.0;
    QTest::newRow("text done") << 0.9 << 1.0 << 1.0 << 1.0 << -1.0;
    QTest::newRow("end") << 1.0 << 1.0 << 1.0 << 1.0 << 0.0;
}

void TestSignIn::splashAnimationsRunOverTheirIntervals()
{
    QFETCH(qreal, progress);
    QFETCH(qreal, scale);
    QFETCH(qreal, glow);
    QFETCH(qreal, text);
    QFETCH(qreal, opacity);
    const ZorpSplashScreen::Frame frame = ZorpSplashScreen::frameAt(progress);
    // -1: somewhere inside its run.
    auto check = [](qreal actual, qreal expected, qreal from, qreal to) {
        if (expected >= 0)
            return qFuzzyCompare(1 + actual, 1 + expected);
        // Inside a run, the value must be above the smaller end and below 1.2 times the larger.
        // Scale must lie in (0.8, 1.2); glow, text and opacity in (0, 1.2).
        return actual > qMin(from, to) && actual < qMax(from, to) * 1.2;
    };
    QVERIFY2(check(frame.scale, scale, 0.8, 1.0), qPrintable(QString::number(frame.scale)));
    QVERIFY2(check(frame.glow, glow, 0, 1), qPrintable(QString::number(frame.glow)));
    QVERIFY2(check(frame.textOpacity, text, 0, 1), qPrintable(QString::number(frame.textOpacity)));
    QVERIFY2(check(frame.opacity, opacity, 1, 0), qPrintable(QString::number(frame.opacity)));
}

void TestSignIn::codeFieldUpperCasesEveryEdit_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("cursorAfter");
    // The formatter gets the whole text and cursor as a paste or edit would leave them. It must
    // upper-case all of it, and keep the cursor's place.
    QTest::newRow("typed") << QStringLiteral("abc12def") << 8 << QStringLiteral("ABC12DEF") << 8;
    QTest::newRow("longer pasted text stays whole")
        << QStringLiteral("abcdefghijklmnop qrs") << 20 << QStringLiteral("ABCDEFGHIJKLMNOP QRS") << 20;
    QTest::newRow("edit in the middle") << QStringLiteral("ABxCD") << 3 << QStringLiteral("ABXCD") << 3;
    // "ß" upper-cases to "SS", so the text grows by one character. The cursor at 6 (before "1")
    // moves to 7, still before "1".
    QTest::newRow("letter that grows") << QStringLiteral("straße1") << 6 << QStringLiteral("STRASSE1") << 7;
}

void TestSignIn::codeFieldUpperCasesEveryEdit()
{
    QFETCH(QString, typed);
    QFETCH(int, cursor);
    QFETCH(QString, shown);
    QFETCH(int, cursorAfter);
    UpperCaseTextFormatter formatter;
    QString text = typed;
    int position = cursor;
    // validate changes text and position in place and must accept every row. Nothing is refused or
    // cut off.
    QCOMPARE(formatter.validate(text, position), QValidator::Acceptable);
    QCOMPARE(text, shown);
    QCOMPARE(position, cursorAfter);
}

void TestSignIn::savedMethodRedirects_data()
{
    // The name saved under LoginPreferenceStorage::kKey, as a test user's earlier choice would
    // have left it.
    QTest::addColumn<QString>("saved"); // empty: nothing saved
    QTest::addColumn<QString>("page"); // the page on top afterwards
    QTest::newRow("email") << QStringLiteral("email") << QStringLiteral("emailLoginView");
    QTest::newRow("code") << QStringLiteral("code") << QStringLiteral("enterFamilyCodeView");
    // A saved "qr" pushes no page; the login screen (object name "authGate") stays on top, as when
    // nothing is saved.
    QTest::newRow("qr") << QStringLiteral("qr") << QStringLiteral("authGate");
    QTest::newRow("nothing saved") << QString() << QStringLiteral("authGate");
}

void TestSignIn::savedMethodRedirects()
{
    QFETCH(QString, saved);
    QFETCH(QString, page);
    SignInHarness harness;
    QVERIFY(harness.listening);
    if (!saved.isEmpty())
        harness.setPreference(LoginPreferenceStorage::kKey, saved);
    harness.start();
    QTRY_COMPARE(harness.gate().view(), View::Login);
    // Pages are matched by object name, so the rows can list them as strings.
    QTRY_COMPARE(harness.navigator().top()->objectName(), page);
    QVERIFY(harness.roundTrip());
    // The round trip above lets any late push happen first. Then depth 1 means nothing was pushed,
    // and 2 means exactly one page over the login screen.
    QCOMPARE(harness.navigator().depth(), page == QStringLiteral("authGate") ? 1 : 2);
    // Only the page type that is on top gets its focus checked: its first field must hold the
    // focus when it opens.
    if (auto *email = topPage<EmailLoginView>(harness))
        QCOMPARE(QApplication::focusWidget(), email->emailField()->lineEdit());
    if (auto *code = topPage<EnterFamilyCodeView>(harness))
        QCOMPARE(QApplication::focusWidget(), code->codeField());
}

void TestSignIn::emptyFieldsTakeFocusAndSendNothing_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("focused");
    QTest::newRow("both empty") << QString() << QString() << QStringLiteral("email");
    // An e-mail of only blanks counts as empty, so the e-mail field takes the focus even though a
    // password was typed.
    QTest::newRow("e-mail of blanks")
        << QStringLiteral("   ") << QStringLiteral("x") << QStringLiteral("email");
    QTest::newRow("password empty") << QStringLiteral("ana@acme.com") << QString()
                                    << QStringLiteral("password");
}

void TestSignIn::emptyFieldsTakeFocusAndSendNothing()
{
    QFETCH(QString, email);
    QFETCH(QString, password);
    QFETCH(QString, focused);
    SignInHarness harness;
    QVERIFY(harness.listening);
    EmailLoginView *page = startOnEmailPage(harness);
    QVERIFY(page);
    // The e-mail page opens with its e-mail field focused.
    QCOMPARE(QApplication::focusWidget(), page->emailField()->lineEdit());
    // Tab goes down the form in reading order.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), page->passwordField()->lineEdit());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // The eye button follows the password field in the tab order.
    QCOMPARE(QApplication::focusWidget(), page->eyeButton());

    page->emailField()->lineEdit()->setFocus();
    // keyClicks sends to the widget it is given, so both fields get their text while focus sits in
    // the e-mail field.
    QTest::keyClicks(page->emailField()->lineEdit(), email);
    QTest::keyClicks(page->passwordField()->lineEdit(), password);
    // The eye button has the focus; Enter there only toggles it, so start from a field.
    page->passwordField()->lineEdit()->setFocus();
    // Start-up requests are dropped from the record, so the check below only sees what this Enter
    // sent.
    harness.account.clearReceived();
    // Key_Enter is used here while other tests use Return. The form must submit on both.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);

    QLineEdit *expected = focused == QStringLiteral("email") ? page->emailField()->lineEdit()
                                                             : page->passwordField()->lineEdit();
    QCOMPARE(QApplication::focusWidget(), expected);
    // Only the e-mail field is highlighted, and only when it is the one that took focus.
    QVERIFY(page->emailField()->isHighlighted() == (focused == QStringLiteral("email")));
    // The round trip makes sure a Login sent by the Enter would already be on record at the fake.
    QVERIFY(harness.roundTrip());
    QVERIFY(!operations(harness.account).contains(QStringLiteral("Login")));
    QVERIFY(!page->errorBox()->isVisible());
    // The sign-in holder never left the signed-out state, so no attempt started.
    QCOMPARE(harness.scope().authCubit().state().kind, AuthState::Kind::Unauthenticated);
}

void TestSignIn::failedSignInShowsServerTextAsPlainText_data()
{
    // An empty body leaves the fake to answer the wrong password itself. Otherwise the Login
    // answer is scripted.
    QTest::addColumn<QByteArray>("scripted"); // empty: the fake's own answer to a wrong password
    QTest::addColumn<QString>("shown");
    QTest::newRow("wrong password") << QByteArray() << QStringLiteral("E-mail ou senha incorretos.");
    // The message carries markup. The label must show it as literal text, not render it.
    QTest::newRow("server's own words") << errorsAnswer(QStringLiteral("Conta <b>suspensa</b> até 10/01"))
                                        << QStringLiteral("Conta <b>suspensa</b> até 10/01");
}

void TestSignIn::failedSignInShowsServerTextAsPlainText()
{
    QFETCH(QByteArray, scripted);
    QFETCH(QString, shown);
    SignInHarness harness;
    QVERIFY(harness.listening);
    if (!scripted.isEmpty())
        harness.account.script(QStringLiteral("Login"), {200, scripted, 100});
    // The saved method opens the e-mail page by itself.
    harness.setPreference(LoginPreferenceStorage::kKey, QStringLiteral("email"));
    harness.start();
    QTRY_VERIFY(topPage<EmailLoginView>(harness));
    EmailLoginView *page = topPage<EmailLoginView>(harness);

    // The blanks around the address stay in the field (checked below) but are trimmed from what is
    // sent.
    QTest::keyClicks(page->emailField()->lineEdit(), QStringLiteral("  ana@acme.com "));
    QTest::keyClicks(page->passwordField()->lineEdit(), QStringLiteral("errada"));
    QTest::keyClick(page->passwordField()->lineEdit(), Qt::Key_Return);
    // Signing in: the button is busy and the gate below shows its spinner.
    QVERIFY(page->signInButton()->isBusy());
    QVERIFY(!page->signInButton()->isEnabled());
    // Under the e-mail page, the gate shows its loading view while the attempt runs.
    QCOMPARE(harness.gate().view(), View::Loading);

    QTRY_VERIFY(page->errorBox()->isVisible());
    // The error label shows the server's message text, or the fake's own message for a wrong
    // password.
    QCOMPARE(page->errorLabel()->text(), shown);
    QCOMPARE(page->errorLabel()->textFormat(), Qt::PlainText);
    // After the failure, the button is usable again and shows its normal label.
    QVERIFY(page->signInButton()->isEnabled());
    QCOMPARE(page->signInButton()->text(), QStringLiteral("Entrar no Vesk"));
    QCOMPARE(harness.gate().view(), View::Login);
    // The new login screen under the page does not open a second e-mail page over the typed one.
    QVERIFY(harness.roundTrip());
    // Going back to the login view does not push the saved method's page again. Depth stays 2 and
    // the top is the same page object, so the typed text is kept.
    QCOMPARE(harness.navigator().depth(), 2);
    QCOMPARE(harness.navigator().top(), page);
    QCOMPARE(page->emailField()->lineEdit()->text(), QStringLiteral("  ana@acme.com "));
    QCOMPARE(page->passwordField()->lineEdit()->text(), QStringLiteral("errada"));
    // The e-mail went out trimmed.
    const auto requests = harness.account.received();
    QCOMPARE(requests.last().variables.value(QStringLiteral("email")).toString(),
             QStringLiteral("ana@acme.com"));
}

void TestSignIn::correctPasswordReachesSignedInRootAndIsRemembered()
{
    SignInHarness harness;
    QVERIFY(harness.listening);
    EmailLoginView *page = startOnEmailPage(harness);
    QVERIFY(page);

    // The eye shows and hides the password.
    QLineEdit *password = page->passwordField()->lineEdit();
    // The password starts hidden, and the eye's tooltip names the action a click will do.
    QCOMPARE(password->echoMode(), QLineEdit::Password);
    QCOMPARE(page->eyeButton()->toolTip(), QStringLiteral("Mostrar senha"));
    QTest::mouseClick(page->eyeButton(), Qt::LeftButton);
    // One click switches to plain text and swaps the tooltip.
    QCOMPARE(password->echoMode(), QLineEdit::Normal);
    QCOMPARE(page->eyeButton()->toolTip(), QStringLiteral("Ocultar senha"));

    QTest::keyClicks(page->emailField()->lineEdit(), QLatin1String(SignInHarness::kEmail));
    QTest::keyClicks(password, QLatin1String(SignInHarness::kPassword));
    QTest::mouseClick(page->signInButton(), Qt::LeftButton);

    QTRY_COMPARE(harness.gate().view(), View::SignedIn);
    QCOMPARE(harness.gate().root(), Root::Standard);
    // Once signed in, the e-mail page is taken off the navigator, leaving depth 1.
    QTRY_COMPARE(harness.navigator().depth(), 1);
    QVERIFY(harness.scope().has<FamilyCubit>());
    // A successful e-mail sign-in saves "email" as the method, which the login screen reads after
    // the sign-out below.
    QCOMPARE(LoginPreferenceStorage(harness.scope().preferences()).read(), LoginPreferenceStorage::kEmail);

    // After a sign-out the login screen opens the e-mail page by itself.
    bool signedOut = false;
    // An immediately called coroutine lambda. It runs until its first suspension; the rest goes on
    // in the event loop that QTRY_VERIFY spins. signedOut is captured by reference and is only
    // written once logout's result is in.
    [&]() -> QCoro::Task<void> { signedOut = (co_await harness.scope().authCubit().logout()).ok(); }();
    QTRY_VERIFY(signedOut);
    QTRY_COMPARE(harness.gate().view(), View::Login);
    // The saved "email" method makes the new login screen push the e-mail page again.
    QTRY_VERIFY(topPage<EmailLoginView>(harness));
}

void TestSignIn::pairingCodeSignsInAndSavesCode_data()
{
    // A key of 0 means clicking the Entrar button. Otherwise the key and its modifiers are sent to
    // the code field.
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Entrar") << 0 << 0;
    QTest::newRow("Return in the field") << int(Qt::Key_Return) << 0;
    // A keypad Enter carries KeypadModifier and must submit like Return.
    QTest::newRow("keypad Enter in the field") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
}

void TestSignIn::pairingCodeSignsInAndSavesCode()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    SignInHarness harness;
    QVERIFY(harness.listening);
    // The fake accepts this code and signs in as the user id given with it.
    harness.account.addPairingCode(QStringLiteral("ABC12DEF"), QStringLiteral("u-vovo"));
    harness.start();
    QTRY_COMPARE(harness.gate().view(), View::Login);
    QTest::mouseClick(loginView(harness)->codeTile(), Qt::LeftButton);
    EnterFamilyCodeView *page = topPage<EnterFamilyCodeView>(harness);
    QVERIFY(page);

    QTest::keyClicks(page->codeField(), QStringLiteral(" abc12def"));
    // The formatter upper-cases as each character is typed. The leading blank stays in the field
    // but is trimmed before sending (checked at the redeem below).
    QCOMPARE(page->codeField()->text(), QStringLiteral(" ABC12DEF"));
    if (key)
        QTest::keyClick(page->codeField(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    else
        QTest::mouseClick(page->enterButton(), Qt::LeftButton);
    // Busy right after submitting, before the fake answers.
    QVERIFY(page->enterButton()->isBusy());
    // A second Enter while the code is on its way sends nothing more.
    QTest::keyClick(page->codeField(), Qt::Key_Return);
    QTRY_COMPARE(harness.gate().view(), View::SignedIn);
    QTRY_COMPARE(harness.navigator().depth(), 1);
    // The start-up's requests are on record too: the redeem is looked up by its name.
    const QList<fakes::FakeAccountServer::Request> received = harness.account.received();
    // Other operations are on record from start-up, so the redeem is found by name rather than by
    // position.
    const auto redeem = std::find_if(received.cbegin(), received.cend(), [](const auto &request) {
        return request.operation == QLatin1String("RedeemPairingCode");
    });
    QVERIFY(redeem != received.cend());
    QCOMPARE(operations(harness.account).count(QStringLiteral("RedeemPairingCode")), 1);
    QCOMPARE(redeem->variables.value(QStringLiteral("code")).toString(), QStringLiteral("ABC12DEF"));
    QCOMPARE(LoginPreferenceStorage(harness.scope().preferences()).read(), LoginPreferenceStorage::kCode);
    // The session's id is the user id the code was registered for.
    QCOMPARE(harness.scope().authCubit().state().session->id, QStringLiteral("u-vovo"));
}

void TestSignIn::wrongPairingCodeShowsMessageAndFreesButton()
{
    SignInHarness harness;
    EnterFamilyCodeView *page = startOnCodePage(harness);
    QVERIFY(page);

    // An empty code (blanks only) redeems nothing (the start-up's own requests may still land here).
    harness.account.clearReceived();
    QTest::keyClicks(page->codeField(), QStringLiteral("   "));
    QTest::mouseClick(page->enterButton(), Qt::LeftButton);
    // A blanks-only code never makes the button busy.
    QVERIFY(!page->enterButton()->isBusy());
    QVERIFY(harness.roundTrip());
    QVERIFY(!operations(harness.account).contains(QStringLiteral("RedeemPairingCode")));

    // The blanks are removed first, so the next code is not prefixed by them.
    page->codeField()->clear();
    QTest::keyClicks(page->codeField(), QStringLiteral("zzzz9999"));
    QTest::mouseClick(page->enterButton(), Qt::LeftButton);
    // The fake knows no code like this one and answers with its own message, which the label
    // shows.
    QTRY_VERIFY(page->errorLabel()->isVisible());
    // The server's own words.
    QCOMPARE(page->errorLabel()->text(), QStringLiteral("Código de pareamento não encontrado."));
    QVERIFY(page->enterButton()->isEnabled());
    QCOMPARE(harness.navigator().top(), page);
    // The failed code keeps the user on the code page, over the login screen.
    QCOMPARE(harness.navigator().depth(), 2);
}

void TestSignIn::pairingCodeHintShowsUntilTheFirstCharacter()
{
    SignInHarness harness;
    EnterFamilyCodeView *page = startOnCodePage(harness);
    QVERIFY(page);
    QLineEdit *field = page->codeField();
    // The page opens with the field focused, as the user meets it: the hint shows there all the same,
    // as large as where the field has no focus.
    QTRY_COMPARE(QApplication::focusWidget(), field);
    // More than 200 pixels in the hint's shade means the hint is drawn.
    const int focusedHint = hintPixels(field);
    QVERIFY2(focusedHint > 200, qPrintable(QString::number(focusedHint)));
    expectThemed(&harness.window());
    saveScreenshot(harness.window(), QStringLiteral("signin_pairing_code_hint"));
    // Moving focus to the button lets the hint be measured on the unfocused field.
    page->enterButton()->setFocus();
    QTRY_VERIFY(!field->hasFocus());
    const int unfocusedHint = hintPixels(field);
    // The two counts must differ by less than a tenth of the unfocused count. For example, with
    // 400 unfocused, the focused count must lie strictly between 360 and 440.
    QVERIFY2(qAbs(focusedHint - unfocusedHint) * 10 < unfocusedHint,
             qPrintable(QStringLiteral("%1 / %2").arg(focusedHint).arg(unfocusedHint)));

    // The first character takes it away; an emptied field shows it again.
    field->setFocus();
    QTest::keyClick(field, Qt::Key_K);
    QCOMPARE(field->text(), QStringLiteral("K"));
    // Only the letter's smoothed edge may pass through the hint's shade.
    QVERIFY2(hintPixels(field) * 10 < focusedHint, qPrintable(QString::number(hintPixels(field))));
    // Backspace empties the field while it keeps focus, and the hint must come back at full size.
    QTest::keyClick(field, Qt::Key_Backspace);
    QVERIFY(field->hasFocus());
    QVERIFY(hintPixels(field) > 200);
}

void TestSignIn::registrationLinkOpensTheBrowser()
{
    SignInHarness harness;
    QVERIFY(harness.listening);
    harness.start();
    QTRY_COMPARE(harness.gate().view(), View::Login);
    // The register URL hangs off the chat server's base URL. The trailing slash is stripped first,
    // so "/#register" does not double it.
    const QUrl expected(harness.chat.baseUrl().toString(QUrl::StripTrailingSlash)
                        + QStringLiteral("/#register"));

    RegistrationLink *onLogin = loginView(harness)->registrationLink();
    // On the login screen, the link text names the chat server's host. The pointing-hand cursor
    // marks it as clickable.
    QCOMPARE(onLogin->link()->text(), QStringLiteral("Criar conta em 127.0.0.1"));
    QVERIFY(onLogin->link()->cursor().shape() == Qt::PointingHandCursor);
    // The click opens the URL through QDesktopServices, which calls the probe instead of a
    // browser.
    QTest::mouseClick(onLogin->link(), Qt::LeftButton);
    EmailLoginView *page = openEmailPage(harness);
    QVERIFY(page);
    QCOMPARE(page->registrationLink()->link()->text(), QStringLiteral("Criar conta em 1 minuto"));
    QTest::mouseClick(page->registrationLink()->link(), Qt::LeftButton);
    // Both links, on the login screen and on the e-mail page, opened the same URL, once each, in
    // that order.
    QCOMPARE(_browser.opened, (QList<QUrl> {expected, expected}));
    QCOMPARE(page->footer()->versionBadge()->text(), QStringLiteral("v") + BuildSettings::version());
}

void TestSignIn::scopeMakesEachHolderOnFirstRead()
{
    SignInHarness harness;
    QVERIFY(harness.listening);
    // The scope is built here by hand, with in-memory preferences and a family store. The harness
    // is only used for the fakes' URLs and the shared protector, so nothing has been read from
    // this scope yet.
    auto preferences = PreferencesStore::inMemory();
    FamilyLocalDataSource familyStore(*preferences);
    FamilyRepositoryImpl familyRepository(familyStore);
    AppScope scope(
        *preferences, familyRepository,
        AppServices {harness.account.baseUrl(), harness.chat.baseUrl(), SignInHarness::protector()});
    // Nothing is made on construction.
    QVERIFY(!scope.has<ChatCubit>() && !scope.has<CallCubit>() && !scope.has<ZorpServerClient>());

    // Reading the chat holder makes what it is built on first, and nothing it is not.
    ChatCubit &chat = scope.chatCubit();
    QVERIFY(scope.has<AuthRepositoryImpl>() && scope.has<CallCubit>() && scope.has<ZorpServerClient>()
            && scope.has<AudioTranscriptionService>());
    // Holders the chat one does not depend on stay unmade.
    QVERIFY(!scope.has<AuthCubit>() && !scope.has<FamilyCubit>() && !scope.has<SosCubit>());
    // A second read gives the same object, not a new one.
    QCOMPARE(&scope.chatCubit(), &chat);
    // The chat holder uses the scope's own server client, not a copy of its own.
    QCOMPARE(&chat.serverClient(), &scope.serverClient());
}

void TestSignIn::signInAndOutDriveTheChatController()
{
    SignInHarness harness;
    QVERIFY(harness.listening);
    harness.storeValidSession();
    harness.start();
    QTRY_COMPARE(harness.gate().view(), View::SignedIn);
    // Signed in: the workspaces are built and the chat server sees the user once.
    ChatCubit &chat = harness.scope().chatCubit();
    // The chat fake sees exactly one open connection once signed in.
    QTRY_COMPARE(harness.chat.openConnectionCount(), 1);
    QCOMPARE(chat.state().workspaces.size(), 1); // the stored account has no company
    QTRY_VERIFY(chat.serverClient().isConnected());

    // A new session of the same kind (a changed photo) hands nothing over again.
    QVERIFY(fakes::waitTask(harness.scope().authCubit().checkProfileComplete()).has_value());
    // What the hand-over would have written went out before this probe.
    QVERIFY(testsupport::flushThrough(chat.serverClient(), harness.chat, QStringLiteral("probe")));
    // Still one handshake: the new session did not reconnect.
    QCOMPARE(harness.chat.handshakeUrls().size(), 1);

    // Signing out resets the chat state and closes the connection.
    harness.scope().authCubit().logout();
    QTRY_COMPARE(harness.gate().view(), View::Login);
    QVERIFY(chat.state().workspaces.isEmpty());
    // Polled, because the fake only sees the socket close after events run.
    QTRY_COMPARE(harness.chat.openConnectionCount(), 0);
}

void TestSignIn::serverErrorSignsTheUserOut()
{
    SignInHarness harness;
    QVERIFY(harness.listening);
    // The chat server does not take the token the account server accepts.
    QObject::disconnect(&harness.account, &fakes::FakeAccountServer::tokenIssued, nullptr, nullptr);
    harness.storeValidSession();
    harness.start();
    QTRY_COMPARE(harness.gate().view(), View::Login);
    // The gate reached the signed-in view before the chat error sent it back to login.
    QVERIFY(harness.views().contains(View::SignedIn));
    QCOMPARE(harness.scope().authCubit().state().kind, AuthState::Kind::Unauthenticated);
    // The chat client logs the server's refusal in exactly these words.
    QVERIFY(logged.contains(QStringLiteral(">>> [ZorpServerClient] Server error: invalid token")));
    const SecureSessionStorage storage(SecureSessionStorage::defaultFilePath(), SignInHarness::protector());
    // Reading the session file with the shared protector gives a value that tests false: the
    // stored token was removed on sign-out.
    QVERIFY(!QCoro::waitFor(storage.read(SecureSessionStorage::kAuthToken)));
}

void TestSignIn::refusedSessionSaysWhy_data()
{
    // "forgotten" writes a token the account fake does not know. "chat refuses" stores a valid one
    // that the chat fake never learns. Nothing written means no stored session.
    QTest::addColumn<QString>("stored"); // "forgotten", "chat refuses" or nothing
    QTest::addColumn<QString>("saved"); // the saved sign-in method; empty: none
    QTest::addColumn<bool>("told");
    // told: whether the page on top must show the expired-session sentence.
    QTest::newRow("account server forgot the token") << QStringLiteral("forgotten") << QString() << true;
    QTest::newRow("forgotten, e-mail page") << QStringLiteral("forgotten") << QStringLiteral("email") << true;
    QTest::newRow("forgotten, code page") << QStringLiteral("forgotten") << QStringLiteral("code") << true;
    QTest::newRow("chat server refuses the token") << QStringLiteral("chat refuses") << QString() << true;
    QTest::newRow("chat refuses, e-mail page")
        << QStringLiteral("chat refuses") << QStringLiteral("email") << true;
    // Without a stored session, the sign-out is not caused by a refusal, so no reason shows even
    // on the e-mail page.
    QTest::newRow("nothing stored") << QString() << QStringLiteral("email") << false;
}

// Signed out because the service no longer takes the stored session: the sign-in page says so.
void TestSignIn::refusedSessionSaysWhy()
{
    QFETCH(QString, stored);
    QFETCH(QString, saved);
    QFETCH(bool, told);
    // The exact label text saysWhy looks for.
    const QString why = QStringLiteral("Sua sessão expirou. Entre novamente.");
    SignInHarness harness;
    QVERIFY(harness.listening);
    if (!saved.isEmpty())
        harness.setPreference(LoginPreferenceStorage::kKey, saved);
    if (stored == QLatin1String("forgotten")) {
        harness.storeForgottenSession();
    } else if (stored == QLatin1String("chat refuses")) {
        // As in serverErrorSignsTheUserOut, cutting tokenIssued makes the chat server refuse a
        // token the account server takes.
        QObject::disconnect(&harness.account, &fakes::FakeAccountServer::tokenIssued, nullptr, nullptr);
        harness.storeValidSession();
    }
    harness.start();
    QTRY_COMPARE(harness.gate().view(), View::Login);
    // A saved method pushes its page over the login screen, giving depth 2. Without one, depth is
    // 1.
    QTRY_COMPARE(harness.navigator().depth(), saved.isEmpty() ? 1 : 2);
    // Lets anything already queued run, so a label shown late is counted.
    QVERIFY(harness.roundTrip());
    // True when any visible label anywhere under the top page reads exactly why.
    const auto saysWhy = [&harness, &why] {
        const QList<QLabel *> labels = harness.navigator().top()->findChildren<QLabel *>();
        return std::any_of(labels.cbegin(), labels.cend(), [&why](const QLabel *label) {
            return label->isVisible() && label->text() == why;
        });
    };
    QCOMPARE(saysWhy(), told);
    // Nothing the signed-in screen asked stays over the page.
    QTRY_VERIFY(!tulvane::TulvaneOverlay::of(&harness.window()).topLayer());
    if (!told)
        return;
    // The data tag names the screenshot. Every run of characters outside a–z becomes one
    // underscore, so "forgotten, e-mail page" gives "signin_session_ended_forgotten_e_mail_page".
    QString shot = QStringLiteral("signin_session_ended_") + QString::fromLatin1(QTest::currentDataTag());
    shot.replace(QRegularExpression(QStringLiteral("[^a-z]+")), QStringLiteral("_"));
    QVERIFY(!testsupport::ScreenArtifacts::saveScreenshot(&harness.window(), shot).isEmpty());
    // Signing in again: the reason goes with the attempt.
    if (saved == QLatin1String("email")) {
        auto *page = topPage<EmailLoginView>(harness);
        QVERIFY(page);
        page->emailField()->lineEdit()->setText(QLatin1String(SignInHarness::kEmail));
        page->passwordField()->lineEdit()->setText(QStringLiteral("errada"));
        QTest::keyClick(page->passwordField()->lineEdit(), Qt::Key_Return);
        QTRY_COMPARE(harness.scope().authCubit().state().kind, AuthState::Kind::Failure);
        QVERIFY(!saysWhy());
    }
}

void TestSignIn::lifecycle_data()
{
    // How the window is left, and whether coming back must count as a return from the background.
    QTest::addColumn<QString>("leave");
    QTest::addColumn<bool>("resumed");
    QTest::newRow("minimised") << QStringLiteral("minimise") << true;
    QTest::newRow("hidden") << QStringLiteral("hide") << true;
    QTest::newRow("only inactive") << QStringLiteral("other window") << false;
}

void TestSignIn::lifecycle()
{
    QFETCH(QString, leave);
    QFETCH(bool, resumed);
    SignInHarness harness;
    QVERIFY(harness.listening);
    // Before the splash ends, as the gate handles it the same way.
    harness.start(60000);
    QWidget &window = harness.window();
    // The window must be active first, so the leave below starts from ApplicationActive.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    const QString resumedLine = QStringLiteral(
        ">>> [ZorpAuthGate] resumed from background — forcing update check and WS reconnect");

    QWidget other;
    other.resize(200, 100);
    if (leave == QStringLiteral("minimise")) {
        window.showMinimized();
    } else if (leave == QStringLiteral("hide")) {
        // The desktop gives the focus to another window meanwhile.
        window.hide();
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
    } else {
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
    }
    // Only another window taking focus yields ApplicationInactive; minimising and hiding both log
    // ApplicationHidden.
    const QString left = leave == QStringLiteral("other window") ? QStringLiteral("ApplicationInactive")
                                                                 : QStringLiteral("ApplicationHidden");
    // The newest lifecycle line must end with this state and wasBackgrounded=false. The whole log
    // is printed on failure.
    QVERIFY2(logged.filter(QStringLiteral(">>> [ZorpAuthGate] lifecycle: "))
                 .last()
                 .endsWith(QStringLiteral(" -> %1 (wasBackgrounded=false)").arg(left)),
             qPrintable(logged.join(QLatin1Char('\n'))));
    // The gate marks itself backgrounded only on the hidden state, not on mere inactivity.
    QCOMPARE(harness.gate().wasBackgrounded(), resumed);
    window.showNormal();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // The resumed line is logged once after a real background stay, and never after only losing
    // focus.
    QTRY_COMPARE(logged.count(resumedLine), resumed ? 1 : 0);
    // The flag is cleared on return.
    QVERIFY(!harness.gate().wasBackgrounded());
    const QStringList gateLines = logged.filter(QStringLiteral(">>> [ZorpAuthGate] "));
    // The last gate line is either the Active transition or the resumed line. Both forms are
    // accepted, since the check does not fix their order.
    QVERIFY(gateLines.last().endsWith(QStringLiteral("-> ApplicationActive (wasBackgrounded=%1)")
                                          .arg(resumed ? QStringLiteral("true") : QStringLiteral("false")))
            || gateLines.last() == resumedLine);
    // The return to the foreground forces an update check; the first one ran after the first frame.
    QCOMPARE(logged.filter(QStringLiteral("checkAndPrompt called (force=true")).size(), resumed ? 1 : 0);
    QCOMPARE(logged.filter(QStringLiteral("checkAndPrompt called (force=false")).size(), 1);
    QCOMPARE(harness.gate().view(), View::Splash);
}

// Taken apart with the personal e-mail question over the signed-in screen: the question, going with the
// screen, hands the focus back to where it came from. The gate, going too, must not take it: Qt would
// keep the freed gate as its focus widget.
void TestSignIn::gateTakesNoFocusWhileTakenApart()
{
    SignInHarness harness;
    QVERIFY(harness.listening);
    EmailLoginView *page = startOnEmailPage(harness);
    QVERIFY(page);
    QTest::keyClicks(page->emailField()->lineEdit(), QLatin1String(SignInHarness::kEmail));
    QTest::keyClicks(page->passwordField()->lineEdit(), QLatin1String(SignInHarness::kPassword));
    QTest::keyClick(page->passwordField()->lineEdit(), Qt::Key_Return);
    QTRY_COMPARE(harness.gate().view(), View::SignedIn);
    QWidget &window = harness.window();
    // Polled until the personal e-mail question exists and is visible over the signed-in screen.
    QTRY_VERIFY(window.findChild<PersonalEmailOnboardingModal *>()
                && window.findChild<PersonalEmailOnboardingModal *>()->isVisible());
    QVERIFY(QTest::qWaitForWindowActive(&window));

    // Only the gate's address is kept, since stop() frees the gate. It is compared as an address
    // and never dereferenced.
    const void *gate = &harness.gate();
    QList<const void *> focused;
    // Records every widget that gets focus while the harness is taken apart.
    const QMetaObject::Connection watch
        = connect(qApp, &QApplication::focusChanged, this, [&](QWidget *, QWidget *now) { focused << now; });
    harness.stop();
    // Disconnected right after stop, so later focus changes are not recorded against locals that
    // go out of scope.
    disconnect(watch);
    QVERIFY(!focused.contains(gate));
    // Neither the window nor the application may still name the freed gate as its focus widget.
    QVERIFY(static_cast<const void *>(window.focusWidget()) != gate);
    QVERIFY(static_cast<const void *>(QApplication::focusWidget()) != gate);
}

void TestSignIn::screenshots()
{
    SignInHarness harness;
    QVERIFY(harness.listening);
    // A pairing code the fake accepts, though this test only types part of it.
    harness.account.addPairingCode(QStringLiteral("K7Q2M9XA"), QStringLiteral("u-vovo"));
    // A 60-second splash whose clock is set by hand below.
    harness.start(60000);
    auto *splash = qobject_cast<ZorpSplashScreen *>(harness.gate().currentScreen());
    QVERIFY(splash);
    // Held where the logo and the name are fully in.
    splash->controller()->pause();
    // 60000 × 85 / 100 = 51000 ms, 85% of the splash duration, with the clock paused there for the
    // shot.
    splash->controller()->setCurrentTime(60000 * 85 / 100);
    expectThemed(&harness.window());
    saveScreenshot(harness.window(), QStringLiteral("signin_splash"));

    splash->controller()->resume();
    // Jumping to the full duration ends the splash, so the gate moves on to login.
    splash->controller()->setCurrentTime(60000);
    QTRY_COMPARE(harness.gate().view(), View::Login);
    // A short wait before checking and capturing the screen.
    QTest::qWait(20);
    expectThemed(&harness.window());
    saveScreenshot(harness.window(), QStringLiteral("signin_login"));

    EmailLoginView *email = openEmailPage(harness);
    QVERIFY(email);
    QTest::keyClicks(email->emailField()->lineEdit(), QStringLiteral("ana@acme.com"));
    QTest::keyClicks(email->passwordField()->lineEdit(), QStringLiteral("errada"));
    // A wrong password, so the page is captured with its error box showing.
    QTest::keyClick(email->passwordField()->lineEdit(), Qt::Key_Return);
    QTRY_VERIFY(email->errorBox()->isVisible());
    email->emailField()->lineEdit()->setFocus();
    // Waits the field's focus animation plus a 40 ms margin, so the capture shows it finished.
    QTest::qWait(LoginTextField::kFocusAnimationMs + 40);
    expectThemed(&harness.window());
    saveScreenshot(harness.window(), QStringLiteral("signin_email"));

    QTest::mouseClick(email->backButton(), Qt::LeftButton);
    // Back pops the e-mail page, leaving the login screen alone.
    QTRY_COMPARE(harness.navigator().depth(), 1);
    QTest::mouseClick(loginView(harness)->codeTile(), Qt::LeftButton);
    EnterFamilyCodeView *code = topPage<EnterFamilyCodeView>(harness);
    QVERIFY(code);
    // Lowercase input shown upper-cased by the field's formatter in the capture.
    QTest::keyClicks(code->codeField(), QStringLiteral("k7q2m9"));
    QTest::qWait(20);
    expectThemed(&harness.window());
    saveScreenshot(harness.window(), QStringLiteral("signin_pairing_code"));
}

// QTEST_MAIN creates the application object and runs every private slot in turn. The moc include
// provides the meta-object code for both Q_OBJECT classes in this file.
QTEST_MAIN(TestSignIn)
#include "tst_signin.moc"
