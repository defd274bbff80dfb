/*
 * Shows the signed-in user's avatar as a 48 px button, reading the name, e-mail and photo from the
 * AuthCubit's session on each call rather than storing them. follow refreshes the tooltip and
 * accessible name whenever the auth state changes. A repaint comes when the image cache reports
 * the avatar's url. Each click builds a fresh menu, with a disabled header, the two dialog entries
 * and the sign-out action, all of them acting through queued connections once the menu has closed.
 * Sign-out logs out at once unless the account signs in only with a pairing code; in that case a
 * confirmation layer asks first.
 */
#include "user_profile_badge.h"

#include "app_scope.h"
#include "contact_details_menu.h"
#include "core/services/directory_avatar.h"
#include "core/services/media_image_cache.h"
#include "dialogs/confirmation_dialog.h"
#include "enter_clicks.h"
#include "features/auth/presentation/auth_cubit.h"
#include "paint_avatar.h"
#include "screen_icons.h"
#include "settings/audio_settings_dialog.h"
#include "settings/my_profile_dialog.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_fonts.h"
#include "tulvane/tulvane_isolated_name.h"
#include "tulvane/tulvane_modal_layer.h"
#include "tulvane/tulvane_overlay.h"

#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace vesk {

namespace colors = tulvane::colors;
using tulvane::TulvaneFonts;

UserProfileBadge::UserProfileBadge(AppScope &scope, QWidget *parent)
    : QAbstractButton(parent)
    , _scope(scope)
{
    setObjectName(QStringLiteral("userProfileBadge"));
    setFixedSize(48, 48);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    clickOnEnter(this);
    // Any auth change may rename the user or end the session.
    connect(&scope.authCubit(), &CubitBase::changed, this, &UserProfileBadge::follow);
    connect(&scope.mediaImageCache(), &MediaImageCache::imageReady, this, [this](const QString &url) {
        // Only the image for this user's own avatar triggers a repaint.
        if (url == avatarUrl())
            update();
    });
    connect(this, &QAbstractButton::clicked, this, &UserProfileBadge::showMenu);
    follow();
}

QMenu *UserProfileBadge::openMenu() const
{
    return _menu;
}

QString UserProfileBadge::name() const
{
    const auto &session = _scope.authCubit().state().session;
    // Without a session the badge still has a name to show.
    return session ? session->name : QStringLiteral("Você");
}

QString UserProfileBadge::email() const
{
    const auto &session = _scope.authCubit().state().session;
    return session ? session->email : QString();
}

QString UserProfileBadge::avatarUrl() const
{
    const auto &session = _scope.authCubit().state().session;
    return session ? session->avatarUrl.value_or(QString()) : QString();
}

QString UserProfileBadge::avatarEmoji() const
{
    // The dog emoji is the fallback when the directory gives no face.
    return directory_avatar::forSession(_scope.authCubit().state().session).value_or(QStringLiteral("🐕"));
}

void UserProfileBadge::follow()
{
    const QString label = QStringLiteral("Perfil (") + name() + QLatin1Char(')');
    // The label is HTML-escaped because tooltips can render rich text; the accessible name keeps
    // the raw text.
    setToolTip(label.toHtmlEscaped());
    setAccessibleName(label);
    update();
}

QMenu *UserProfileBadge::showMenu()
{
    // A new menu, parented to the badge, is built on every click. _menu is a QPointer, so openMenu
    // returns null once the menu is deleted.
    auto *menu = new PointerMenu(QStringLiteral("profileMenu"), this);
    auto *header = new QWidget(menu);
    header->setObjectName(QStringLiteral("profileMenuHeader"));
    auto *column = new QVBoxLayout(header);
    column->setContentsMargins(14, 10, 14, 8);
    column->setSpacing(2);
    // Plain text keeps a name containing markup from being rendered as markup.
    auto *nameLabel = new QLabel(tulvane::isolatedName(name()), header);
    nameLabel->setTextFormat(Qt::PlainText);
    nameLabel->setFont(TulvaneFonts::font(14, QFont::Bold));
    nameLabel->setStyleSheet(QStringLiteral("color: %1;").arg(colors::nearWhite.name()));
    column->addWidget(nameLabel);
    if (!email().isEmpty()) {
        auto *emailLabel = new QLabel(email(), header);
        emailLabel->setTextFormat(Qt::PlainText);
        emailLabel->setFont(TulvaneFonts::font(12));
        emailLabel->setStyleSheet(QStringLiteral("color: %1;").arg(colors::mutedText.name()));
        column->addWidget(emailLabel);
    }
    auto *headerAction = new QWidgetAction(menu);
    headerAction->setDefaultWidget(header);
    // Disabled, so the header cannot be chosen like an entry.
    headerAction->setEnabled(false);
    menu->addAction(headerAction);
    addDialogEntries(menu);
    menu->addSeparator();
    QAction *logout = menu->addAction(ScreenIcons::icon(ScreenIcons::Glyph::Logout, colors::failureText),
                                      QStringLiteral("Sair do Vesk"));
    logout->setObjectName(QStringLiteral("logout"));
    PointerMenu::markDestructive(logout);
    // Signing out replaces this screen: the call waits until the menu is gone.
    connect(logout, &QAction::triggered, this, &UserProfileBadge::signOut, Qt::QueuedConnection);
    _menu = menu;
    // Beside the rail; near the window's foot it opens upwards.
    tulvane::popupInsideWindow(menu, mapToGlobal(QPoint(56, 0)), this);
    return menu;
}

bool UserProfileBadge::signsInOnlyWithCode() const
{
    // An account made by a pairing code has no e-mail to sign in with, and each code works once.
    const auto &session = _scope.authCubit().state().session;
    // A session with an empty e-mail is a code-only account; with no session the answer is false,
    // so sign-out proceeds at once.
    return session && session->email.isEmpty();
}

void UserProfileBadge::signOut()
{
    AuthCubit *auth = &_scope.authCubit();
    if (!signsInOnlyWithCode()) {
        auth->logout();
        return;
    }
    // The cubit may be gone by the time the user confirms, so the callback checks the guard first.
    const QPointer<AuthCubit> guard(auth);
    tulvane::TulvaneModalLayer *layer = ConfirmationDialog::show(
        this, QStringLiteral("Sair do Vesk?"),
        QStringLiteral("Esta conta entra só com um código de pareamento, e cada código vale uma vez. Para "
                       "voltar a entrar, você vai precisar de um código novo gerado por um familiar."),
        QStringLiteral("Sair"), [guard] {
            // After the layer has closed: signing out replaces the screen it stands on.
            if (guard)
                QMetaObject::invokeMethod(
                    guard, [guard] { guard->logout(); }, Qt::QueuedConnection);
        });
    // A session ended otherwise takes the question away with this screen.
    connect(this, &QObject::destroyed, layer, &QObject::deleteLater);
}

void UserProfileBadge::addDialogEntries(QMenu *menu)
{
    menu->addSeparator();
    // Every entry gets an object name, so it can be found by name.
    QAction *profile = menu->addAction(ScreenIcons::icon(ScreenIcons::Glyph::Person, colors::mutedText),
                                       QStringLiteral("Meu perfil"));
    profile->setObjectName(QStringLiteral("my_profile"));
    menu->addSeparator();
    // "&&": a single "&" marks a shortcut letter in a menu and showed as an underlined gap.
    QAction *devices = menu->addAction(ScreenIcons::icon(ScreenIcons::Glyph::Tune, colors::mutedText),
                                       QStringLiteral("Dispositivos (Áudio && Câmera)"));
    devices->setObjectName(QStringLiteral("settings"));
    // The dialogs open once the menu has closed.
    connect(
        profile, &QAction::triggered, this, [this] { MyProfileDialog::show(_scope, this); },
        Qt::QueuedConnection);
    connect(
        devices, &QAction::triggered, this, [this] { AudioSettingsDialog::show(_scope, this); },
        Qt::QueuedConnection);
}

void UserProfileBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A 44 px avatar sits inside the 48 px button with a 2 px margin, leaving room for the focus
    // ring.
    paintAvatar(painter, QRectF(2, 2, 44, 44),
                AvatarLook {avatarEmoji(), avatarUrl(), colors::navyPrimary, colors::accent, 2},
                &_scope.mediaImageCache());
    // A 1.5 px ring drawn along the button's edge when it has keyboard focus.
    if (hasFocus()) {
        painter.setPen(QPen(colors::nearWhite, 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QRectF(0.75, 0.75, 46.5, 46.5));
    }
    // The dot is always green: it shows no presence state.
    painter.setPen(QPen(colors::rail, 2));
    painter.setBrush(colors::onlineGreen);
    // A 12 px dot at the bottom-right, from 34 to 46, outlined in the rail colour so it stands
    // apart from the avatar.
    painter.drawEllipse(QRectF(34, 34, 12, 12));
}

} // namespace vesk
