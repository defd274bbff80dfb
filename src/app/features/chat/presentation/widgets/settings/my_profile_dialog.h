#pragma once

#include "core/outcome.h"

#include <QByteArray>
#include <QImage>
#include <QPointer>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

class QLabel;
class QPushButton;
class QTimer;
class QToolButton;
class QVBoxLayout;

namespace vesk {

class AppScope;
class AuthCubit;
class AvatarCropView;
class AvatarWidget;
class ZorpServerClient;

namespace tulvane {
class TulvaneBusyButton;
} // namespace tulvane

// "Meu perfil": the user's photo, name and e-mail; a new photo from an image file, framed in the crop
// view and uploaded (a complete profile is asked for first), then announced to the other clients; and
// the diagnostic log sent for support. Its notices go to the window, so they also show after it closed.
class MyProfileDialog : public QWidget
{
    Q_OBJECT

public:
    explicit MyProfileDialog(AppScope &scope, QWidget *parent = nullptr);

    // Opens the dialog over `context`'s window; a click outside or Esc closes it.
    static MyProfileDialog *show(AppScope &scope, QWidget *context);

    // One of the seven picture endings, compared on the lower-cased path.
    static bool hasImageEnding(const QString &path);
    // The cropped PNG as a JPEG (quality 88) in the private temporary folder; its path.
    static Outcome<QString> writeAvatarJpeg(const QByteArray &png);

    bool isUploading() const { return _uploading; }
    bool isSendingLog() const { return _sendingLog; }
    std::optional<QString> cropSource() const { return _cropSource; }
    AvatarCropView *cropView() const { return _crop; }
    AvatarWidget *avatar() const { return _avatar; }
    tulvane::TulvaneBusyButton *pickButton() const { return _pick; }
    tulvane::TulvaneBusyButton *logButton() const { return _log; }
    QToolButton *closeButton() const { return _close; }
    QLabel *nameLabel() const { return _name; }
    QLabel *emailLabel() const { return _email; }

    QCoro::Task<void> pickPhoto();
    QCoro::Task<void> uploadCrop(QByteArray png);
    QCoro::Task<void> sendLog();
    void closeDialog();

private:
    QWidget *buildProfileView();
    // Steps of the photo change that follow the picker; false when it stops there.
    QCoro::Task<bool> acceptPicked(QString path);
    void setReading(bool reading);
    void enterCrop(const QString &path);
    void leaveCrop();
    void afterUpload(bool succeeded);
    void afterLog();
    void follow();
    void render();
    QString sessionEmail() const;

    static void announceAvatar(ZorpServerClient *client, const QString &url);
    static void reportUpload(QWidget *host, const Outcome<QString> &outcome);
    static void reportLog(QWidget *host, const Outcome<QString> &current,
                          const std::optional<QString> &previous);

    AppScope &_scope;
    QPointer<QWidget> _host;
    QToolButton *_close;
    QVBoxLayout *_views;
    QWidget *_profileView;
    AvatarWidget *_avatar;
    tulvane::TulvaneBusyButton *_pick;
    QLabel *_name;
    QLabel *_email;
    tulvane::TulvaneBusyButton *_log;
    // Shows the picked picture's reading on its button once it takes noticeable time.
    QTimer *_readingShown;
    AvatarCropView *_crop = nullptr;
    std::optional<QString> _cropSource;
    // The picked picture, decoded upright, while the crop view shows it.
    QImage _picture;
    bool _reading = false;
    bool _uploading = false;
    bool _sendingLog = false;
    bool _closed = false;
};

} // namespace vesk
