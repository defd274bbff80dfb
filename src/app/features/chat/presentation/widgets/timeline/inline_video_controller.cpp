/*
 * Plays at most one message video at a time from a cached download and reports each change of a
 * tile's look through tileChanged. A tap runs start, then load, which downloads through
 * AuthenticatedMedia, then play, which builds a looping player whose sink frames become what
 * frame() returns. The _loading and _failed sets and _playingId decide each tile, and play and
 * stop keep _playingId in step with the single player.
 */
#include "inline_video_controller.h"

#include "core/log.h"
#include "core/services/authenticated_media.h"

#include <QMediaPlayer>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>

namespace vesk {

namespace {

// Used inside a coroutine, where QStringLiteral is not safe with g++ 12.
QString videoPrefix()
{
    return QStringLiteral("video");
}

} // namespace

InlineVideoController::InlineVideoController(AuthenticatedMedia *media, QObject *parent)
    : QObject(parent)
    , _media(media)
{ }

InlineVideoController::~InlineVideoController() = default;

void InlineVideoController::start(const QString &id, const QString &url)
{
    // Ids in _failed never retry, so a failure stays shown until the controller is gone.
    if (_loading.contains(id) || _failed.contains(id) || _playingId == id)
        return;
    load(id, url);
}

QCoro::Task<void> InlineVideoController::load(QString id, QString url)
{
    _loading.insert(id);
    Q_EMIT tileChanged(id);
    // The download suspends the coroutine; the guard stops it from touching members if the
    // controller was destroyed meanwhile.
    QPointer<InlineVideoController> self(this);
    std::optional<QString> file;
    // Without a media service, file stays empty and the tile is marked failed.
    if (_media)
        file = co_await _media->downloadToCache(url, videoPrefix());
    if (!self)
        co_return;
    _loading.remove(id);
    if (!file) {
        fail(id);
        co_return;
    }
    play(id, *file);
}

void InlineVideoController::play(const QString &id, const QString &file)
{
    // Stopping first repaints the previous tile without its frame and releases its player before
    // this one replaces it.
    stop();
    _playingId = id;
    _player = new QMediaPlayer(this);
    _sink = new QVideoSink(_player);
    _player->setVideoSink(_sink);
    _player->setLoops(QMediaPlayer::Infinite);
    // Frames already queued for an earlier video are dropped by the id check.
    connect(_sink, &QVideoSink::videoFrameChanged, this, [this, id](const QVideoFrame &frame) {
        if (_playingId != id)
            return;
        _frame = frame.toImage();
        Q_EMIT tileChanged(id);
    });
    connect(_player, &QMediaPlayer::errorOccurred, this,
            [this, id](QMediaPlayer::Error, const QString &text) {
                logLine("InlineVideoController", QStringLiteral("player error: ") + text);
                // The error also marks the id failed when another video took over first.
                if (_playingId == id)
                    stop();
                fail(id);
            });
    _player->setSource(QUrl::fromLocalFile(file));
    _player->play();
    Q_EMIT tileChanged(id);
}

void InlineVideoController::stop()
{
    const QString previous = _playingId;
    _playingId.clear();
    _frame = QImage();
    if (_player) {
        _player->stop();
        // deleteLater rather than delete, since stop can run inside the player's own errorOccurred
        // handler.
        _player->deleteLater();
    }
    _player = nullptr;
    _sink = nullptr;
    if (!previous.isEmpty())
        Q_EMIT tileChanged(previous);
}

void InlineVideoController::fail(const QString &id)
{
    _failed.insert(id);
    Q_EMIT tileChanged(id);
}

} // namespace vesk
