#pragma once

#include "features/auth/presentation/widgets/sign_in_backdrop.h"

class QLabel;

namespace vesk {

class AppScope;
class LoginMethodTile;
class RegistrationLink;
class SignInFooter;
class ZorpLogoGroup;

// The screen for everybody who is not signed in: the two sign-in methods, the registration link and
// the version. Right after it first shows, it opens the method the user signed in with last time.
class ZorpLoginView : public SignInBackdrop
{
    Q_OBJECT

public:
    explicit ZorpLoginView(AppScope &scope, QWidget *parent = nullptr);

    LoginMethodTile *emailTile() const { return _emailTile; }
    LoginMethodTile *codeTile() const { return _codeTile; }
    RegistrationLink *registrationLink() const { return _registration; }
    SignInFooter *footer() const { return _footer; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void openEmailLogin();
    void openCodeLogin();
    void redirectToSavedMethod();
    // Says why the user was signed out, when the server ended the session.
    void followAuthState();
    // A page too short for everything draws the logo smaller, down to half its size, before the
    // methods, the link and the footer go below the fold.
    void fitLogo();

    AppScope &_scope;
    ZorpLogoGroup *_logo;
    LoginMethodTile *_emailTile;
    LoginMethodTile *_codeTile;
    RegistrationLink *_registration;
    SignInFooter *_footer;
    QLabel *_sessionNotice;
};

} // namespace vesk
