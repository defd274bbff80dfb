#pragma once

#include "features/auth/presentation/widgets/sign_in_backdrop.h"

class QLabel;
class QLineEdit;
class QToolButton;

namespace vesk {

class AppScope;
class AuthCubit;
namespace tulvane {
class TulvaneBusyButton;
}

// Signs the device in with a pairing code a family member generated. The code is upper-cased as it is
// typed; "Entrar" or Enter in the field sends it trimmed (an empty code sends nothing). Once signed in it
// saves "code" as the login method and closes every page above the first; a failure shows its text and frees
// the button.
class EnterFamilyCodeView : public SignInBackdrop
{
    Q_OBJECT

public:
    explicit EnterFamilyCodeView(AppScope &scope, QWidget *parent = nullptr);

    QLineEdit *codeField() const { return _code; }
    tulvane::TulvaneBusyButton *enterButton() const { return _enter; }
    QLabel *errorLabel() const { return _error; }
    QToolButton *backButton() const { return _back; }

private:
    QWidget *buildBar();
    void redeem();
    void followAuthState();
    // Why the user was signed out, when the server ended the session.
    void showSessionEnded();

    AppScope &_scope;
    AuthCubit &_auth;
    QToolButton *_back;
    QLineEdit *_code;
    tulvane::TulvaneBusyButton *_enter;
    QLabel *_error;
    bool _done = false;
};

} // namespace vesk
