/*
 * Carries every composer attachment from its source to a sent message. fromLocalFile and the
 * camera's captured build an AttachmentUpload. send registers it as a row in UploadsInFlight for
 * the selected channel and hands it to run. run shows a spinner notice, wires progress and a
 * cancel token into the row, and awaits the chat controller's upload and send. UploadsInFlight is
 * the shared state: run ends, fails or leaves the row depending on whether the row is still
 * running, and retry restarts a failed row by its id.
 */
#include "attachment_sender.h"

#include "core/log.h"
#include "core/platform/file_picker.h"
#include "core/platform/platform_camera_service.h"
#include "core/services/http_download.h"
#include "features/chat/presentation/cubit/chat_cubit.h"
#include "tulvane/tulvane_isolated_name.h"
#include "tulvane/tulvane_overlay.h"
#include "tulvane/tulvane_snackbar_host.h"
#include "uploads_in_flight.h"

#include <QDateTime>
#include <QFileInfo>

namespace vesk {

using tulvane::TulvaneNotice;

namespace {

// Progress reaches the row only while the UploadsInFlight object exists; the callback may fire
// after it is gone.
std::function<void(qint64, qint64)> progressOf(QPointer<UploadsInFlight> uploads, int id)
{
    return [uploads, id](qint64 sent, qint64 total) {
        if (uploads)
            uploads->progress(id, sent, total);
    };
}

// Returns the notice's ticket, 0 without a window.
quint64 showSending(QPointer<QWidget> window, const QString &text)
{
    // The spinner notice lasts 3000 ms at most; its ticket lets endSending take it down as soon as
    // the upload ends.
    if (!window)
        return 0;
    TulvaneNotice notice(text, TulvaneNotice::Kind::Info, 3000);
    notice.spinner = true;
    return tulvane::TulvaneOverlay::of(window).showSnackbar(notice);
}

// An ended upload says nothing more of going, so what follows is told at once.
void endSending(QPointer<QWidget> window, quint64 ticket)
{
    if (window)
        tulvane::TulvaneOverlay::of(window).snackbars()->withdraw(ticket);
}

AttachmentUpload captured(const PlatformCameraResult &result)
{
    // The capture time in milliseconds since the epoch keeps two captures from sharing a name.
    const QString millis = QString::number(QDateTime::currentMSecsSinceEpoch());
    AttachmentUpload upload;
    upload.type = result.isVideo ? MessageType::video : MessageType::image;
    upload.fileName = result.isVideo ? QStringLiteral("video_") + millis + QStringLiteral(".mp4")
                                     : QStringLiteral("photo_") + millis + QStringLiteral(".jpg");
    upload.notice
        = AttachmentSender::sendingNotice(result.isVideo ? QStringLiteral("vídeo") : QStringLiteral("foto"));
    // A capture with a non-empty path goes as that file, with its size on disk. Otherwise it goes
    // as the bytes in memory, with size 0 when there are none.
    if (result.path && !result.path->isEmpty()) {
        upload.path = result.path;
        upload.size = QFileInfo(*result.path).size();
    } else {
        upload.bytes = result.bytes;
        upload.size = result.bytes ? result.bytes->size() : 0;
    }
    return upload;
}

// Heads a failed camera send; the error text follows the colon.
QString failedSending(bool video)
{
    return QStringLiteral("⚠️ Falha ao enviar ")
        + (video ? QStringLiteral("vídeo") : QStringLiteral("foto")) + QStringLiteral(": ");
}

} // namespace

QString AttachmentSender::sendingNotice(const QString &what)
{
    return QStringLiteral("Enviando ") + what + QStringLiteral("...");
}

void AttachmentSender::showFailure(QPointer<QWidget> window, const QString &text)
{
    if (window)
        tulvane::TulvaneOverlay::of(window).showSnackbar(
            TulvaneNotice(text, TulvaneNotice::Kind::Failure, 5000));
}

AttachmentUpload AttachmentSender::fromLocalFile(const QString &path, std::optional<MessageType> type)
{
    const QFileInfo info(path);
    AttachmentUpload upload;
    upload.fileName = info.fileName();
    // Stores the absolute path, so the upload does not depend on the working directory when it is
    // sent.
    upload.path = info.absoluteFilePath();
    upload.size = info.size();
    // With no type given the file starts as an image, and the check below demotes it to a file
    // when FilePicker::isPicture rejects the path. An explicit file type is never promoted to an
    // image.
    upload.type = type.value_or(MessageType::image);
    // What cannot be shown as a picture here goes as the file it is.
    if (upload.type == MessageType::image && !FilePicker::isPicture(path))
        upload.type = MessageType::file;
    upload.notice = sendingNotice(tulvane::isolatedName(upload.fileName));
    return upload;
}

// Runs the upload of row `id` to its end: gone from the rows once sent, kept with its error when it
// failed. A row that left while it ran was cancelled: nothing to report then.
QCoro::Task<Outcome<Done>> run(QPointer<ChatCubit> chat, QPointer<QWidget> window, int id,
                               AttachmentUpload upload, std::function<void(const QString &)> reportFailure)
{
    // The ticket is taken before the upload starts, so the spinner shows for the whole upload.
    const quint64 sending = showSending(window, upload.notice);
    QPointer<UploadsInFlight> uploads(&UploadsInFlight::of(*chat));
    // Lives as long as this run: the request and the send after it see a cancel, never a lost token.
    HttpCancelToken cancel;
    // The row holds the token's address, so cancelling the row can cancel the request. The token
    // lives in this coroutine's frame and stays valid until run returns.
    uploads->attach(id, &cancel);
    // Named, not temporaries of the awaited call: g++ 12 mishandles those in coroutines.
    std::function<void(qint64, qint64)> progress = progressOf(uploads, id);
    QPointer<HttpCancelToken> cancelling(&cancel);
    const Outcome<Done> sent
        = co_await chat->uploadAndSendFile(upload.bytes, upload.fileName, upload.path, upload.size,
                                           upload.type, std::move(progress), std::move(cancelling));
    // Withdrawn on every outcome, before the row is touched or a failure is reported.
    endSending(window, sending);
    // Checked only after the await, because the row can be cancelled or discarded while this
    // coroutine is suspended. The outcome still goes back to the caller.
    if (!uploads || !uploads->isRunning(id))
        co_return sent;
    // Success removes the row.
    if (sent.ok()) {
        uploads->end(id);
        co_return sent;
    }
    // Failure keeps the row with its error so it can be retried, and only then calls the caller's
    // reporter, which may be empty.
    uploads->fail(id, sent.error());
    if (reportFailure)
        reportFailure(sent.error());
    co_return sent;
}

QCoro::Task<Outcome<Done>> AttachmentSender::send(QPointer<ChatCubit> chat, QPointer<QWidget> window,
                                                  AttachmentUpload upload,
                                                  std::function<void(const QString &)> reportFailure)
{
    // Without a controller there is no row to create; the failure is reported and returned with
    // the text "sem conversa".
    if (!chat) {
        const QString error = QStringLiteral("sem conversa");
        if (reportFailure)
            reportFailure(error);
        co_return Outcome<Done>::failure(error);
    }
    // The row is tied to the channel selected when the send starts, not when it ends.
    const int id = UploadsInFlight::of(*chat).begin(chat->state().selectedChannelId, upload);
    co_return co_await run(chat, window, id, std::move(upload), std::move(reportFailure));
}

QCoro::Task<void> AttachmentSender::retry(QPointer<ChatCubit> chat, QPointer<QWidget> window, int id)
{
    if (!chat)
        co_return;
    // restart gives back the stored upload only for an id it can restart; an empty result means
    // there is nothing to send.
    std::optional<AttachmentUpload> upload = UploadsInFlight::of(*chat).restart(id);
    // A new failure stays on its row; there is nothing else to tell.
    std::function<void(const QString &)> report;
    if (upload)
        co_await run(chat, window, id, std::move(*upload), std::move(report));
}

QCoro::Task<void> AttachmentSender::sendOrReport(QPointer<ChatCubit> chat, QPointer<QWidget> window,
                                                 AttachmentUpload upload, QString failurePrefix)
{
    // The window and the prefix are captured by value, so the reporter stays usable after the
    // caller returns.
    std::function<void(const QString &)> report
        = [window, failurePrefix](const QString &error) { showFailure(window, failurePrefix + error); };
    co_await send(chat, window, std::move(upload), std::move(report));
}

} // namespace vesk

namespace vesk {

QCoro::Task<void> AttachmentSender::captureAndSend(QPointer<ChatCubit> chat, QPointer<QWidget> window,
                                                   ZorpCameraModeEnum mode, const char *tag,
                                                   QString captureLog, QString captureNotice)
{
    // Suspends on the camera dialog. A failed outcome is a failed capture; an empty value is a
    // dialog closed without a capture.
    const Outcome<std::optional<PlatformCameraResult>> capture
        = co_await PlatformCameraService::instance().capture(window, mode);
    if (!capture.ok()) {
        logLine(tag, captureLog + capture.error());
        showFailure(window, captureNotice + capture.error());
        co_return;
    }
    // A closed dialog: nothing to send and nothing to report.
    if (!capture.value())
        co_return;
    const PlatformCameraResult result = *capture.value();
    AttachmentUpload upload = captured(result);
    // The prefix is chosen once from the capture's kind, so a failed video shows "⚠️ Falha ao
    // enviar vídeo: " before the error. The same error also goes to the log under tag.
    std::function<void(const QString &)> report
        = [window, tag, prefix = failedSending(result.isVideo)](const QString &error) {
              logLine(tag, QString::fromUtf8("Erro ao enviar: ") + error);
              showFailure(window, prefix + error);
          };
    co_await send(chat, window, std::move(upload), std::move(report));
}

} // namespace vesk
