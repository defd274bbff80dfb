#include "uploads_in_flight.h"

#include "features/chat/presentation/cubit/chat_cubit.h"

namespace vesk {

int UploadsInFlight::Upload::percent() const
{
    if (total <= 0)
        return 0;
    return int(qBound(qint64(0), sent * 100 / total, qint64(100)));
}

UploadsInFlight::UploadsInFlight(QObject *parent)
    : QObject(parent)
{ }

UploadsInFlight &UploadsInFlight::of(ChatCubit &chat)
{
    if (auto *found = chat.findChild<UploadsInFlight *>(QString(), Qt::FindDirectChildrenOnly))
        return *found;
    return *new UploadsInFlight(&chat);
}

int UploadsInFlight::begin(const QString &channelId, const QString &fileName, qint64 total)
{
    const int id = _nextId++;
    _uploads.append({id, channelId, fileName, 0, total});
    Q_EMIT changed();
    return id;
}

void UploadsInFlight::progress(int id, qint64 sent, qint64 total)
{
    for (Upload &upload : _uploads) {
        if (upload.id != id)
            continue;
        // The request's total includes the multipart framing; the bar follows it.
        const int before = upload.percent();
        upload.sent = sent;
        if (total > 0)
            upload.total = total;
        if (upload.percent() != before)
            Q_EMIT changed();
        return;
    }
}

void UploadsInFlight::end(int id)
{
    const qsizetype removed = _uploads.removeIf([id](const Upload &upload) { return upload.id == id; });
    if (removed > 0)
        Q_EMIT changed();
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
