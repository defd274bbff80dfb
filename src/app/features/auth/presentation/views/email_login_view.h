#pragma once

#include "features/auth/presentation/widgets/sign_in_backdrop.h"

class QLabel;
class QFrame;
class QPushButton;
class QToolButton;

namespace vesk {

class AppScope;
class AuthCubit;
class LoginTextField;
class RegistrationLink;
class SignInFooter;
namespace tulvane {
class TulvaneBusyButton;
}

// The e-mail and password form. Enter anywhere in the form signs in; an empty field takes the focus
// instead. It follows the sign-in state: a spinner while signing in, the failure's text in the error
// box, and once signed in it saves "email" as the login method and closes every page above the first.
class EmailLoginView : public SignInBackdrop
{
    Q_OBJECT

public:
    explicit EmailLoginView(AppScope &scope, QWidget *parent = nullptr);

    LoginTextField *emailField() const { return _email; }
    LoginTextField *passwordField() const { return _password; }
    QToolButton *eyeButton() const { return _eye; }
    tulvane::TulvaneBusyButton *signInButton() const { return _submit; }
    QFrame *errorBox() const { return _errorBox; }
    QLabel *errorLabel() const { return _errorText; }
    QToolButton *backButton() const { return _back; }
    RegistrationLink *registrationLink() const { return _registration; }
    SignInFooter *footer() const { return _footer; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QWidget *buildHeader();
    QWidget *buildErrorBox();
    void signIn();
    void togglePassword();
    void followAuthState();

    AppScope &_scope;
    AuthCubit &_auth;
    QToolButton *_back;
    QFrame *_errorBox;
    QLabel *_errorText;
    LoginTextField *_email;
    LoginTextField *_password;
    QToolButton *_eye;
    tulvane::TulvaneBusyButton *_submit;
    RegistrationLink *_registration;
    SignInFooter *_footer;
    bool _done = false;
};

} // namespace vesk
