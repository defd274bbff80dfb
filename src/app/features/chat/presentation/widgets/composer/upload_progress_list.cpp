#include "upload_progress_list.h"

#include "attachment_sender.h"
#include "features/chat/presentation/cubit/chat_cubit.h"
#include "tulvane/tulvane_overlay.h"
#include "upload_progress_row.h"
#include "uploads_in_flight.h"

#include <QProgressBar>
#include <QVBoxLayout>

namespace vesk {

UploadProgressList::UploadProgressList(ChatCubit &chat, QWidget *parent)
    : QWidget(parent)
    , _chat(chat)
    , _uploads(UploadsInFlight::of(chat))
    , _rows(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("uploadProgress"));
    _rows->setContentsMargins(12, 0, 12, 0);
    _rows->setSpacing(4);
    connect(&_uploads, &UploadsInFlight::changed, this, &UploadProgressList::rebuild);
    connect(&_chat, &ChatCubit::changed, this, [this] {
        if (_chat.state().selectedChannelId != _channelId)
            rebuild();
    });
    rebuild();
}

void UploadProgressList::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The "Enviando …" notice of the window stands above the rows rather than over them.
    tulvane::TulvaneOverlay::of(this).keepSnackbarsClearOf(this);
}

QStringList UploadProgressList::rowsShown() const
{
    QStringList rows;
    for (QProgressBar *bar : findChildren<QProgressBar *>()) {
        if (bar->isVisibleTo(this))
            rows << bar->property("fileName").toString() + QLatin1Char('|') + QString::number(bar->value());
    }
    return rows;
}

UploadProgressRow *UploadProgressList::addRow(const UploadsInFlight::Upload &upload)
{
    auto *row = new UploadProgressRow(upload, this);
    // Queued: the row the button sits on may leave the list as the press is handled.
    QPointer<ChatCubit> chat(&_chat);
    connect(row, &UploadProgressRow::cancelRequested, &_uploads, &UploadsInFlight::cancel,
            Qt::QueuedConnection);
    connect(row, &UploadProgressRow::discardRequested, &_uploads, &UploadsInFlight::end,
            Qt::QueuedConnection);
    connect(
        row, &UploadProgressRow::retryRequested, this,
        [this, chat](int id) { AttachmentSender::retry(chat, QPointer<QWidget>(window()), id); },
        Qt::QueuedConnection);
    return row;
}

void UploadProgressList::rebuild()
{
    _channelId = _chat.state().selectedChannelId;
    const QList<UploadsInFlight::Upload> uploads = _uploads.forChannel(_channelId);
    QHash<int, UploadProgressRow *> kept;
    // The kept rows are laid out again in the uploads' order.
    while (QLayoutItem *item = _rows->takeAt(0))
        delete item;
    for (const UploadsInFlight::Upload &upload : uploads) {
        UploadProgressRow *row = _shown.take(upload.id);
        if (!row)
            row = addRow(upload);
        row->apply(upload);
        _rows->addWidget(row);
        kept.insert(upload.id, row);
        // At once, not on the layout's posted show: the next step may come before the loop turns.
        row->show();
    }
    // Later, not now: the press that ended an upload may still be running on its row.
    for (UploadProgressRow *gone : std::as_const(_shown)) {
        gone->hide();
        gone->deleteLater();
    }
    _shown = kept;
    setVisible(!uploads.isEmpty());
}

} // namespace vesk
