/*
 * Builds the e-mail sign-in page on the sign-in backdrop: a header with a back arrow, a hidden
 * error box, e-mail and password fields with a show/hide toggle, a busy submit button, a
 * registration link and a footer. Submitting calls AuthCubit::login without waiting; the page
 * reacts only in followAuthState, which is connected to the cubit's changed signal and also run
 * once at construction so a message already in the state shows at once. On the first Authenticated
 * state it saves the e-mail login preference and pops to the first page; _done stops a repeat when
 * later authenticated states arrive, such as after a photo change.
 */
#include "email_login_view.h"

#include "app_scope.h"
#include "core/page_navigator.h"
#include "features/auth/data/login_preference_storage.h"
#include "features/auth/presentation/auth_cubit.h"
#include "features/auth/presentation/widgets/login_text_field.h"
#include "features/auth/presentation/widgets/registration_link.h"
#include "features/auth/presentation/widgets/sign_in_footer.h"
#include "features/auth/presentation/widgets/sign_in_icons.h"
#include "tulvane/tulvane_busy_button.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_fonts.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace vesk {

namespace {

namespace colors = tulvane::colors;

// The tip doubles as the accessible name, so screen readers read the same text as the tooltip.
QToolButton *iconButton(const QIcon &icon, const QString &tip, const char *name)
{
    auto *button = new QToolButton;
    button->setObjectName(QLatin1String(name));
    button->setIcon(icon);
    button->setIconSize(QSize(22, 22));
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setCursor(Qt::PointingHandCursor);
    button->setAutoRaise(true);
    button->setFixedSize(40, 40);
    return button;
}

} // namespace

EmailLoginView::EmailLoginView(AppScope &scope, QWidget *parent)
    : SignInBackdrop(parent)
    , _scope(scope)
    , _auth(scope.authCubit())
{
    setObjectName(QStringLiteral("emailLoginView"));
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("emailCard"));
    card->setStyleSheet(QStringLiteral("QFrame#emailCard { background-color: %1; border: 1px solid %2;"
                                       " border-radius: 24px; }")
                            .arg(styleColour(colors::page, 0.92), styleColour(colors::panel)));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(28, 20, 28, 28);
    column->setSpacing(0);

    // buildHeader creates _back, which the tab order and the back connection below rely on.
    column->addWidget(buildHeader());
    column->addSpacing(20);
    // What is added is a hidden holder around the box; followAuthState shows it through the box's
    // parentWidget.
    column->addWidget(buildErrorBox());

    _email = new LoginTextField(QStringLiteral("Seu e-mail"), QStringLiteral("voce@empresa.com.br"), card);
    _email->setObjectName(QStringLiteral("emailField"));
    _email->lineEdit()->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    column->addWidget(_email);
    column->addSpacing(18);

    _password = new LoginTextField(QStringLiteral("Sua senha secreta"), QStringLiteral("••••••••"), card);
    _password->setObjectName(QStringLiteral("passwordField"));
    _password->lineEdit()->setEchoMode(QLineEdit::Password);
    _password->lineEdit()->setStyleSheet(QStringLiteral("lineedit-password-character: 8226;"));
    _password->lineEdit()->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData);
    // The false selects the closed-eye icon, matching the masked echo mode set above;
    // togglePassword passes true once the text is shown.
    _eye = iconButton(SignInIcons::eye(colors::mutedText, false), QStringLiteral("Mostrar senha"),
                      "eyeButton");
    _password->setTrailing(_eye);
    column->addWidget(_password);
    column->addSpacing(26);

    _submit = new tulvane::TulvaneBusyButton(QStringLiteral("Entrar no Vesk"), card);
    _submit->setObjectName(QStringLiteral("signInButton"));
    _submit->setIcon(SignInIcons::forwardArrow(colors::white));
    _submit->setIconSize(QSize(18, 18));
    // The arrow goes after the label.
    _submit->setLayoutDirection(Qt::RightToLeft);
    _submit->setFont(tulvane::TulvaneFonts::font(16, QFont::Bold));
    _submit->setMinimumHeight(54);
    _submit->setCursor(Qt::PointingHandCursor);
    stylePrimaryButton(_submit, QStringLiteral(" padding: 0px 24px;"));
    column->addWidget(_submit);
    column->addSpacing(22);

    _registration
        = new RegistrationLink(scope.services().chatServer, QStringLiteral("Criar conta em 1 minuto"), card);
    column->addWidget(_registration);

    auto *content = new QWidget;
    auto *outer = new QVBoxLayout(content);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(28);
    outer->addWidget(card);
    _footer = new SignInFooter(content);
    outer->addWidget(_footer);
    setCentredContent(content, 430);

    // The chain follows the visual order: back, e-mail, password, eye, submit, registration link.
    setTabOrder(_back, _email->lineEdit());
    setTabOrder(_email->lineEdit(), _password->lineEdit());
    setTabOrder(_password->lineEdit(), _eye);
    setTabOrder(_eye, _submit);
    setTabOrder(_submit, _registration->link());
    // The navigator gives the page's focus to the e-mail field when it opens.
    setFocusProxy(_email->lineEdit());

    // With no navigator above this page, the click does nothing.
    connect(_back, &QToolButton::clicked, this, [this] {
        if (PageNavigator *navigator = PageNavigator::of(this))
            navigator->pop();
    });
    connect(_eye, &QToolButton::clicked, this, &EmailLoginView::togglePassword);
    connect(_submit, &QPushButton::clicked, this, &EmailLoginView::signIn);
    connect(&_auth, &AuthCubit::changed, this, &EmailLoginView::followAuthState);
    // Run once now so a failure or session-ended message already in the cubit appears when the
    // page opens.
    followAuthState();
}

QWidget *EmailLoginView::buildHeader()
{
    auto *header = new QWidget;
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    _back = iconButton(SignInIcons::backArrow(colors::white), QStringLiteral("Voltar"), "backButton");
    row->addWidget(_back);
    auto *title = new QLabel(QStringLiteral("Entrar com e-mail"), header);
    title->setObjectName(QStringLiteral("emailTitle"));
    title->setAlignment(Qt::AlignCenter);
    title->setFont(tulvane::TulvaneFonts::font(20, QFont::Bold));
    QPalette palette = title->palette();
    palette.setColor(QPalette::WindowText, colors::white);
    title->setPalette(palette);
    row->addWidget(title, 1);
    // Balances the back arrow so the title sits in the middle.
    row->addSpacing(_back->width());
    return header;
}

QWidget *EmailLoginView::buildErrorBox()
{
    auto *box = new QFrame;
    box->setObjectName(QStringLiteral("errorBox"));
    box->setStyleSheet(QStringLiteral("QFrame#errorBox { background-color: %1; border: 1px solid %2;"
                                      " border-radius: 14px; }")
                           .arg(styleColour(colors::dangerRed, 0.14), styleColour(colors::dangerRed, 0.45)));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(10);
    auto *icon = new QLabel(box);
    icon->setObjectName(QStringLiteral("errorIcon"));
    icon->setPixmap(SignInIcons::error(colors::failureText).pixmap(QSize(20, 20)));
    row->addWidget(icon, 0, Qt::AlignTop);
    _errorText = new QLabel(box);
    _errorText->setObjectName(QStringLiteral("errorText"));
    // The server's words, never markup.
    _errorText->setTextFormat(Qt::PlainText);
    _errorText->setWordWrap(true);
    _errorText->setFont(tulvane::TulvaneFonts::font(14, QFont::Medium));
    QPalette palette = _errorText->palette();
    palette.setColor(QPalette::WindowText, colors::failureText);
    _errorText->setPalette(palette);
    row->addWidget(_errorText, 1);

    // The 18-pixel bottom margin lives on the holder, so the gap under the box disappears whenever
    // the box is hidden.
    auto *holder = new QWidget;
    auto *spaced = new QVBoxLayout(holder);
    spaced->setContentsMargins(0, 0, 0, 18);
    spaced->addWidget(box);
    holder->hide();
    _errorBox = box;
    return holder;
}

void EmailLoginView::keyPressEvent(QKeyEvent *event)
{
    // Any other key keeps the backdrop's normal handling.
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        SignInBackdrop::keyPressEvent(event);
        return;
    }
    // A focused button takes Enter as its own press.
    if (auto *button = qobject_cast<QAbstractButton *>(focusWidget()); button && button != _submit) {
        button->click();
        return;
    }
    // Reached from either field, or from any focused widget that is not a button.
    signIn();
}

void EmailLoginView::signIn()
{
    // While the button is disabled no second login is started.
    if (!_submit->isEnabled())
        return;
    const QString email = _email->lineEdit()->text().trimmed();
    if (email.isEmpty()) {
        _email->lineEdit()->setFocus(Qt::OtherFocusReason);
        return;
    }
    const QString password = _password->lineEdit()->text();
    if (password.isEmpty()) {
        _password->lineEdit()->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Not awaited: the page follows the state.
    _auth.login(email, password);
}

void EmailLoginView::togglePassword()
{
    QLineEdit *edit = _password->lineEdit();
    // The tooltip and icon describe the state just reached: once the text is visible the tip
    // offers to hide it and the eye gets the open icon.
    const bool hidden = edit->echoMode() == QLineEdit::Password;
    edit->setEchoMode(hidden ? QLineEdit::Normal : QLineEdit::Password);
    const QString tip = hidden ? QStringLiteral("Ocultar senha") : QStringLiteral("Mostrar senha");
    _eye->setToolTip(tip);
    _eye->setAccessibleName(tip);
    _eye->setIcon(SignInIcons::eye(colors::mutedText, hidden));
}

void EmailLoginView::followAuthState()
{
    const AuthState &state = _auth.state();
    // The button is busy only while the state is Loading and is freed by whatever follows.
    _submit->setBusy(state.kind == AuthState::Kind::Loading);
    // A failed sign-in, or why the user was signed out.
    const bool shown = state.kind == AuthState::Kind::Failure || state.isSessionEnded();
    _errorText->setText(shown ? state.message : QString());
    _errorBox->parentWidget()->setVisible(shown);
    // _done makes the save and the navigation happen only once per page.
    if (state.kind != AuthState::Kind::Authenticated || _done)
        return;
    _done = true;
    LoginPreferenceStorage(_scope.preferences()).save(LoginPreferenceStorage::kEmail);
    if (PageNavigator *navigator = PageNavigator::of(this))
        navigator->popToFirst();
}

} // namespace vesk
