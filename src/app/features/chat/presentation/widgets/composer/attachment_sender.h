#pragma once

#include "core/outcome.h"
#include "core/platform/zorp_camera_mode_enum.h"
#include "features/chat/domain/message_type.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QWidget;

namespace vesk {

class ChatCubit;

// One file for the composer to send.
struct AttachmentUpload
{
    std::optional<QByteArray> bytes;
    QString fileName;
    std::optional<QString> path;
    qint64 size = 0;
    MessageType type = MessageType::file;
    // The "Enviando ..." notice shown while it goes.
    QString notice;
};

// The send path every attachment of the composer takes (picker, camera, drop, paste): the "Enviando"
// notice with its spinner, a progress row in the channel while the upload runs, then the chat
// controller's upload and message. A failed upload stays in the channel's rows to be sent again or
// discarded; a cancelled one sends nothing and reports nothing. It holds the controller and the window
// only weakly, so it can still report after the sheet or the composer that started it has gone.
class AttachmentSender
{
public:
    // `reportFailure` hears a failure's error; a cancel by the user fails with nothing to report.
    static QCoro::Task<Outcome<Done>> send(QPointer<ChatCubit> chat, QPointer<QWidget> window,
                                           AttachmentUpload upload,
                                           std::function<void(const QString &error)> reportFailure = {});
    // Sends the failed upload `id` again from its row; a new failure stays on the row.
    static QCoro::Task<void> retry(QPointer<ChatCubit> chat, QPointer<QWidget> window, int id);
    // Sends and, on failure, shows `failurePrefix` + the error as a red notice.
    static QCoro::Task<void> sendOrReport(QPointer<ChatCubit> chat, QPointer<QWidget> window,
                                          AttachmentUpload upload, QString failurePrefix);
    // Local files dropped or chosen: pictures this client decodes as images (unless `type` says file),
    // everything else as a file.
    static AttachmentUpload fromLocalFile(const QString &path,
                                          std::optional<MessageType> type = std::nullopt);

    // Captures with the camera facade and sends the photo (bytes, "photo_<ms>.jpg") or the video (its
    // file, "video_<ms>.mp4"); a closed dialog sends nothing. `tag` names the caller in the log;
    // `captureLog` and `captureNotice` head a capture failure's log line and red notice.
    static QCoro::Task<void> captureAndSend(QPointer<ChatCubit> chat, QPointer<QWidget> window,
                                            ZorpCameraModeEnum mode, const char *tag, QString captureLog,
                                            QString captureNotice);

    // "Enviando <what>..."
    static QString sendingNotice(const QString &what);
    static void showFailure(QPointer<QWidget> window, const QString &text);
};

} // namespace vesk
