#pragma once

#include "features/auth/presentation/auth_state.h"

#include <QPointer>
#include <QWidget>
#include <optional>

class QStackedLayout;

namespace vesk {

class AppScope;
class WindowLifecycleObserver;

// The main window's home: the splash first, then the screen the sign-in state asks for (a spinner
// while a session is being validated or a sign-in runs, the login screen while nobody is signed in,
// and once signed in the root screen of the device's family mode). It also watches the main window:
// minimised or hidden counts as backgrounded, active again after that as a return to the foreground.
class ZorpAuthGate : public QWidget
{
    Q_OBJECT

public:
    enum class View { Splash, Loading, Login, SignedIn };
    Q_ENUM(View)
    // The signed-in root screens, by family mode.
    enum class Root { Standard, Junior, Senior };
    Q_ENUM(Root)

    ZorpAuthGate(AppScope &scope, int splashDurationMs, QWidget *parent = nullptr);
    ~ZorpAuthGate() override;

    View view() const { return _view; }
    // The root screen in use; none while nobody is signed in.
    std::optional<Root> root() const { return _root; }
    QWidget *currentScreen() const { return _screen; }
    bool wasBackgrounded() const { return _wasBackgrounded; }

Q_SIGNALS:
    void screenChanged();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void startChat();
    void finishSplash();
    // Hands the session to the chat controller, or resets it, once per change of the state's kind.
    void followSignIn();
    // Drops what the signed-out user's session left: the chat state and the fetched pictures.
    void signedOut();
    void rebuild();
    void onLifecycle(Qt::ApplicationState state);
    void present(View view, std::optional<Root> root, QWidget *screen);
    QWidget *loadingScreen();
    QWidget *rootScreen(Root root);

    AppScope &_scope;
    QStackedLayout *_stack;
    QPointer<QWidget> _screen;
    View _view = View::Splash;
    std::optional<Root> _root;
    bool _showSplash = true;
    bool _chatStarted = false;
    bool _wasBackgrounded = false;
    std::optional<Qt::ApplicationState> _lastLifecycle;
    WindowLifecycleObserver *_lifecycle = nullptr;
    bool _familyFollowed = false;
    std::optional<AuthState::Kind> _authKind;
};

} // namespace vesk
