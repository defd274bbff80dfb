#pragma once

#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <qcoro/qcorotask.h>

class QMediaPlayer;
class QVideoSink;

namespace vesk {

class AuthenticatedMedia;

// The one playing video of a list. A tap downloads the file with the user's token (the player sends
// no headers), then plays it in a loop with its frames painted in the tile. It stops when its row
// leaves the view, the conversation changes or another video starts. A failure is final for that tile.
class InlineVideoController : public QObject
{
    Q_OBJECT
public:
    explicit InlineVideoController(AuthenticatedMedia *media, QObject *parent = nullptr);
    ~InlineVideoController() override;

    // A tap on the tile of message `id`: nothing while it loads, after a failure or while it plays.
    void start(const QString &id, const QString &url);
    void stop();

    bool isLoading(const QString &id) const { return _loading.contains(id); }
    bool hasFailed(const QString &id) const { return _failed.contains(id); }
    const QString &playingId() const { return _playingId; }
    QImage frame(const QString &id) const { return id == _playingId ? _frame : QImage(); }

Q_SIGNALS:
    void tileChanged(const QString &id);

private:
    QCoro::Task<void> load(QString id, QString url);
    void play(const QString &id, const QString &file);
    void fail(const QString &id);

    AuthenticatedMedia *_media;
    QSet<QString> _loading;
    QSet<QString> _failed;
    QString _playingId;
    QImage _frame;
    QPointer<QMediaPlayer> _player;
    QVideoSink *_sink = nullptr;
};

} // namespace vesk
