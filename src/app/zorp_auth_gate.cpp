#include "zorp_auth_gate.h"

#include "app_scope.h"
#include "core/log.h"
#include "core/services/authenticated_media.h"
#include "core/services/media_image_cache.h"
#include "core/update/update_service.h"
#include "core/window_lifecycle_observer.h"
#include "features/auth/presentation/auth_cubit.h"
#include "features/auth/presentation/views/zorp_login_view.h"
#include "features/auth/presentation/views/zorp_splash_screen.h"
#include "features/chat/data/zorp_server_client.h"
#include "features/chat/presentation/cubit/chat_cubit.h"
#include "features/chat/presentation/views/zorp_main_view.h"
#include "features/family/presentation/family_cubit.h"
#include "features/family/presentation/views/zorp_junior_view.h"
#include "features/family/presentation/views/zorp_senior_view.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_spinner.h"

#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace vesk {

namespace {

namespace colors = tulvane::colors;

QWidget *darkPage(const QColor &colour, const char *name)
{
    auto *page = new QWidget;
    page->setObjectName(QLatin1String(name));
    QPalette palette = page->palette();
    palette.setColor(QPalette::Window, colour);
    page->setPalette(palette);
    page->setAutoFillBackground(true);
    return page;
}

ZorpAuthGate::Root rootFor(ZorpAccountModeEnum mode)
{
    switch (mode) {
    case ZorpAccountModeEnum::senior:
        return ZorpAuthGate::Root::Senior;
    case ZorpAccountModeEnum::child:
    case ZorpAccountModeEnum::teen:
        return ZorpAuthGate::Root::Junior;
    case ZorpAccountModeEnum::standard:
        break;
    }
    return ZorpAuthGate::Root::Standard;
}

} // namespace

ZorpAuthGate::ZorpAuthGate(AppScope &scope, int splashDurationMs, QWidget *parent)
    : QWidget(parent)
    , _scope(scope)
    , _stack(new QStackedLayout(this))
{
    setObjectName(QStringLiteral("authGate"));
    _stack->setContentsMargins(0, 0, 0, 0);
    auto *splash = new ZorpSplashScreen(splashDurationMs);
    connect(splash, &ZorpSplashScreen::completed, this, &ZorpAuthGate::finishSplash);
    present(View::Splash, std::nullopt, splash);
}

ZorpAuthGate::~ZorpAuthGate()
{
    // A dialog over a screen that goes with the gate hands the focus back to where it came from, often
    // the gate: still visible while Qt takes it apart, it would take the focus and stay Qt's focus widget
    // after it is gone. Disabled, it takes none.
    setEnabled(false);
}

void ZorpAuthGate::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!_lifecycle) {
        _lifecycle = new WindowLifecycleObserver(window(), this);
        connect(_lifecycle, &WindowLifecycleObserver::stateChanged, this, &ZorpAuthGate::onLifecycle);
        // After the first frame: neither the holders nor the check hold up the window's first paint.
        QTimer::singleShot(0, this, [this] {
            startChat();
            _scope.updateService().checkAndPrompt(this, false);
        });
    }
}

void ZorpAuthGate::startChat()
{
    if (_chatStarted)
        return;
    _chatStarted = true;
    // The chat and call holders, and with them the call engine, start during the splash. A server error
    // signs the user out, whatever its text.
    ChatCubit &chat = _scope.chatCubit();
    connect(&chat, &ChatCubit::onAuthError, this, [this] { _scope.authCubit().endRefusedSession(); });
    // One face for the user: a photo set on another device reaches the badge and the profile too.
    connect(&chat, &ChatCubit::ownPhotoChangedElsewhere, this,
            [this](const QString &url) { _scope.authCubit().adoptAvatarUrl(url); });
}

void ZorpAuthGate::finishSplash()
{
    // A splash that ends before the first frame's follow-up still starts chat before sign-in.
    startChat();
    _showSplash = false;
    AuthCubit &auth = _scope.authCubit();
    connect(&auth, &AuthCubit::changed, this, &ZorpAuthGate::followSignIn);
    connect(&auth, &AuthCubit::changed, this, &ZorpAuthGate::rebuild);
    followSignIn();
    rebuild();
}

void ZorpAuthGate::followSignIn()
{
    const AuthState &state = _scope.authCubit().state();
    if (_authKind == state.kind) {
        // A new photo, set here or on another device: the chat screens show it too.
        if (state.kind == AuthState::Kind::Authenticated)
            _scope.chatCubit().setOwnAvatarUrl(state.session->avatarUrl);
        return;
    }
    _authKind = state.kind;
    if (state.kind == AuthState::Kind::Authenticated)
        _scope.chatCubit().syncUserSession(*state.session);
    else if (state.kind == AuthState::Kind::Unauthenticated)
        signedOut();
}

void ZorpAuthGate::signedOut()
{
    _scope.chatCubit().resetSession();
    // Pictures and files fetched with the last user's token are not the next user's to see.
    if (_scope.has<MediaImageCache>())
        _scope.mediaImageCache().clear();
    if (_scope.has<AuthenticatedMedia>())
        _scope.authenticatedMedia().clearSessionFiles();
}

void ZorpAuthGate::rebuild()
{
    if (_showSplash)
        return;
    const AuthState &state = _scope.authCubit().state();
    switch (state.kind) {
    case AuthState::Kind::Authenticated: {
        FamilyCubit &family = _scope.familyCubit();
        if (!_familyFollowed) {
            _familyFollowed = true;
            connect(&family, &FamilyCubit::changed, this, &ZorpAuthGate::rebuild);
        }
        const Root root = rootFor(family.state().currentMode);
        if (_view != View::SignedIn || _root != root)
            present(View::SignedIn, root, rootScreen(root));
        return;
    }
    case AuthState::Kind::Loading:
        if (_view != View::Loading)
            present(View::Loading, std::nullopt, loadingScreen());
        return;
    case AuthState::Kind::Initial:
    case AuthState::Kind::Unauthenticated:
    case AuthState::Kind::Failure:
        if (_view != View::Login)
            present(View::Login, std::nullopt, new ZorpLoginView(_scope));
        return;
    }
}

QWidget *ZorpAuthGate::loadingScreen()
{
    QWidget *page = darkPage(colors::page, "loadingScreen");
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(new tulvane::TulvaneSpinner(colors::accent, 40, 4, page), 0, Qt::AlignCenter);
    return page;
}

QWidget *ZorpAuthGate::rootScreen(Root root)
{
    switch (root) {
    case Root::Senior:
        return new ZorpSeniorView(_scope);
    case Root::Junior:
        return new ZorpJuniorView(_scope);
    case Root::Standard:
        break;
    }
    return new ZorpMainView(_scope);
}

void ZorpAuthGate::present(View view, std::optional<Root> root, QWidget *screen)
{
    QPointer<QWidget> previous = _screen;
    _view = view;
    _root = root;
    _screen = screen;
    _stack->addWidget(screen);
    _stack->setCurrentWidget(screen);
    if (previous) {
        _stack->removeWidget(previous);
        previous->hide();
        previous->deleteLater();
    }
    Q_EMIT screenChanged();
}

void ZorpAuthGate::onLifecycle(Qt::ApplicationState state)
{
    const QString last
        = _lastLifecycle ? WindowLifecycleObserver::name(*_lastLifecycle) : QStringLiteral("null");
    logLine("ZorpAuthGate",
            QStringLiteral("lifecycle: %1 -> %2 (wasBackgrounded=%3)")
                .arg(last, WindowLifecycleObserver::name(state),
                     _wasBackgrounded ? QStringLiteral("true") : QStringLiteral("false")));
    if (state == Qt::ApplicationHidden || state == Qt::ApplicationSuspended) {
        _wasBackgrounded = true;
    } else if (state == Qt::ApplicationActive && _wasBackgrounded) {
        logLine("ZorpAuthGate",
                QStringLiteral("resumed from background — forcing update check and WS reconnect"));
        _wasBackgrounded = false;
        _scope.updateService().checkAndPrompt(this, true);
        _scope.chatCubit().serverClient().forceReconnect();
    }
    _lastLifecycle = state;
}

} // namespace vesk
