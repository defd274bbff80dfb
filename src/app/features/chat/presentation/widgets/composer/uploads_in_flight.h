#pragma once

#include <QList>
#include <QObject>
#include <QString>

namespace vesk {

class ChatCubit;

// The composer's uploads that have not ended yet, per channel, with the bytes sent so far. They belong
// to the chat controller, not to a composer, so they survive a channel switch and a closed tab.
class UploadsInFlight : public QObject
{
    Q_OBJECT

public:
    struct Upload
    {
        int id = 0;
        QString channelId;
        QString fileName;
        qint64 sent = 0;
        qint64 total = 0;

        // 0 to 100; 0 while the size is unknown.
        int percent() const;
        bool operator==(const Upload &) const = default;
    };

    // The registry of `chat`, made on first use and deleted with it.
    static UploadsInFlight &of(ChatCubit &chat);

    int begin(const QString &channelId, const QString &fileName, qint64 total);
    void progress(int id, qint64 sent, qint64 total);
    void end(int id);

    QList<Upload> forChannel(const QString &channelId) const;
    const QList<Upload> &all() const { return _uploads; }

Q_SIGNALS:
    void changed();

private:
    explicit UploadsInFlight(QObject *parent);

    QList<Upload> _uploads;
    int _nextId = 1;
};

} // namespace vesk
