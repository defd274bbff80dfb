/*
 * Shows the signed-in account's avatar, name and e-mail, lets the user replace the photo, and
 * sends the diagnostic log. A photo change is a coroutine chain: pickPhoto opens the picker,
 * acceptPicked decodes the file off the UI thread, a profile check may open CompleteProfileDialog
 * first, enterCrop swaps in the crop view, and its confirmed PNG goes to uploadCrop, which writes
 * a JPEG, uploads it and announces the new URL. The flags _reading, _uploading, _sendingLog and
 * _closed guard against re-entry, and render() turns them into width, busy states and visibility.
 * After each await, QPointer checks stop the chain if the dialog or the scope's objects are gone.
 */
#include "my_profile_dialog.h"

#include "app_scope.h"
#include "avatar_crop_geometry.h"
#include "avatar_crop_view.h"
#include "complete_profile_dialog.h"
#include "core/app_paths.h"
#include "core/ordered_json.h"
#include "core/platform/file_picker.h"
#include "core/services/diagnostic_log_service.h"
#include "core/services/directory_avatar.h"
#include "features/auth/presentation/auth_cubit.h"
#include "features/chat/data/zorp_server_client.h"
#include "features/chat/presentation/widgets/avatar_widget.h"
#include "features/chat/presentation/widgets/dialogs/dialog_kit.h"
#include "features/chat/presentation/widgets/enter_clicks.h"
#include "tulvane/tulvane_busy_button.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_isolated_name.h"
#include "tulvane/tulvane_modal_layer.h"
#include "tulvane/tulvane_overlay.h"
#include "tulvane/tulvane_role.h"

#include <QDateTime>
#include <QDir>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <qcoro/qcorofuture.h>

namespace vesk {

namespace colors = tulvane::colors;
using dialogs::cssColour;
using tulvane::TulvaneNotice;

namespace {

constexpr int kProfileWidth = 380;
constexpr int kCropWidth = 440;
// A picture read for longer than this says so on the button that picked it.
constexpr int kReadingShownAfterMs = 150;

void notify(QWidget *host, const QString &text, bool failure)
{
    tulvane::TulvaneOverlay::of(host).showSnackbar(
        TulvaneNotice(text, failure ? TulvaneNotice::Kind::Failure : TulvaneNotice::Kind::Success, 4000));
}

// Built as a free function so the member initializer list can take it; the busy text shows only
// once the reading timer fires.
tulvane::TulvaneBusyButton *galleryButton()
{
    auto *button = new tulvane::TulvaneBusyButton(QStringLiteral("📁  Escolher da galeria"));
    button->setObjectName(QStringLiteral("profilePickPhoto"));
    button->setBusyText(QStringLiteral("Abrindo a foto..."));
    button->setCursor(Qt::PointingHandCursor);
    tulvane::applyRole(button, tulvane::TulvaneRole::OutlinedButton);
    button->setAutoDefault(false);
    button->setMinimumHeight(40);
    clickOnEnter(button);
    return button;
}

} // namespace

MyProfileDialog::MyProfileDialog(AppScope &scope, QWidget *parent)
    : QWidget(parent)
    , _scope(scope)
    , _close(dialogs::closeButton())
    , _views(new QVBoxLayout)
    , _avatar(new AvatarWidget(&scope.mediaImageCache(),
                               AvatarLook {QStringLiteral("🐕"), {}, colors::navyPrimary, colors::accent, 2},
                               120))
    , _pick(galleryButton())
    , _name(dialogs::plainLabel(QString(), 16, QFont::Bold, colors::white))
    , _email(dialogs::plainLabel(QString(), 13, QFont::Normal, colors::mutedText))
    , _log(new tulvane::TulvaneBusyButton(QStringLiteral("🐞  Enviar log de diagnóstico")))
    , _readingShown(new QTimer(this))
{
    // Single-shot, so a picture decoded in under 150 ms never switches the button to its busy text
    // and the button does not flicker.
    _readingShown->setSingleShot(true);
    _readingShown->setInterval(kReadingShownAfterMs);
    connect(_readingShown, &QTimer::timeout, this, [this] { _pick->setBusy(true); });
    setObjectName(QStringLiteral("myProfileDialog"));
    setFixedWidth(kProfileWidth);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("myProfileCard"));
    card->setStyleSheet(QStringLiteral("QFrame#myProfileCard { background-color: %1; border: 1px solid %2;"
                                       " border-radius: 20px; }")
                            .arg(cssColour(colors::page), cssColour(colors::border)));
    outer->addWidget(card);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(22, 20, 22, 20);
    column->setSpacing(16);

    auto *header = new QHBoxLayout;
    header->setSpacing(12);
    QColor tileFill = colors::accent;
    tileFill.setAlphaF(0.15);
    QLabel *icon = dialogs::plainLabel(QStringLiteral("👤"), 20, QFont::Normal, colors::accent);
    icon->setAlignment(Qt::AlignCenter);
    icon->setFixedSize(40, 40);
    icon->setStyleSheet(
        QStringLiteral("QLabel { background-color: %1; border-radius: 12px; }").arg(cssColour(tileFill)));
    header->addWidget(icon);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(dialogs::plainLabel(QStringLiteral("Meu perfil"), 17, QFont::Bold, colors::white));
    titles->addWidget(
        dialogs::plainLabel(QStringLiteral("Sua foto e informações"), 12, QFont::Normal, colors::mutedText));
    header->addLayout(titles, 1);
    _close->setObjectName(QStringLiteral("myProfileClose"));
    header->addWidget(_close, 0, Qt::AlignTop);
    column->addLayout(header);
    // The crop view replaces the profile view; the hidden one takes no room.
    _views->setContentsMargins(0, 0, 0, 0);
    _profileView = buildProfileView();
    _views->addWidget(_profileView);
    column->addLayout(_views);

    connect(_close, &QToolButton::clicked, this, &MyProfileDialog::closeDialog);
    // Any auth state change refreshes the name, e-mail and avatar; the direct follow() call below
    // fills them once at the start.
    connect(&scope.authCubit(), &CubitBase::changed, this, &MyProfileDialog::follow);
    follow();
}

QWidget *MyProfileDialog::buildProfileView()
{
    auto *view = new QWidget;
    auto *column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    _avatar->setObjectName(QStringLiteral("profileAvatar"));
    column->addWidget(_avatar, 0, Qt::AlignHCenter);
    column->addWidget(_pick);
    column->addWidget(dialogs::divider());
    _name->setObjectName(QStringLiteral("profileName"));
    _name->setAlignment(Qt::AlignCenter);
    _name->setWordWrap(true);
    column->addWidget(_name);
    _email->setObjectName(QStringLiteral("profileEmail"));
    _email->setAlignment(Qt::AlignCenter);
    _email->setWordWrap(true);
    column->addWidget(_email);
    _log->setObjectName(QStringLiteral("profileSendLog"));
    _log->setBusyText(QStringLiteral("Enviando..."));
    _log->setAutoDefault(false);
    _log->setMinimumHeight(40);
    _log->setCursor(Qt::PointingHandCursor);
    tulvane::applyRole(_log, tulvane::TulvaneRole::TextButton);
    clickOnEnter(_log);
    column->addWidget(_log);
    connect(_pick, &QPushButton::clicked, this, [this] { pickPhoto(); });
    connect(_log, &QPushButton::clicked, this, [this] { sendLog(); });
    return view;
}

MyProfileDialog *MyProfileDialog::show(AppScope &scope, QWidget *context)
{
    auto *dialog = new MyProfileDialog(scope);
    tulvane::TulvaneLayerOptions options;
    options.bareContent = true;
    // Focus starts on the gallery button.
    options.initialFocus = dialog->_pick;
    tulvane::TulvaneModalLayer *layer = tulvane::TulvaneOverlay::of(context).showDialog(dialog, options);
    // The notices use the overlay's window rather than the dialog, so a result that arrives after
    // the dialog closed still has a place to show.
    dialog->_host = layer->window();
    // It belongs to the screen that opened it: a sign-out takes it away.
    connect(context, &QObject::destroyed, layer, &QObject::deleteLater);
    // A click outside or Esc dismisses the layer without going through closeDialog; this sets
    // _closed so pending coroutines see the close too.
    connect(layer, &tulvane::TulvaneModalLayer::finished, dialog, [dialog] { dialog->_closed = true; });
    return dialog;
}

bool MyProfileDialog::hasImageEnding(const QString &path)
{
    static const QStringList endings {
        QStringLiteral(".png"),  QStringLiteral(".jpg"),  QStringLiteral(".jpeg"), QStringLiteral(".gif"),
        QStringLiteral(".webp"), QStringLiteral(".heic"), QStringLiteral(".bmp")};
    // Lower-cased so "PHOTO.JPG" matches ".jpg"; only the end of the path counts, so "a.png.txt"
    // does not match.
    const QString lowered = path.toLower();
    return std::any_of(endings.cbegin(), endings.cend(),
                       [&lowered](const QString &ending) { return lowered.endsWith(ending); });
}

Outcome<QString> MyProfileDialog::writeAvatarJpeg(const QByteArray &png)
{
    QImage picture;
    // The crop view's output must decode as PNG; anything else fails here before any file is
    // written.
    if (!picture.loadFromData(png, "PNG"))
        return Outcome<QString>::failure(QStringLiteral("Formato de imagem inválido."));
    const QString folder = AppPaths::tempDir();
    if (!AppPaths::ensurePrivateDir(folder))
        return Outcome<QString>::failure(QStringLiteral("Não foi possível criar a pasta temporária."));
    const QString path
        = QDir(folder).filePath(QStringLiteral("avatar_%1.jpg").arg(QDateTime::currentMSecsSinceEpoch()));
    // JPEG has no alpha channel, so the picture is converted to RGB32 before it is saved at
    // quality 88.
    if (!picture.convertToFormat(QImage::Format_RGB32).save(path, "JPEG", 88))
        return Outcome<QString>::failure(QStringLiteral("Não foi possível gravar a foto."));
    return Outcome<QString>::success(path);
}

QCoro::Task<void> MyProfileDialog::pickPhoto()
{
    // A pick is ignored after close, while the crop view is open, or while a picture is still
    // being decoded.
    if (_closed || _cropSource || _reading)
        co_return;
    // The dialog can be deleted while the picker is open; self then turns null and every later
    // step returns.
    const QPointer<MyProfileDialog> self(this);
    const auto picked = co_await FilePicker::instance().pickFile(this, FilePicker::Filter::Images);
    // An empty result, meaning no file was chosen, ends the chain.
    if (!self || _closed || !picked)
        co_return;
    const QString path = picked->path;
    const bool accepted = co_await acceptPicked(path);
    if (!self || !accepted)
        co_return;
    // The cubit goes with the scope, so it is held by a QPointer and checked after the await.
    QPointer<AuthCubit> auth(&_scope.authCubit());
    const bool complete = co_await auth->checkProfileComplete();
    if (!self || !auth || _closed)
        co_return;
    // An incomplete profile has to be saved first; if the user does not save it, the photo change
    // stops here.
    if (!complete) {
        const bool saved = co_await CompleteProfileDialog::show(_scope, this, false);
        if (!self || !saved)
            co_return;
    }
    // Checked again because the profile dialog's await can outlast this dialog.
    if (!_closed)
        enterCrop(path);
}

QCoro::Task<bool> MyProfileDialog::acceptPicked(QString path)
{
    QImage picture;
    // A path without one of the seven endings is never decoded, so picture stays null and gets the
    // not-an-image notice.
    if (hasImageEnding(path)) {
        // A phone's photo can take seconds to decode: the window keeps answering meanwhile.
        const QPointer<MyProfileDialog> self(this);
        setReading(true);
        picture = co_await QtConcurrent::run(&avatar_crop::readPicture, path);
        // If the dialog was deleted meanwhile, setReading(false) is skipped, since nothing is left
        // to reset.
        if (!self)
            co_return false;
        setReading(false);
        if (_closed)
            co_return false;
    }
    // A file Qt cannot decode (a ".heic" without its plug-in) would upload a blank square.
    if (picture.isNull()) {
        // _host is set only by show(); without it the dialog's own window takes the notice.
        notify(_host ? _host.data() : window(), QStringLiteral("⚠️ Isso não parece uma imagem."), true);
        co_return false;
    }
    _picture = picture;
    co_return true;
}

void MyProfileDialog::setReading(bool reading)
{
    // Turning reading on only starts the 150 ms timer, and the busy text appears when it fires;
    // turning it off cancels a pending fire, clears the busy state and re-renders so the button
    // comes back.
    _reading = reading;
    if (reading) {
        _readingShown->start();
        return;
    }
    _readingShown->stop();
    _pick->setBusy(false);
    render();
}

void MyProfileDialog::enterCrop(const QString &path)
{
    // _cropSource is set before render(), so render() widens the dialog to 440 and hides the
    // profile view, and the crop view takes the space alone.
    _cropSource = path;
    _crop = new AvatarCropView(_picture);
    connect(_crop, &AvatarCropView::cancelled, this, &MyProfileDialog::leaveCrop);
    connect(_crop, &AvatarCropView::confirmed, this, [this](const QByteArray &png) { uploadCrop(png); });
    _views->addWidget(_crop);
    render();
}

void MyProfileDialog::leaveCrop()
{
    _cropSource.reset();
    // Releases the decoded picture once the crop view closes.
    _picture = QImage();
    if (_crop) {
        _crop->hide();
        // deleteLater rather than delete, because leaveCrop can run from the crop view's own
        // cancelled signal.
        _crop->deleteLater();
        _crop = nullptr;
    }
    render();
}

QCoro::Task<void> MyProfileDialog::uploadCrop(QByteArray png)
{
    // A second confirm while an upload runs is dropped.
    if (_uploading)
        co_return;
    _uploading = true;
    render();
    const QPointer<MyProfileDialog> self(this);
    // Everything the coroutine needs after the await is captured here behind QPointers; later
    // access goes through these guards, not through this.
    const QPointer<QWidget> host(_host);
    QPointer<AuthCubit> auth(&_scope.authCubit());
    QPointer<ZorpServerClient> client(&_scope.serverClient());
    // A failed JPEG write skips the upload and is reported in the same way as a failed upload.
    Outcome<QString> outcome = writeAvatarJpeg(png);
    if (outcome.ok())
        outcome = co_await auth->updateAvatar(outcome.value());
    // The holders go with the scope: nothing of it is touched once they are gone.
    if (!auth)
        co_return;
    // Sent also when the dialog closed meanwhile: the photo changed, so the others must see it.
    if (outcome.ok())
        announceAvatar(client, outcome.value());
    if (host)
        reportUpload(host, outcome);
    // Only the dialog's own state needs it alive; the announce and the notice above do not.
    if (self)
        self->afterUpload(outcome.ok());
}

void MyProfileDialog::announceAvatar(ZorpServerClient *client, const QString &url)
{
    if (!client)
        return;
    OrderedJsonObject payload;
    payload.add(QStringLiteral("avatar_url"), url);
    client->sendEnvelope(QStringLiteral("avatar_changed"), {}, payload);
}

void MyProfileDialog::reportUpload(QWidget *host, const Outcome<QString> &outcome)
{
    if (outcome.ok())
        notify(host, QStringLiteral("📸 Foto atualizada!"), false);
    else
        notify(host, QStringLiteral("⚠️ Não foi possível trocar a foto: ") + outcome.error(), true);
}

void MyProfileDialog::afterUpload(bool succeeded)
{
    // Cleared even when the dialog has closed; only the re-render is skipped.
    _uploading = false;
    if (_closed)
        return;
    if (succeeded)
        leaveCrop();
    else
        render();
}

QCoro::Task<void> MyProfileDialog::sendLog()
{
    if (_sendingLog)
        co_return;
    _sendingLog = true;
    render();
    const QPointer<MyProfileDialog> self(this);
    const QPointer<QWidget> host(_host);
    QPointer<AuthCubit> auth(&_scope.authCubit());
    // Held as a raw pointer; the !auth checks after each await guard it, since the code treats
    // both as going with the scope.
    const DiagnosticLogService *service = &_scope.diagnosticLogService();
    // Read once before the first send, so both logs carry the same label even if the session
    // changes meanwhile.
    const QString label = sessionEmail();
    const Outcome<QString> current = co_await service->sendCurrentLog(label);
    if (!auth)
        co_return;
    std::optional<QString> previous;
    if (current.ok()) {
        // The previous run's log is tried only after the current one was sent.
        const auto earlier = co_await service->sendPreviousLogIfAny(label);
        if (!auth)
            co_return;
        // A failure here counts as no previous log.
        if (earlier.ok())
            previous = earlier.value();
    }
    if (host)
        reportLog(host, current, previous);
    if (self)
        self->afterLog();
}

void MyProfileDialog::reportLog(QWidget *host, const Outcome<QString> &current,
                                const std::optional<QString> &previous)
{
    // For example, with both sent the notice reads "📤 Logs enviados: " + current + " e " +
    // previous + " (execução anterior)".
    if (!current.ok())
        notify(host, QStringLiteral("⚠️ Não foi possível enviar o log: ") + current.error(), true);
    else if (previous)
        notify(host,
               QStringLiteral("📤 Logs enviados: ") + current.value() + QStringLiteral(" e ") + *previous
                   + QStringLiteral(" (execução anterior)"),
               false);
    else
        notify(host, QStringLiteral("📤 Log enviado: ") + current.value(), false);
}

void MyProfileDialog::afterLog()
{
    _sendingLog = false;
    if (!_closed)
        render();
}

void MyProfileDialog::closeDialog()
{
    // Set before the layer is dismissed, so coroutines still running see the close.
    _closed = true;
    if (auto *layer = tulvane::TulvaneModalLayer::enclosing(this))
        layer->dismiss(0);
}

QString MyProfileDialog::sessionEmail() const
{
    const auto &session = _scope.authCubit().state().session;
    return session ? session->email : QString();
}

void MyProfileDialog::follow()
{
    const auto &session = _scope.authCubit().state().session;
    _name->setText(session ? tulvane::isolatedName(session->name) : QStringLiteral("Você"));
    const QString email = sessionEmail();
    _email->setText(email);
    _email->setVisible(!email.isEmpty());
    AvatarLook look = _avatar->look();
    // The face the badge and the others show for this account when there is no photo.
    look.emoji = directory_avatar::forSession(session).value_or(QStringLiteral("🐕"));
    // No session or no avatar URL gives an empty photoUrl, and the emoji shows instead.
    look.photoUrl = session ? session->avatarUrl.value_or(QString()) : QString();
    _avatar->setLook(look);
}

void MyProfileDialog::render()
{
    // The crop view needs the wider 440; the profile view uses 380.
    setFixedWidth(_cropSource ? kCropWidth : kProfileWidth);
    if (_crop)
        _crop->setBusy(_uploading);
    _log->setBusy(_sendingLog);
    // A busy button is disabled so a slow read cannot be started twice; before the timer fires,
    // pickPhoto's _reading check covers that gap.
    _pick->setEnabled(!_closed && !_pick->isBusy());
    _profileView->setVisible(!_cropSource);
    // Activating the layout first lets the modal layer size itself from the new width and
    // visibility straight away.
    layout()->activate();
    if (auto *layer = tulvane::TulvaneModalLayer::enclosing(this))
        layer->relayout();
}

} // namespace vesk
