/*
 * Keeps the list of uploads, one registry per chat controller, and reports every visible change
 * through changed(). begin() adds a running entry, stores its source for a later retry and starts
 * a single-shot stall timer. progress() restarts that timer whenever the byte count moves. fail()
 * and end() both drop the timer and the cancel token through forget(); end() also drops the entry
 * and its source, while restart() brings a failed entry back to running under the same id.
 * Entries, sources, tokens and timers are all keyed by ids handed out from _nextId.
 */
#include "uploads_in_flight.h"

#include "core/services/http_download.h"
#include "features/chat/presentation/cubit/chat_cubit.h"

#include <QTimer>

namespace vesk {

// Integer percent of sent over total, clamped: 512 of 2048 bytes gives 25, and sent above total
// still gives 100. A total of 0 or less returns 0 rather than dividing by zero.
int UploadsInFlight::Upload::percent() const
{
    if (total <= 0)
        return 0;
    return int(qBound(qint64(0), sent * 100 / total, qint64(100)));
}

UploadsInFlight::UploadsInFlight(QObject *parent)
    : QObject(parent)
{ }

// Only direct children of chat are searched. When none is found, a new registry is made with chat
// as its QObject parent, so Qt deletes it with chat.
UploadsInFlight &UploadsInFlight::of(ChatCubit &chat)
{
    if (auto *found = chat.findChild<UploadsInFlight *>(QString(), Qt::FindDirectChildrenOnly))
        return *found;
    return *new UploadsInFlight(&chat);
}

UploadsInFlight::Upload *UploadsInFlight::find(int id)
{
    for (Upload &upload : _uploads) {
        if (upload.id == id)
            return &upload;
    }
    return nullptr;
}

// Ids start at 1 and only grow, so an ended id is never handed out again. The entry starts with
// sent 0, total set to the source's size, running and not stalled.
int UploadsInFlight::begin(const QString &channelId, AttachmentUpload source)
{
    const int id = _nextId++;
    _uploads.append({id, channelId, source.fileName, 0, source.size, Stage::running, false, {}});
    _sources.insert(id, std::move(source));
    watch(id);
    Q_EMIT changed();
    return id;
}

// A token for an id that is not running (ended, failed or unknown) is dropped.
void UploadsInFlight::attach(int id, HttpCancelToken *cancel)
{
    if (isRunning(id))
        _tokens.insert(id, cancel);
}

// Makes one timer per running period; restart() calls this again after fail() has deleted the
// previous timer. The handler looks the upload up by id, so a timeout for an entry that has left
// or failed does nothing.
void UploadsInFlight::watch(int id)
{
    auto *stall = new QTimer(this);
    stall->setSingleShot(true);
    stall->setInterval(_stallNotice);
    connect(stall, &QTimer::timeout, this, [this, id] {
        Upload *upload = find(id);
        if (!upload || upload->stage != Stage::running)
            return;
        upload->stalled = true;
        Q_EMIT changed();
    });
    stall->start();
    _stallTimers.insert(id, stall);
}

void UploadsInFlight::forget(int id)
{
    delete _stallTimers.take(id);
    _tokens.remove(id);
}

// changed() is emitted only when the whole percent or the stalled flag moves, so many small
// reports within the same percent send no signal. A total of 0 or less keeps the previous total.
void UploadsInFlight::progress(int id, qint64 sent, qint64 total)
{
    Upload *upload = find(id);
    if (!upload || upload->stage != Stage::running)
        return;
    const int before = upload->percent();
    const bool wasStalled = upload->stalled;
    if (sent != upload->sent) {
        upload->stalled = false;
        // Any change in the sent byte count clears the stall and restarts the timer for another
        // full interval.
        if (QTimer *stall = _stallTimers.value(id))
            stall->start();
    }
    // The request's total includes the multipart framing; the bar follows it.
    upload->sent = sent;
    if (total > 0)
        upload->total = total;
    if (upload->percent() != before || upload->stalled != wasStalled)
        Q_EMIT changed();
}

void UploadsInFlight::end(int id)
{
    forget(id);
    _sources.remove(id);
    // For an unknown id the timer, token and source are still cleared, but nothing is emitted.
    const qsizetype removed = _uploads.removeIf([id](const Upload &upload) { return upload.id == id; });
    if (removed > 0)
        Q_EMIT changed();
}

// The entry and its source stay, so restart() can hand the source back; the timer and token go.
void UploadsInFlight::fail(int id, const QString &failure)
{
    Upload *upload = find(id);
    if (!upload)
        return;
    forget(id);
    upload->stage = Stage::failed;
    upload->stalled = false;
    upload->failure = failure;
    Q_EMIT changed();
}

void UploadsInFlight::cancel(int id)
{
    const Upload *upload = find(id);
    if (!upload || upload->stage != Stage::running)
        return;
    // The QPointer turns a destroyed token into null, so only a live token is cancelled.
    if (const QPointer<HttpCancelToken> token = _tokens.value(id))
        token->cancel();
    end(id);
}

std::optional<AttachmentUpload> UploadsInFlight::restart(int id)
{
    Upload *upload = find(id);
    // Also refuses when the source is missing, so no entry runs again without something to send.
    if (!upload || upload->stage != Stage::failed || !_sources.contains(id))
        return std::nullopt;
    upload->stage = Stage::running;
    upload->sent = 0;
    upload->failure.clear();
    watch(id);
    Q_EMIT changed();
    return _sources.value(id);
}

bool UploadsInFlight::isRunning(int id) const
{
    return std::any_of(_uploads.cbegin(), _uploads.cend(), [id](const Upload &upload) {
        return upload.id == id && upload.stage == Stage::running;
    });
}

QList<UploadsInFlight::Upload> UploadsInFlight::forChannel(const QString &channelId) const
{
    QList<Upload> uploads;
    for (const Upload &upload : _uploads) {
        if (upload.channelId == channelId)
            uploads.append(upload);
    }
    return uploads;
}

} // namespace vesk
