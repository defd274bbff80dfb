// Guards the personal e-mail question: asked of the wrong users (or again after an answer), an address
// accepted at the company's own domain, or an answer stored in another form than typed and shown.
#include "app_scope.h"
#include "core/preferences_store.h"
#include "core/services/in_memory_data_protector.h"
#include "fakes/fake_account_server.h"
#include "features/auth/presentation/auth_cubit.h"
#include "features/auth/presentation/views/personal_email_onboarding_modal.h"
#include "features/family/data/family_local_data_source.h"
#include "features/family/data/family_repository_impl.h"
#include "support/screen_artifacts.h"
#include "support/screen_checks.h"
#include "tulvane/tulvane_busy_button.h"
#include "tulvane/tulvane_modal_layer.h"
#include "tulvane/tulvane_overlay.h"
#include "tulvane/tulvane_snackbar_host.h"
#include "tulvane/tulvane_text_field.h"
#include "tulvane/tulvane_theme.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace vesk;

class TestPersonalEmail : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void whoIsAsked_data();
    void whoIsAsked();
    void validation_data();
    void validation();
    void submitStoresTrimmedLowerCase();
    void skipStoresTheLoginAddress();
    void barrierCloseAsksAgain();

private:
    void signIn(const QString &email);
    tulvane::TulvaneModalLayer *topLayer() const;
    PersonalEmailOnboardingModal *modal() const;

    fakes::FakeAccountServer _account;
    std::unique_ptr<PreferencesStore> _preferences;
    std::unique_ptr<FamilyLocalDataSource> _familyStore;
    std::unique_ptr<FamilyRepositoryImpl> _family;
    std::unique_ptr<AppScope> _scope;
    std::unique_ptr<QWidget> _window;
    QTemporaryDir _home;
};

void TestPersonalEmail::initTestCase()
{
    // HOME points at the temporary directory before the theme is installed or any scope is built,
    // so anything the app resolves under the home directory lands there and goes with the run.
    qputenv("HOME", _home.path().toUtf8());
    tulvane::TulvaneTheme::install();
    // The server must be listening before init() asks it for its base URL. It serves every test
    // and every data row of the run.
    QVERIFY(_account.listen());
    // Four users are added, with ids u-1 to u-4 in this order: an address at a company domain, a
    // public-mail address, a login with no @, and a company address with mixed capitals. All of
    // them share the password that signIn() sends.
    int serial = 0;
    for (const char *email : {"ana@acme.com.br", "bia@gmail.com", "semarroba", "Caio@ACME.com"}) {
        fakes::FakeAccountServer::User user;
        user.id = QStringLiteral("u-%1").arg(++serial);
        user.email = QString::fromLatin1(email);
        user.password = QStringLiteral("segredo");
        user.name = QStringLiteral("Pessoa %1").arg(serial);
        _account.addUser(user);
    }
}

// Everything the question reads or writes is rebuilt here, so each test starts signed out with no
// answer stored.
void TestPersonalEmail::init()
{
    _preferences = PreferencesStore::inMemory();
    _familyStore = std::make_unique<FamilyLocalDataSource>(*_preferences);
    _family = std::make_unique<FamilyRepositoryImpl>(*_familyStore);
    // Both addresses of the services point at the one fake server. The data protector is kept in
    // memory.
    AppServices services {_account.baseUrl(), _account.baseUrl(), std::make_shared<InMemoryDataProtector>()};
    _scope = std::make_unique<AppScope>(*_preferences, *_family, services);
    _window = std::make_unique<QWidget>();
    // A shown, exposed 1280x720 window hosts the overlay that the modal opens on, so focus, layout
    // and screenshots see a real widget.
    _window->resize(1280, 720);
    _window->show();
    QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
}

void TestPersonalEmail::cleanup()
{
    // The window is destroyed before the scope. The preferences and family objects stay until the
    // next init() replaces them.
    _window.reset();
    _scope.reset();
}

// Logs in with the shared password. It first waits for the fresh cubit to report Unauthenticated,
// because login() is only sent from there. It then polls, running the event loop, until the fake
// server's reply makes the state Authenticated.
void TestPersonalEmail::signIn(const QString &email)
{
    AuthCubit &auth = _scope->authCubit();
    QTRY_VERIFY(auth.state().kind == AuthState::Kind::Unauthenticated);
    auth.login(email, QStringLiteral("segredo"));
    QTRY_VERIFY(auth.state().kind == AuthState::Kind::Authenticated);
}

// Returns the topmost layer of the overlay attached to the window, which tests treat as null when
// nothing is open.
tulvane::TulvaneModalLayer *TestPersonalEmail::topLayer() const
{
    return tulvane::TulvaneOverlay::of(_window.get()).topLayer();
}

// Returns null both when no layer is open and when the top layer holds something other than this
// modal. Tests use this to check whether the question is shown.
PersonalEmailOnboardingModal *TestPersonalEmail::modal() const
{
    return topLayer() ? qobject_cast<PersonalEmailOnboardingModal *>(topLayer()->content()) : nullptr;
}

// Columns are the login address, the value expected under the user's key after the check, and
// whether the modal appears.
void TestPersonalEmail::whoIsAsked_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("asked");
    // A login at a company domain with nothing stored is asked. Showing the question writes
    // nothing under the key.
    QTest::newRow("company address") << "ana@acme.com.br"
                                     << "" << true;
    // A public-mail login is not asked. checkAndShow itself stores the login address as the
    // answer, since this row presets nothing.
    QTest::newRow("public mail") << "bia@gmail.com"
                                 << "bia@gmail.com" << false;
    // A login without @ is not asked either, and it is stored exactly as typed.
    QTest::newRow("no @") << "semarroba"
                          << "semarroba" << false;
    // Same login as the first row, but with an answer already stored: not asked, and the stored
    // value stays as it was.
    QTest::newRow("already answered") << "ana@acme.com.br"
                                      << "ana@gmail.com" << false;
}

void TestPersonalEmail::whoIsAsked()
{
    QFETCH(QString, email);
    QFETCH(QString, stored);
    QFETCH(bool, asked);
    signIn(email);
    // The key is built from the session's user id, so each user keeps a separate answer.
    const QString key = PersonalEmailOnboardingModal::preferenceKey(_scope->authCubit().state().session->id);
    // Only this row writes an answer before the check. The other rows show what checkAndShow
    // decides by itself.
    if (QTest::currentDataTag() == QLatin1String("already answered"))
        _preferences->setValue(key, stored);
    PersonalEmailOnboardingModal::checkAndShow(*_scope, _window.get());
    QCOMPARE(modal() != nullptr, asked);
    QCOMPARE(_preferences->stringValue(key), stored);
    if (asked) {
        // When asked, keyboard focus starts in the field's line edit, so the user can type at
        // once.
        QCOMPARE(QApplication::focusWidget(), modal()->field()->lineEdit());
        testsupport::ScreenChecks::verifyTextsFit(modal());
        QVERIFY(!testsupport::ScreenArtifacts::saveScreenshot(_window.get(),
                                                              QStringLiteral("personal_email_dialog"))
                     .isEmpty());
        // Focus elsewhere: the label rests inside the empty field, in the field's own size, still whole.
        modal()->continueButton()->setFocus();
        // With the field empty and focus gone, the label must sit inside the field rather than
        // float above it.
        QVERIFY(!modal()->field()->isLabelFloating());
        testsupport::ScreenChecks::verifyTextsFit(modal());
        QVERIFY(!testsupport::ScreenArtifacts::saveScreenshot(_window.get(),
                                                              QStringLiteral("personal_email_resting"))
                     .isEmpty());
    }
}

// The second argument to validationError is the login address, so the company domain is taken from
// it. An empty result means the address is accepted.
void TestPersonalEmail::validation_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("error");
    const QString company = QStringLiteral("O e-mail pessoal não pode usar o domínio da empresa "
                                           "(@acme.com.br). Use Gmail, iCloud, Outlook, etc.");
    // Nothing typed gets its own message, not the generic invalid one.
    QTest::newRow("empty") << ""
                           << "Por favor, informe seu e-mail pessoal.";
    QTest::newRow("no domain") << "ana@"
                               << "Informe um endereço de e-mail válido.";
    // A last label of six letters is rejected as invalid.
    QTest::newRow("long last label") << "ana@mail.online"
                                     << "Informe um endereço de e-mail válido.";
    // A non-ASCII letter in the part before the @ is rejected as invalid.
    QTest::newRow("non-ascii letter") << "joão@gmail.com"
                                      << "Informe um endereço de e-mail válido.";
    // Any mailbox at the login's domain is refused with the company message, which names that
    // domain in parentheses.
    QTest::newRow("company domain") << "outra@acme.com.br" << company;
    QTest::newRow("corporate address") << "ana@acme.com.br" << company;
    QTest::newRow("accepted") << "ana.souza@gmail.com"
                              << "";
}

void TestPersonalEmail::validation()
{
    QFETCH(QString, address);
    QFETCH(QString, error);
    QCOMPARE(PersonalEmailOnboardingModal::validationError(address, QStringLiteral("ana@acme.com.br")),
             error);
}

void TestPersonalEmail::submitStoresTrimmedLowerCase()
{
    // The mixed-case company login u-4 shows that the domain comparison and the domain named in
    // the error ignore letter case.
    signIn(QStringLiteral("Caio@ACME.com"));
    PersonalEmailOnboardingModal::checkAndShow(*_scope, _window.get());
    QVERIFY(modal());
    QLineEdit *field = modal()->field()->lineEdit();
    // The company's own domain in another letter case is refused, with the domain named.
    QTest::keyClicks(field, QStringLiteral("eu@Acme.COM"));
    // Return in the line edit submits the same way as the continue button.
    QTest::keyClick(field, Qt::Key_Return);
    // The error names the login's domain in lower case, even though both the login and the typed
    // address used capitals.
    QVERIFY(modal()->errorText().contains(QStringLiteral("(@acme.com)")));
    // At rest the whole error shows under the field, over as many lines as it takes.
    tulvane::TulvaneTextField *shown = modal()->field();
    // Polls until the field is as tall as heightForWidth asks at its width, meaning the layout has
    // grown it to hold the wrapped error.
    QTRY_COMPARE(shown->height(), shown->heightForWidth(shown->width()));
    testsupport::ScreenChecks::verifyTextsFit(modal());
    QVERIFY(
        !testsupport::ScreenArtifacts::saveScreenshot(_window.get(), QStringLiteral("personal_email_error"))
             .isEmpty());
    field->clear();
    // Leading and trailing spaces and capitals are typed on purpose. The stored answer must lose
    // all of them.
    QTest::keyClicks(field, QStringLiteral("  Caio.Pessoal@GMAIL.com "));
    QTest::mouseClick(modal()->continueButton(), Qt::LeftButton);
    const QString key = PersonalEmailOnboardingModal::preferenceKey(_scope->authCubit().state().session->id);
    // Checked right after the click, before the modal is awaited to close, so the answer is
    // written by the time the click returns.
    QCOMPARE(_preferences->stringValue(key), QStringLiteral("caio.pessoal@gmail.com"));
    QTRY_VERIFY(!modal());
    const auto *snackbars = tulvane::TulvaneOverlay::of(_window.get()).snackbars();
    QVERIFY(snackbars);
    // value_or supplies an empty notice when no snackbar is current, so a missing notice fails the
    // comparison instead of reading an empty optional.
    QCOMPARE(snackbars->current().value_or(tulvane::TulvaneNotice(QString())).text,
             QStringLiteral("✅ E-mail pessoal (caio.pessoal@gmail.com) configurado com sucesso!"));
    // Answered: never asked again on this machine.
    PersonalEmailOnboardingModal::checkAndShow(*_scope, _window.get());
    QVERIFY(!modal());
}

// Choosing later stores the login address itself as the answer, so the user is not asked again.
void TestPersonalEmail::skipStoresTheLoginAddress()
{
    signIn(QStringLiteral("ana@acme.com.br"));
    PersonalEmailOnboardingModal::checkAndShow(*_scope, _window.get());
    QVERIFY(modal());
    // The later button is found by its object name, since the modal exposes no accessor for it.
    auto *later = modal()->findChild<QPushButton *>(QStringLiteral("personalEmailLater"));
    QVERIFY(later);
    QTest::mouseClick(later, Qt::LeftButton);
    QTRY_VERIFY(!modal());
    const QString key = PersonalEmailOnboardingModal::preferenceKey(_scope->authCubit().state().session->id);
    QCOMPARE(_preferences->stringValue(key), QStringLiteral("ana@acme.com.br"));
}

void TestPersonalEmail::barrierCloseAsksAgain()
{
    signIn(QStringLiteral("ana@acme.com.br"));
    PersonalEmailOnboardingModal::checkAndShow(*_scope, _window.get());
    QVERIFY(modal());
    // A click at (4,4), near the layer's corner, lands on the barrier behind the card.
    QTest::mouseClick(topLayer(), Qt::LeftButton, {}, QPoint(4, 4));
    QTRY_VERIFY(!modal());
    const QString key = PersonalEmailOnboardingModal::preferenceKey(_scope->authCubit().state().session->id);
    // Closing by the barrier stores nothing, not even an empty value, so the next check shows the
    // question again.
    QVERIFY(!_preferences->contains(key));
    PersonalEmailOnboardingModal::checkAndShow(*_scope, _window.get());
    QVERIFY(modal());
}

// QTEST_MAIN supplies main(). The .moc include is needed because the Q_OBJECT class is declared in
// this .cpp.
QTEST_MAIN(TestPersonalEmail)
#include "tst_personal_email.moc"
