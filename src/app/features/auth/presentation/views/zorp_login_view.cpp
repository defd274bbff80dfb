/*
 * Builds the sign-in choice screen in the centred column of SignInBackdrop and sends each tile to
 * its own page on the PageNavigator. The auth cubit's changed signal drives the session-ended
 * notice. Both that notice and each resize refit the logo so the column fits the page. One
 * event-loop turn after construction, the screen reads the saved sign-in method and pushes that
 * page when it is the only page on the stack.
 */
#include "zorp_login_view.h"

#include "app_scope.h"
#include "core/log.h"
#include "core/page_navigator.h"
#include "features/auth/data/login_preference_storage.h"
#include "features/auth/presentation/auth_cubit.h"
#include "features/auth/presentation/views/email_login_view.h"
#include "features/auth/presentation/views/enter_family_code_view.h"
#include "features/auth/presentation/widgets/login_method_tile.h"
#include "features/auth/presentation/widgets/registration_link.h"
#include "features/auth/presentation/widgets/sign_in_footer.h"
#include "features/auth/presentation/widgets/zorp_logo_group.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_fonts.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace vesk {

ZorpLoginView::ZorpLoginView(AppScope &scope, QWidget *parent)
    : SignInBackdrop(parent)
    , _scope(scope)
{
    setObjectName(QStringLiteral("loginView"));
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    _logo = new ZorpLogoGroup(content);
    column->addWidget(_logo, 0, Qt::AlignHCenter);
    column->addSpacing(4);

    auto *question = new QLabel(QStringLiteral("Como você quer entrar?"), content);
    question->setObjectName(QStringLiteral("loginQuestion"));
    question->setAlignment(Qt::AlignCenter);
    question->setFont(tulvane::TulvaneFonts::font(24, QFont::Bold));
    // This palette copy is reused for the notice below, with only the text colour switched to the
    // failure colour.
    QPalette palette = question->palette();
    palette.setColor(QPalette::WindowText, tulvane::colors::white);
    question->setPalette(palette);
    column->addWidget(question);
    _sessionNotice = new QLabel(content);
    _sessionNotice->setObjectName(QStringLiteral("sessionNotice"));
    _sessionNotice->setAlignment(Qt::AlignCenter);
    _sessionNotice->setWordWrap(true);
    _sessionNotice->setFont(tulvane::TulvaneFonts::font(14, QFont::Medium));
    palette.setColor(QPalette::WindowText, tulvane::colors::failureText);
    _sessionNotice->setPalette(palette);
    column->addSpacing(10);
    column->addWidget(_sessionNotice);
    column->addSpacing(18);

    _emailTile = new LoginMethodTile(LoginMethodTile::Symbol::Email, QStringLiteral("Entrar com e-mail"), {},
                                     content);
    _emailTile->setObjectName(QStringLiteral("emailTile"));
    column->addWidget(_emailTile);
    column->addSpacing(14);
    _codeTile = new LoginMethodTile(LoginMethodTile::Symbol::Pin, QStringLiteral("Entrar com código"),
                                    QStringLiteral("Um familiar te passou um código por telefone"), content);
    _codeTile->setObjectName(QStringLiteral("codeTile"));
    column->addWidget(_codeTile);
    column->addSpacing(28);

    // The registration link goes to the configured chat server, and its caption ends with that
    // server's host name.
    const QUrl chatServer = scope.services().chatServer;
    _registration
        = new RegistrationLink(chatServer, QStringLiteral("Criar conta em ") + chatServer.host(), content);
    column->addWidget(_registration);
    column->addSpacing(36);
    _footer = new SignInFooter(content);
    column->addWidget(_footer);

    setCentredContent(content, 460);
    // Tab moves from the e-mail tile to the code tile to the registration link, and focus given to
    // the screen lands on the e-mail tile.
    setTabOrder(_emailTile, _codeTile);
    setTabOrder(_codeTile, _registration->link());
    setFocusProxy(_emailTile);

    connect(_emailTile, &LoginMethodTile::clicked, this, &ZorpLoginView::openEmailLogin);
    connect(_codeTile, &LoginMethodTile::clicked, this, &ZorpLoginView::openCodeLogin);
    connect(&_scope.authCubit(), &AuthCubit::changed, this, &ZorpLoginView::followAuthState);
    // Run once here so a screen built after the session ended shows its notice at once, not only
    // on the next change.
    followAuthState();
    // After the first frame, once the gate has placed the screen.
    QTimer::singleShot(0, this, &ZorpLoginView::redirectToSavedMethod);
}

void ZorpLoginView::followAuthState()
{
    const AuthState &state = _scope.authCubit().state();
    // The message shows only for an ended session; any other state empties and hides the label.
    _sessionNotice->setText(state.isSessionEnded() ? state.message : QString());
    _sessionNotice->setVisible(state.isSessionEnded());
    // Showing or hiding the notice changes the column's height, so the logo is refitted.
    fitLogo();
}

void ZorpLoginView::resizeEvent(QResizeEvent *event)
{
    // The base class handles the resize before the logo is refitted.
    SignInBackdrop::resizeEvent(event);
    fitLogo();
}

// A positive overflow shrinks the logo by that many pixels: with 30 px of overflow a 200 px side
// becomes 170.
void ZorpLoginView::fitLogo()
{
    // The content's height follows the logo's side one for one.
    _logo->setSide(_logo->side() - contentOverflow());
}

void ZorpLoginView::openEmailLogin()
{
    // Without an enclosing navigator, a tile click does nothing.
    if (PageNavigator *navigator = PageNavigator::of(this))
        navigator->push(new EmailLoginView(_scope));
}

void ZorpLoginView::openCodeLogin()
{
    if (PageNavigator *navigator = PageNavigator::of(this))
        navigator->push(new EnterFamilyCodeView(_scope));
}

void ZorpLoginView::redirectToSavedMethod()
{
    // With no saved method the user stays on this screen.
    const std::optional<QString> method = LoginPreferenceStorage(_scope.preferences()).read();
    if (!method)
        return;
    // A sign-in page still open above (a failed sign-in brings a new login screen under it) keeps
    // what the user typed; a second copy would hide it.
    PageNavigator *navigator = PageNavigator::of(this);
    if (!navigator || navigator->depth() > 1)
        return;
    // A saved value other than the two known ones is ignored.
    if (*method == LoginPreferenceStorage::kEmail) {
        logLine("ZorpLoginView", QStringLiteral("opening the saved sign-in method: e-mail"));
        openEmailLogin();
    } else if (*method == LoginPreferenceStorage::kCode) {
        logLine("ZorpLoginView", QStringLiteral("opening the saved sign-in method: code"));
        openCodeLogin();
    }
}

} // namespace vesk
