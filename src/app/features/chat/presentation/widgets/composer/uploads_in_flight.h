#pragma once

#include "attachment_sender.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <chrono>
#include <optional>

class QTimer;

namespace vesk {

class ChatCubit;
class HttpCancelToken;

// The composer's uploads that have not ended yet, per channel, with the bytes sent so far, and the
// failed ones kept until the user sends them again or discards them. They belong to the chat
// controller, not to a composer, so they survive a channel switch and a closed tab.
class UploadsInFlight : public QObject
{
    Q_OBJECT

public:
    enum class Stage { running, failed };

    struct Upload
    {
        int id = 0;
        QString channelId;
        QString fileName;
        qint64 sent = 0;
        qint64 total = 0;
        Stage stage = Stage::running;
        // No byte has moved for the stall notice's time while running.
        bool stalled = false;
        // Why it failed, for the user.
        QString failure;

        // 0 to 100; 0 while the size is unknown.
        int percent() const;
        bool operator==(const Upload &) const = default;
    };

    // How long no byte may move before a running upload is said to be stalled.
    static constexpr std::chrono::milliseconds kStallNotice {10'000};

    // The registry of `chat`, made on first use and deleted with it.
    static UploadsInFlight &of(ChatCubit &chat);

    // A running upload of `source`.
    int begin(const QString &channelId, AttachmentUpload source);
    // What cancel() of the running upload `id` cancels; held weakly, it is the request's own.
    void attach(int id, HttpCancelToken *cancel);
    void progress(int id, qint64 sent, qint64 total);
    // Gone from the list: sent, cancelled or discarded.
    void end(int id);
    // Kept, with `failure` and its source, for a retry or a discard.
    void fail(int id, const QString &failure);
    // Aborts a running upload; it leaves the list at once and nothing is sent for it.
    void cancel(int id);
    // A failed upload runs again from nothing under the same id; its source, or nothing when `id` is
    // no failed upload.
    std::optional<AttachmentUpload> restart(int id);

    bool isRunning(int id) const;
    void setStallNotice(std::chrono::milliseconds after) { _stallNotice = after; }

    QList<Upload> forChannel(const QString &channelId) const;
    const QList<Upload> &all() const { return _uploads; }

Q_SIGNALS:
    void changed();

private:
    explicit UploadsInFlight(QObject *parent);

    Upload *find(int id);
    void watch(int id);
    void forget(int id);

    QList<Upload> _uploads;
    QHash<int, AttachmentUpload> _sources;
    QHash<int, QPointer<HttpCancelToken>> _tokens;
    QHash<int, QTimer *> _stallTimers;
    std::chrono::milliseconds _stallNotice = kStallNotice;
    int _nextId = 1;
};

} // namespace vesk
